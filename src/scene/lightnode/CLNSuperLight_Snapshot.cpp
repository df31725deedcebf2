// The copy of a light that one render job renders from.
#include "scene/lightnode/CLNSuperLight.h"

#include "scene/lightnode/ILightNotifier.h"

namespace {

// A render copy is no light of the project: nobody hears of its changes.
class CQuietLightNotifier : public ILightNotifier
{
public:
    void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override {}
    void NotifyAreaLightDeleted(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override {}
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override {}
    void UpdateAreaLightVisibility() override {}
};

CQuietLightNotifier g_QuietNotifier;

} // namespace

std::unique_ptr<CLightNodeBase> CLNSuperLight::CreateRenderSnapshot()
{
    auto copy = std::make_unique<CLNSuperLight>(eLNT_SuperLight, g_QuietNotifier,
                                                AccessGlobalDataController());
    copy->InitialiseFromOther(*this);
    copy->m_nNodeId = m_nNodeId;
    return copy;
}
