#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

class CGradientLightData;

// The gradient shader node: the record's curves at the pixel's gradient position.
class CNodeGradientLight : public CNodeUVtoHSVA
{
public:
    CNodeGradientLight(CGradientLightData& data, const char* name);

    bool EvaluateOutput(CThreadState& state) override;

private:
    CGradientLightData& m_rData;
};
