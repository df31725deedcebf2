#pragma once

#include "scene/lightnode/ILightNotifier.h"

// A notifier for lights that are no light of the project (render copies, lights made for a
// question): nobody hears of their changes.
class CQuietLightNotifier final : public ILightNotifier
{
public:
    void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override {}
    void NotifyAreaLightDeleted(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override {}
    void UpdateAreaLightVisibility() override {}
};
