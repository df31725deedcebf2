/*
 * Places a point of the light on its gradient and moves the whole record to and from tagged text.
 * Saving and loading walk the same fields in the same order, so a field added to one has to be
 * added at the same place in the other. The three ramps write no node of their own, which leaves
 * their order (colour, luminosity, alpha) to tell them apart.
 */
#include "scene/shading/CGradientLightData.h"

#include "core/TaggedText.h"
#include "scene/shading/RecordReading.h"

#include <algorithm>

CGradientLightData::CGradientLightData()
    : m_ColourGradient(0xFFFFFFFFul, 0xFFFFFFul), m_AlphaGradient(0xFFFFFFFFul, 0xFFFFFFul)
{
}

float CGradientLightData::GetGradientPosition(float u, float v) const
{
    const Imath::V2f offset(u - m_vCenterPoint.x, v - m_vCenterPoint.y);
    // A type that is neither linear nor radial keeps this 1, so its position is the clamped
    // gradient length wherever the point lies.
    float distance = 1.0f;
    if (m_eGradientType == GT_LINEAR)
        distance = offset.x * m_vGrad.x + offset.y * m_vGrad.y;
    else if (m_eGradientType == GT_RADIAL)
        distance = offset.length();
    // The length is a factor, not a divisor: with 2, a distance of 0.25 gives position 0.5 and the
    // ramp ends at distance 0.5.
    const float t = distance * m_fGradLength;
    // Negated so that NaN also lands on 0, as do negative distances, which a linear gradient gives
    // on the far side of its centre.
    if (!(t > 0.0f))
        return 0.0f;
    return std::min(t, 1.0f);
}

bool CGradientLightData::SaveProjectToStream(std::string& text)
{
    WriteNodeStart(text, "GradientLightData");
    WriteDataString("PeakLuminosity", m_fPeakLuminosity, text);
    m_ColourGradient.SaveProjectToStream(text);
    m_LuminosityGradient.SaveProjectToStream(text);
    m_AlphaGradient.SaveProjectToStream(text);
    WriteDataString("ApplyLuminosityLogTransform", m_bApplyLuminosityLogTransform, text);
    WriteDataString("ApplyAlphaLogTransform", m_bApplyAlphaLogTransform, text);
    WriteDataString("Rotation", m_fRotation, text);
    WriteDataString("CenterPoint", m_vCenterPoint, text);
    WriteDataString("Grad", m_vGrad, text);
    WriteDataString("GradLength", m_fGradLength, text);
    WriteDataString("GradientType", static_cast<int>(m_eGradientType), text);
    WriteDataString("GradientComponents", static_cast<int>(m_eGradientComponents), text);
    WriteDataString("InterpolationSpace", static_cast<int>(m_nInterpolationSpace), text);
    WriteDataString("InterpolationType", static_cast<int>(m_nInterpolationType), text);
    WriteDataString("PropertyView", m_nPropertyView, text);
    WriteNodeStop(text, "GradientLightData");
    return true;
}

// Stops at the first element that fails; fields read before it keep their new values.
bool CGradientLightData::LoadProjectFromStream(const char** cursor, int version, const std::string&)
{
    unsigned int type = 0;
    unsigned int components = 0;
    if (!ReadToNode(cursor, "GradientLightData")
        || !ReadFiniteFloat(cursor, "PeakLuminosity", m_fPeakLuminosity)
        || !m_ColourGradient.LoadProjectFromStream(cursor, version)
        || !m_LuminosityGradient.LoadProjectFromStream(cursor, version)
        || !m_AlphaGradient.LoadProjectFromStream(cursor, version)
        || !ReadDataString(cursor, "ApplyLuminosityLogTransform", m_bApplyLuminosityLogTransform)
        || !ReadDataString(cursor, "ApplyAlphaLogTransform", m_bApplyAlphaLogTransform)
        || !ReadFiniteFloat(cursor, "Rotation", m_fRotation)
        || !ReadFiniteVector(cursor, "CenterPoint", m_vCenterPoint)
        || !ReadFiniteVector(cursor, "Grad", m_vGrad)
        || !ReadFiniteFloat(cursor, "GradLength", m_fGradLength)
        || !ReadDataString(cursor, "GradientType", type))
        return false;
    m_eGradientType = static_cast<eGradientTypes>(type);
    // Tested as a plain number before the cast, so a refused set leaves the member as it was.
    if (!ReadDataString(cursor, "GradientComponents", components) || components > GC_ALL)
        return false;
    m_eGradientComponents = static_cast<eGradientComponents>(components);
    return ReadDataString(cursor, "InterpolationSpace", m_nInterpolationSpace)
        && ReadDataString(cursor, "InterpolationType", m_nInterpolationType)
        && ReadDataString(cursor, "PropertyView", m_nPropertyView);
}
