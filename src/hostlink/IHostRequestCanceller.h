#pragma once

// Withdraws the work of the host request being answered once its host has gone. Called on the
// host link's polling thread while the GUI thread handles the request, whatever that thread is
// doing: thread-safe, and returns at once.
class IHostRequestCanceller
{
public:
    virtual void CancelHostRequest() = 0;

protected:
    ~IHostRequestCanceller() = default;
};
