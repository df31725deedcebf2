// The light properties panel: copying the values of its sliders into the node.
#include "panels/CSuperLightProperties.h"

#include "panels/CSLMasterVisibilitySliders.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <limits>

float CSuperLightProperties::Pulled(float rowValue, eShown which, float nodeValue)
{
    if (rowValue == m_afShown[which])
        return nodeValue;
    // The user's from now on, also when a drag comes back to where it started.
    m_afShown[which] = std::numeric_limits<float>::quiet_NaN();
    return rowValue;
}

void CSuperLightProperties::PropertyChanged(ePropChangeOriginator)
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    if (node == nullptr || m_pMasterSliders == nullptr)
        return;
    CRenderableNodeData& renderable = node->m_RenderableNodeData;
    renderable.m_fValueMultiplier = Pulled(m_pMasterSliders->GetMasterValue(), SHOWN_MASTER_VALUE,
                                           renderable.m_fValueMultiplier);
    renderable.m_fAlphaMultiplier = Pulled(m_pMasterSliders->GetMasterAlpha(), SHOWN_MASTER_ALPHA,
                                           renderable.m_fAlphaMultiplier);
    PullContent(0, *node, node->m_eMasterShader);
    PullGeometry(*node);
    for (int c = 0; c < sm_nChannelCount; ++c) {
        if (node->m_abOverride[c])
            PullContent(c + 1, *node, node->m_aeChannelShader[c]);
    }
}
