/*
 * Shapes a bulb light: the pixel's distance from the bulb becomes a falloff position from 0 to 1,
 * which drives the alpha and, in gradient mode, the colour. The peak luminosity scales the colour
 * only.
 */
#include "scene/shading/CNodeSynthLight.h"

#include "scene/shading/CSynthLightData.h"
#include "scene/shading/PackedColour.h"

#include <algorithm>
#include <cmath>

CNodeSynthLight::CNodeSynthLight(CSynthLightData& data, const char* name)
    : CNodeUVtoHSVA(name), m_rData(data)
{
}

float CNodeSynthLight::FalloffPosition(const CSynthLightData& data, float x, float y)
{
    // The bulb is a horizontal segment of half-length e at height o. An offset of 25 gives o = 0.5
    // and k = 1.5, the farthest vertical distance from it to the square's edge.
    const double e = data.m_fBulbExtent / 100.0f;
    const double o = data.m_fBulbOffset / 50.0f;
    const double k = std::fabs(o) + 1.0;
    const double a = std::fabs(x) - e;
    const double b = y - o;
    const bool beside = x < -e || x > e;
    double t;
    if (!data.m_bOutsideFalloff) {
        if (beside) {
            // Radius in the ellipse of half-axes 1 - e across and k down, about the bulb's end.
            const double d = std::sqrt(a * a + b * b);
            const double across = 1.0 - e;
            const double r = across * k * d / std::sqrt(k * k * a * a + across * across * b * b);
            // With e = 0.2, o = 0 and the point (0.6, 0), d is 0.4 and r is 0.8, so t is 0.5.
            t = d / r;
        } else {
            t = std::fabs(b) / k;
        }
    } else {
        // Distance from the bulb's end to the farthest corner, so the falloff reaches 1 only
        // there.
        const double far = std::sqrt(k * k + (1.0 - e) * (1.0 - e));
        t = (beside ? std::sqrt(a * a + b * b) : std::fabs(b)) / far;
    }
    float position = static_cast<float>(t);
    // NaN is tested first because std::min and std::max would pass it through as their first
    // argument.
    position = std::isnan(position) ? 1.0f : std::min(position, 1.0f);
    return std::max(position, 0.0f);
}

bool CNodeSynthLight::EvaluateOutput(CThreadState& state)
{
    // Maps U and V to the square with y up: u = 0.75 gives x = 0.5, and v = 0 gives y = 1.
    const float x = 2.0f * GetU(state) - 1.0f;
    const float y = 1.0f - 2.0f * GetV(state);
    const float t = FalloffPosition(m_rData, x, y);
    const float peak = m_rData.m_fPeakLuminosity / 100.0f;

    float alpha = 0.0f;
    if (peak > 0.0f)
        alpha = std::fabs(m_rData.m_fOpacity / 100.0f * m_rData.GetFalloffLuminosity(t));

    float r, g, b;
    if (m_rData.m_nColourMode == 1) {
        m_rData.m_ColourGradient.ColourFromPosition(t, r, g, b);
    } else {
        const Imath::V3f gel = PackedChannels(m_rData.m_nGelColour) / 255.0f;
        r = gel.x;
        g = gel.y;
        b = gel.z;
    }
    if (m_rData.m_bRenderHalfNode && y < 0.0f)
        alpha = 0.0f;
    WriteRGBAsHSVA(state, peak * r, peak * g, peak * b, alpha);
    return true;
}
