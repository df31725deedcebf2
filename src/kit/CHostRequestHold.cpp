#include "kit/CHostRequestHold.h"

#include "kit/CErrorDialog.h"

#include <QPointer>

#include <algorithm>
#include <new>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The deadlines of the living holds.
std::vector<Clock::time_point> g_deadlines;
QPointer<QObject> g_pContext;
std::function<void()> g_fnReleased;

} // namespace

CHostRequestHold::CHostRequestHold(std::chrono::milliseconds deadline)
    : m_deadline(Clock::now() + deadline)
{
    g_deadlines.push_back(m_deadline);
}

CHostRequestHold::~CHostRequestHold()
{
    // Holds of nested event loops need not end in the order they began.
    g_deadlines.erase(std::find(g_deadlines.begin(), g_deadlines.end(), m_deadline));
    if (!g_deadlines.empty())
        return;
    // Posted: the code that ended the hold finishes before any request runs. The host's
    // request is answered before a box that waits for a click opens.
    if (g_pContext && g_fnReleased) {
        try {
            QMetaObject::invokeMethod(g_pContext, g_fnReleased, Qt::QueuedConnection);
        } catch (const std::bad_alloc&) {
            // No memory to post the call: it is dropped, as a destructor may not throw.
        }
    }
    CErrorDialog::ScheduleQueued();
}

bool CHostRequestHold::IsHeld()
{
    return !g_deadlines.empty();
}

bool CHostRequestHold::KeepsRequestsWaiting()
{
    return TimeLeft() > std::chrono::milliseconds::zero();
}

std::chrono::milliseconds CHostRequestHold::TimeLeft()
{
    if (g_deadlines.empty())
        return std::chrono::milliseconds::zero();
    const auto left = *std::min_element(g_deadlines.begin(), g_deadlines.end()) - Clock::now();
    // Rounded up, so that a wait of that long reaches the deadline.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                    std::chrono::milliseconds::zero());
}

void CHostRequestHold::CallWhenReleased(QObject* context, std::function<void()> released)
{
    g_pContext = context;
    g_fnReleased = std::move(released);
}
