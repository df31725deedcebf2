#pragma once

class COutboundComms;

// The outbound queue as messages see it when they queue further work.
class IApiOutboundControllerCallback
{
public:
    virtual ~IApiOutboundControllerCallback() = default;

    // Takes ownership; inject puts an unmatched message at the head of the queue.
    virtual void AddMessage(COutboundComms* message, bool inject) = 0;
};
