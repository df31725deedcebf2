/*
 * Computes the bulb light's luminosity along its falloff and saves and loads the record.
 * GetFalloffLuminosity combines the peak, the plateau, the falloff gradient and the optional log
 * curve into one signed value. Saving and loading list the fields in the same order, with both
 * gradients handling their own part in the middle, so a new field belongs at the same place in
 * both.
 */
#include "scene/shading/CSynthLightData.h"

#include "core/TaggedText.h"
#include "scene/shading/RecordReading.h"
#include "scene/shading/LogLuminosityCurve.h"

#include <algorithm>
#include <cmath>

CSynthLightData::CSynthLightData()
    : m_FalloffGradient(0xFFFFFFul, 0ul), m_ColourGradient(0xFFFFFFul, 0xFFFFFFFFul)
{
}

float CSynthLightData::GetFalloffLuminosity(float t) const
{
    const float peak = m_fPeakLuminosity / 100.0f;
    float luminosity = peak;
    // Inside the plateau the peak holds unchanged, and a NaN in either value also ends there
    // instead of reaching the gradient. Beyond it the rest of the range is stretched to 0 to 1:
    // with a plateau of 0.2, t = 0.6 gives 0.4 / 0.8 = 0.5.
    if (!(t < m_fFalloffPlateauSize) && !std::isnan(t) && !std::isnan(m_fFalloffPlateauSize)) {
        const float span = 1.0f - m_fFalloffPlateauSize;
        // With the plateau reaching the rim the rim itself is the end of the falloff.
        const float position = span > 0.0f ? (t - m_fFalloffPlateauSize) / span : 1.0f;
        float r, g, b;
        m_FalloffGradient.ColourFromPosition(position, r, g, b);
        // Only the gradient's red channel counts. It is clamped before the log curve, so the curve
        // gets no input below 0 or above 1.
        const float falloff = std::min(std::max(r, 0.0f), 1.0f);
        luminosity = peak * (m_bApplyLogTransform ? LogLuminosityCurve(falloff) : falloff);
    }
    // A dark light has the same falloff with its sign turned, so callers must expect negative
    // luminosity.
    return m_bDarkLight ? -luminosity : luminosity;
}

bool CSynthLightData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "SynthLightData");
    WriteDataString("BulbExtent", m_fBulbExtent, text);
    WriteDataString("BulbOffset", m_fBulbOffset, text);
    WriteDataString("Opacity", m_fOpacity, text);
    WriteDataString("RenderHalfNode", m_bRenderHalfNode, text);
    WriteDataString("DarkLight", m_bDarkLight, text);
    WriteDataString("OutsideFalloff", m_bOutsideFalloff, text);
    WriteDataString("GelColour", m_nGelColour, text);
    WriteDataString("FalloffPlateauSize", m_fFalloffPlateauSize, text);
    WriteDataString("PeakLuminosity", m_fPeakLuminosity, text);
    m_FalloffGradient.SaveProjectToStream(text);
    m_ColourGradient.SaveProjectToStream(text);
    WriteDataString("ColourMode", static_cast<int>(m_nColourMode), text);
    WriteDataString("ApplyLogTransform", m_bApplyLogTransform, text);
    WriteDataString("InterpolationSpace", static_cast<int>(m_nInterpolationSpace), text);
    WriteDataString("InterpolationType", static_cast<int>(m_nInterpolationType), text);
    WriteDataString("PropertyView", m_nPropertyView, text);
    WriteNodeStop(text, "SynthLightData");
    return true;
}

bool CSynthLightData::LoadProjectFromStream(const char** cursor, int version, const std::string&)
{
    // The version matters only to the two gradients. The first failure ends the chain and leaves
    // the fields before it already overwritten.
    return ReadToNode(cursor, "SynthLightData")
        && ReadFiniteFloat(cursor, "BulbExtent", m_fBulbExtent)
        && ReadFiniteFloat(cursor, "BulbOffset", m_fBulbOffset)
        && ReadFiniteFloat(cursor, "Opacity", m_fOpacity)
        && ReadDataString(cursor, "RenderHalfNode", m_bRenderHalfNode)
        && ReadDataString(cursor, "DarkLight", m_bDarkLight)
        && ReadDataString(cursor, "OutsideFalloff", m_bOutsideFalloff)
        && ReadDataString(cursor, "GelColour", m_nGelColour)
        && ReadFiniteFloat(cursor, "FalloffPlateauSize", m_fFalloffPlateauSize)
        && ReadFiniteFloat(cursor, "PeakLuminosity", m_fPeakLuminosity)
        && m_FalloffGradient.LoadProjectFromStream(cursor, version)
        && m_ColourGradient.LoadProjectFromStream(cursor, version)
        && ReadDataString(cursor, "ColourMode", m_nColourMode)
        && ReadDataString(cursor, "ApplyLogTransform", m_bApplyLogTransform)
        && ReadDataString(cursor, "InterpolationSpace", m_nInterpolationSpace)
        && ReadDataString(cursor, "InterpolationType", m_nInterpolationType)
        && ReadDataString(cursor, "PropertyView", m_nPropertyView);
}
