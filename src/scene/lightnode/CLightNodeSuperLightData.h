#pragma once

#include "scene/shading/CBlendWeightData.h"
#include "scene/shading/CGradientLightData.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CSkyLightData.h"
#include "scene/shading/CSolidLightData.h"
#include "scene/shading/CSynthLightData.h"
#include "scene/lightnode/LightNodeTypes.h"

#include <cstdint>

// Every parameter of a super light that is not placement: the master settings, the settings of
// the four channel overrides (0 hue, 1 saturation, 2 value, 3 alpha), the records of the five
// shader kinds for the master and for each channel, the channel blend weights, the renderable
// node data and the panels' property-view bits. The shader nodes of the light are bound to these
// records by reference, so the block never moves and is never copied whole.
class CLightNodeSuperLightData
{
public:
    static constexpr int sm_nChannelCount = 4;

    CLightNodeSuperLightData() = default;
    virtual ~CLightNodeSuperLightData() = default;
    CLightNodeSuperLightData(const CLightNodeSuperLightData&) = delete;
    CLightNodeSuperLightData& operator=(const CLightNodeSuperLightData&) = delete;

    CBlendWeightData m_aBlendWeights[sm_nChannelCount];
    // The owner gives the master and channel settings their values before use.
    eCookieTypes m_eMasterCookie = eCT_Ellipse;
    eProjectionTypes m_eMasterProjection = ePT_3D;
    eShaderTypes m_eMasterShader = eST_Bulb;
    eBlendModeTypes m_eMasterBlend = eBMT_Add;
    bool m_bMasterInverseBlend = false;
    bool m_bMasterPreserveAlphaBlend = false;
    eShaderTypes m_aeChannelShader[sm_nChannelCount] = {};
    eBlendModeTypes m_aeChannelBlend[sm_nChannelCount] = {};
    bool m_abChannelInverseBlend[sm_nChannelCount] = {};
    bool m_abChannelPreserveAlphaBlend[sm_nChannelCount] = {};
    // Which output of the override shader (0 to 3) feeds the channel.
    int32_t m_anBlendChannelMapping[sm_nChannelCount] = {};
    bool m_abOverride[sm_nChannelCount] = {};
    CSynthLightData m_MasterSynthData;
    CSynthLightData m_aSynthData[sm_nChannelCount];
    CImageLightData m_MasterImageData;
    CImageLightData m_aImageData[sm_nChannelCount];
    CGradientLightData m_MasterGradientData;
    CGradientLightData m_aGradientData[sm_nChannelCount];
    CSolidLightData m_MasterSolidData;
    CSolidLightData m_aSolidData[sm_nChannelCount];
    CSkyLightData m_MasterSkyData;
    CSkyLightData m_aSkyData[sm_nChannelCount];
    CRenderableNodeData m_RenderableNodeData;
    uint32_t m_nPropertyView = 0;
};
