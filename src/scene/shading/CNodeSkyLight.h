#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

class CSkyLightData;

// Light-type node of the physical sky shader.
class CNodeSkyLight : public CNodeUVtoHSVA
{
public:
    CNodeSkyLight(CSkyLightData& data, const char* name) : CNodeUVtoHSVA(name), m_rData(data) {}

    bool EvaluateOutput(CThreadState& state) override;

private:
    CSkyLightData& m_rData;
};
