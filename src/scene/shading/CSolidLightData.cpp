#include "scene/shading/CSolidLightData.h"

#include "core/TaggedText.h"

bool CSolidLightData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "SolidLightData");
    WriteDataString("PeakLuminosity", m_fPeakLuminosity, text);
    WriteDataString("Opacity", m_fOpacity, text);
    WriteDataString("Colour", m_nColour, text);
    WriteDataString("ColourRGBA", m_ColourRGBA, text);
    WriteDataString("ColourHSVA", m_ColourHSVA, text);
    WriteDataString("PropertyView", m_nPropertyView, text);
    WriteNodeStop(text, "SolidLightData");
    return true;
}

bool CSolidLightData::LoadProjectFromStream(const char** cursor, int, const std::string&)
{
    return ReadToNode(cursor, "SolidLightData")
        && ReadDataString(cursor, "PeakLuminosity", m_fPeakLuminosity)
        && ReadDataString(cursor, "Opacity", m_fOpacity)
        && ReadDataString(cursor, "Colour", m_nColour)
        && ReadDataString(cursor, "ColourRGBA", m_ColourRGBA)
        && ReadDataString(cursor, "ColourHSVA", m_ColourHSVA)
        && ReadDataString(cursor, "PropertyView", m_nPropertyView);
}
