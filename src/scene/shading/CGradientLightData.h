#pragma once

#include "scene/shading/CGradient.h"
#include "scene/shading/CNodeDataBase.h"

#include <Imath/ImathVec.h>

enum eGradientTypes : unsigned int
{
    GT_LINEAR = 0,
    GT_RADIAL = 1,
};

// Which curves make a gradient light.
enum eGradientComponents : unsigned int
{
    GC_COLOUR = 0,
    GC_LUMINOSITY = 1,
    GC_ALPHA = 2,
    GC_ALL = 3,
};

// Parameters of the gradient shader: a linear or radial position over the light, and colour,
// luminosity and alpha curves looked up there.
class CGradientLightData : public CNodeDataBase
{
public:
    CGradientLightData();

    bool SaveProjectToStream(std::string& text) override;
    // Refuses a component set above GC_ALL.
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    // Gradient position of the point (u, v), 0 to 1.
    float GetGradientPosition(float u, float v) const;

    float m_fPeakLuminosity = 50.0f;
    CGradient m_ColourGradient;
    CGradient m_LuminosityGradient;
    CGradient m_AlphaGradient;
    bool m_bApplyLuminosityLogTransform = false;
    bool m_bApplyAlphaLogTransform = false;
    // Radians, kept for the panel, which keeps Grad at (sin Rotation, cos Rotation).
    float m_fRotation = 0.0f;
    Imath::V2f m_vCenterPoint{0.0f, 0.0f};
    Imath::V2f m_vGrad{0.0f, 1.0f};
    float m_fGradLength = 1.0f;
    // Other values than linear and radial give position 1 everywhere.
    eGradientTypes m_eGradientType = GT_LINEAR;
    eGradientComponents m_eGradientComponents = GC_COLOUR;
    unsigned int m_nInterpolationSpace = 0;
    unsigned int m_nInterpolationType = 0;
    unsigned int m_nPropertyView = 0xC00;
};
