#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

class CImageLightData;

// Light-type node of the image shader: looks the image up through the shared texture system.
class CNodeImageLight : public CNodeUVtoHSVA
{
public:
    CNodeImageLight(CImageLightData& data, const char* name) : CNodeUVtoHSVA(name), m_rData(data) {}

    bool EvaluateOutput(CThreadState& state) override;

private:
    CImageLightData& m_rData;
};
