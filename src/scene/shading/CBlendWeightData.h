#pragma once

#include "scene/shading/CNodeDataBase.h"

// Weights of the two inputs of a weighted blend node.
class CBlendWeightData : public CNodeDataBase
{
public:
    bool SaveProjectToStream(std::string& text) override;
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    float m_fSrc1Multiplier = 1.0f;
    float m_fSrc2Multiplier = 1.0f;
};
