#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

class CSynthLightData;

// The bulb shader node: colour from the gel or the colour gradient, falloff into alpha.
class CNodeSynthLight : public CNodeUVtoHSVA
{
public:
    CNodeSynthLight(CSynthLightData& data, const char* name);

    bool EvaluateOutput(CThreadState& state) override;

    // Falloff position of the point (x, y) of the light's square (-1 to 1, y up): 0 on the
    // bulb, 1 at and beyond the rim.
    static float FalloffPosition(const CSynthLightData& data, float x, float y);

private:
    CSynthLightData& m_rData;
};
