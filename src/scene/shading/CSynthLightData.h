#pragma once

#include "scene/shading/CGradient.h"
#include "scene/shading/CNodeDataBase.h"

// Parameters of the bulb shader: a bright horizontal segment (the bulb) inside the light's
// shape whose falloff towards the rim goes into alpha; one flat colour or a colour gradient
// sampled by the falloff position.
class CSynthLightData : public CNodeDataBase
{
public:
    CSynthLightData();

    bool SaveProjectToStream(std::string& text) override;
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    // The luminosity at falloff position t (0 at the bulb, 1 at the rim).
    float GetFalloffLuminosity(float t) const;

    float m_fBulbExtent = 0.0f;
    float m_fBulbOffset = 0.0f;
    float m_fOpacity = 100.0f;
    bool m_bRenderHalfNode = false;
    bool m_bDarkLight = false;
    bool m_bOutsideFalloff = false;
    unsigned long m_nGelColour = 0xFFFFFFFFul;
    float m_fFalloffPlateauSize = 0.0f;
    float m_fPeakLuminosity = 1.0f;
    CGradient m_FalloffGradient;
    CGradient m_ColourGradient;
    // 0 gel colour, 1 colour gradient.
    unsigned int m_nColourMode = 0;
    bool m_bApplyLogTransform = false;
    unsigned int m_nInterpolationSpace = 0;
    unsigned int m_nInterpolationType = 0;
    unsigned int m_nPropertyView = 0xC00;
};
