#pragma once

#include "core/eFresnelStyle.h"

// The shader settings sent to the real-time renderer: the reflection colour, the diffuse value,
// the Fresnel style and its five parameters (0 degrees, 90 degrees, curve, index of refraction,
// roughness).
class CGlowvexShader
{
public:
    float m_afColour[3] = {0.0f, 0.0f, 0.0f};
    float m_fValue = 0.0f;
    eFresnelStyle m_eFresnelStyle = FS_NONE;
    float m_afFresnel[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
