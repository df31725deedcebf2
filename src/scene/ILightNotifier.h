#pragma once

#include <cstdint>

class CLightNodeBase;

// Told of every change that can move or change a light's area light; implemented by the
// application controller, which decides whether the host hears of it.
class ILightNotifier
{
public:
    virtual ~ILightNotifier() = default;

    // A node that renders to an area-light card joined the project; type is the host's kind of
    // area light (the program sends 0), quiet keeps the host from hearing of it.
    virtual void NotifyAreaLightCreated(CLightNodeBase& node, uint32_t type, bool quiet) = 0;
    virtual void NotifyAreaLightDeleted(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node) = 0;
    virtual void UpdateAreaLightVisibility() = 0;
};
