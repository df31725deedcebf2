/*
 * Copies the record's stored colour to the outputs; its r, g, b, a fields already hold H, S, V, A,
 * so nothing is converted.
 */
#include "scene/shading/CNodeSolidLight.h"

#include "scene/shading/CSolidLightData.h"

CNodeSolidLight::CNodeSolidLight(CSolidLightData& data, const char* name)
    : CNodeUVtoHSVA(name), m_rData(data)
{
}

bool CNodeSolidLight::EvaluateOutput(CThreadState& state)
{
    const Imath::Color4f& hsva = m_rData.m_ColourHSVA;
    WriteHSVA(state, hsva.r, hsva.g, hsva.b, hsva.a);
    return true;
}
