#pragma once

#include <cstdint>

class CLightNodeBase;
// Kind of area light of the host-link records.
enum eZARIMLightType : uint32_t;

// Told of every change that can move or change a light's area light; implemented by the
// application controller, which decides whether the host hears of it.
class ILightNotifier
{
public:
    virtual ~ILightNotifier() = default;

    virtual void NotifyAreaLightCreated(CLightNodeBase& node, eZARIMLightType type,
                                        bool quiet) = 0;
    virtual void NotifyAreaLightDeleted(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node) = 0;
    virtual void UpdateAreaLightVisibility() = 0;
    // Warns once when the connected host cannot show area lights; nothing by default.
    virtual void CheckAreaLightSupport() {}
};
