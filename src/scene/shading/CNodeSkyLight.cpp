/*
 * Writes the sky record's colour for the pixel's U and V as HSVA.
 */
#include "scene/shading/CNodeSkyLight.h"

#include "scene/shading/CSkyLightData.h"

bool CNodeSkyLight::EvaluateOutput(CThreadState& state)
{
    Imath::V4f rgba;
    m_rData.GetColour(GetU(state), GetV(state), rgba);
    WriteRGBAsHSVA(state, rgba.x, rgba.y, rgba.z, rgba.w);
    return true;
}
