#pragma once

#include <QObject>

#include <functional>

// While one lives, host requests wait. Work that keeps project or picture state across a nested
// event loop (the start-up before the event loop, a project open, a dialog about the project or
// a light, a conversion, a production render) holds one, so that no request changes that state
// under it. A request that arrived meanwhile is answered from the event loop once the last hold
// has ended, and so is a queued message box, which the held work's loop never opens. GUI thread
// only.
class CHostRequestHold
{
public:
    CHostRequestHold();
    ~CHostRequestHold();
    CHostRequestHold(const CHostRequestHold&) = delete;
    CHostRequestHold& operator=(const CHostRequestHold&) = delete;

    static bool IsHeld();
    // released runs from the event loop of context's thread each time the last hold ends, while
    // context lives. One receiver (the host link): a later call replaces the earlier one.
    static void CallWhenReleased(QObject* context, std::function<void()> released);
};
