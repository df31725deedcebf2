#pragma once

#include "hostlink/IApiOutboundCommsCallbacks.h"

#include <atomic>

// The controller's side of the outbound queue, with a settable library version.
struct FakeOutboundCallbacks : IApiOutboundCommsCallbacks
{
    void SetLiveDoesNotSupportRawUpdates() override { m_raw = false; }
    unsigned int GetNewLiveUpdateCounter() override { return ++m_counter; }
    unsigned int GetLastLiveUpdateCounter() override { return m_counter - 1; }
    bool DoesLiveSupportRawUpdates() override { return m_raw; }
    bool ShouldThisRawUpdateMemoryBeDeleted(const CCacheColour*) override { return m_ownsPixels; }
    bool IsInLiveMode() override { return m_live; }
    unsigned int GetDLLApiVersion() const override { return m_version; }

    std::atomic<bool> m_raw{true};
    std::atomic<unsigned> m_counter{1};
    bool m_live = false;
    bool m_ownsPixels = false;
    unsigned m_version = 15;
};
