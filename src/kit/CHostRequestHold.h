#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// While one lives, host requests wait, but never past its deadline. Work that ends by itself and
// keeps project or picture state across a nested event loop (the start-up before the event loop,
// a project open, a conversion) holds one, so that no request changes that state under it. A
// request that arrived meanwhile is answered from the event loop once the last hold has ended,
// and so is a queued message box, which the held work's loop never opens. Once a living hold is
// past its deadline, requests no longer wait: they are answered as during a person's wait
// (CPersonsWait). A person's own wait is never a hold. GUI thread only.
class CHostRequestHold
{
public:
    explicit CHostRequestHold(std::chrono::milliseconds deadline);
    ~CHostRequestHold();
    CHostRequestHold(const CHostRequestHold&) = delete;
    CHostRequestHold& operator=(const CHostRequestHold&) = delete;

    // A hold lives, within its deadline or past it.
    static bool IsHeld();
    // A hold lives and none of the living holds is past its deadline.
    static bool KeepsRequestsWaiting();
    // How long requests may still wait: up to the nearest deadline of the living holds (zero
    // when none lives or one is past it).
    static std::chrono::milliseconds TimeLeft();
    // released runs from the event loop of context's thread each time the last hold ends, while
    // context lives. One receiver (the host link): a later call replaces the earlier one.
    static void CallWhenReleased(QObject* context, std::function<void()> released);

private:
    std::chrono::steady_clock::time_point m_deadline;
};
