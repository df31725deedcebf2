/*
 * Saves and loads the flat light's values as one SolidLightData node. The derived colours are
 * stored too, so loading takes them as written instead of computing them again.
 */
#include "scene/shading/CSolidLightData.h"

#include "core/TaggedText.h"
#include "scene/shading/RecordReading.h"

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
    // The chain stops at the first value that fails, and fields read before it keep their new
    // values, so a false result can leave the record partly loaded.
    return ReadToNode(cursor, "SolidLightData")
        && ReadFiniteFloat(cursor, "PeakLuminosity", m_fPeakLuminosity)
        && ReadFiniteFloat(cursor, "Opacity", m_fOpacity)
        && ReadDataString(cursor, "Colour", m_nColour)
        && ReadFiniteVector(cursor, "ColourRGBA", m_ColourRGBA)
        && ReadFiniteVector(cursor, "ColourHSVA", m_ColourHSVA)
        && ReadDataString(cursor, "PropertyView", m_nPropertyView);
}
