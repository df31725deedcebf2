#pragma once

// What the host link asks of the controller about the program's start mode.
class IApiOutboundCommsCallbacks
{
public:
    virtual ~IApiOutboundCommsCallbacks() = default;

    // True in live and slave mode: only then are the channel ends opened.
    virtual bool IsInLiveMode() = 0;
};
