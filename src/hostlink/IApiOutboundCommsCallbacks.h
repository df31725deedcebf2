#pragma once

struct CCacheColour;

// What the host link asks of the controller: the start mode, the interface version the
// connection library announced, and the live-update bookkeeping. The counter and the flag are
// also used from the outbound thread.
class IApiOutboundCommsCallbacks
{
public:
    virtual ~IApiOutboundCommsCallbacks() = default;

    // The host refused raw pixels: live updates go as files from now on.
    virtual void SetLiveDoesNotSupportRawUpdates() = 0;
    virtual unsigned int GetNewLiveUpdateCounter() = 0;
    virtual unsigned int GetLastLiveUpdateCounter() = 0;
    virtual bool DoesLiveSupportRawUpdates() = 0;
    // True when the host link may release pixels handed to it with a live update.
    virtual bool ShouldThisRawUpdateMemoryBeDeleted(const CCacheColour* pixels) = 0;
    // True in live and slave mode: only then are the channel ends opened.
    virtual bool IsInLiveMode() = 0;
    // The version the connection library announced in its handshake; 0 before.
    virtual unsigned int GetDLLApiVersion() const = 0;
};
