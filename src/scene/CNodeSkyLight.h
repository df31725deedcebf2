#pragma once

// Before OpenImageIO's texture header, which otherwise declares a placeholder Imath::V3f.
#include <Imath/ImathVec.h>

#include "scene/CNodeUVtoHSVA.h"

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
