#pragma once

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathVec.h>

#include <cstdint>

// Where to place a node created from a preset. Callers that place by canvas position alone fill
// the two angles, leave the mode at eLPM_Never and set the valid flag.
class CNodeCreationParams
{
public:
    virtual ~CNodeCreationParams() = default;

    float m_fLongitude = 0.0f;
    float m_fLatitude = 0.0f;
    Imath::V3f m_vLightPaintPos{0.0f, 0.0f, 0.0f};
    Imath::V3f m_vLightPaintCameraPos{0.0f, 0.0f, 0.0f};
    uint32_t m_nLightPaintMode = eLPM_Never;
    bool m_bValid = false;
};
