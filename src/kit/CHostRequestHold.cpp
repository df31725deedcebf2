#include "kit/CHostRequestHold.h"

#include "kit/CErrorDialog.h"

#include <QPointer>

namespace {

unsigned g_nHolds = 0;
QPointer<QObject> g_pContext;
std::function<void()> g_fnReleased;

} // namespace

CHostRequestHold::CHostRequestHold()
{
    ++g_nHolds;
}

CHostRequestHold::~CHostRequestHold()
{
    if (--g_nHolds != 0)
        return;
    // Posted: the code that ended the hold finishes before any request runs. The host's
    // request is answered before a box that waits for a click opens.
    if (g_pContext && g_fnReleased)
        QMetaObject::invokeMethod(g_pContext, g_fnReleased, Qt::QueuedConnection);
    CErrorDialog::ScheduleQueued();
}

bool CHostRequestHold::IsHeld()
{
    return g_nHolds != 0;
}

void CHostRequestHold::CallWhenReleased(QObject* context, std::function<void()> released)
{
    g_pContext = context;
    g_fnReleased = std::move(released);
}
