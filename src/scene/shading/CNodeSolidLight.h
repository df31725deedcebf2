#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

class CSolidLightData;

// The flat shader node: the record's HSVA at every pixel.
class CNodeSolidLight : public CNodeUVtoHSVA
{
public:
    CNodeSolidLight(CSolidLightData& data, const char* name);

    bool EvaluateOutput(CThreadState& state) override;

private:
    CSolidLightData& m_rData;
};
