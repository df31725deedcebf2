#pragma once

#include "scene/shading/CNodeDataBase.h"

#include <Imath/ImathColor.h>

// Parameters of the flat shader. The editing panel keeps the derived colours in step with the
// colour, luminosity and opacity: ColourRGBA = (R/255 × L, G/255 × L, B/255 × L, Opacity/100)
// with L = PeakLuminosity/100, ColourHSVA its hue, saturation, value and alpha. The shader
// reads only ColourHSVA.
class CSolidLightData : public CNodeDataBase
{
public:
    bool SaveProjectToStream(std::string& text) override;
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    float m_fPeakLuminosity = 100.0f;
    float m_fOpacity = 100.0f;
    unsigned long m_nColour = 0xFFFFFFFFul;
    Imath::Color4f m_ColourRGBA{1.0f, 1.0f, 1.0f, 1.0f};
    Imath::Color4f m_ColourHSVA{0.0f, 0.0f, 1.0f, 1.0f};
    unsigned int m_nPropertyView = 0xC00;
};
