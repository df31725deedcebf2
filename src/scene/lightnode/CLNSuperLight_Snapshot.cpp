// The copy of a light that one render job renders from.
#include "scene/lightnode/CLNSuperLight.h"

#include "scene/lightnode/CQuietLightNotifier.h"

namespace {

// A render copy is no light of the project.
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
