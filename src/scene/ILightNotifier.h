#pragma once

class CLightNodeBase;

// Told of every change that can move or change a light's area light; implemented by the
// application controller, which decides whether the host hears of it.
class ILightNotifier
{
public:
    virtual ~ILightNotifier() = default;

    virtual void NotifyAreaLightDeleted(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node) = 0;
    virtual void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node) = 0;
    virtual void UpdateAreaLightVisibility() = 0;
};
