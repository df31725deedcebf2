/*
 * Looks up the gradient record's curves at the pixel's gradient position and writes the result as
 * HSVA. The component setting shows one curve on its own or, with GC_ALL, combines colour,
 * luminosity and alpha; peak luminosity counts only in that combination.
 */
#include "scene/shading/CNodeGradientLight.h"

#include "scene/shading/CGradientLightData.h"
#include "scene/shading/LogLuminosityCurve.h"

CNodeGradientLight::CNodeGradientLight(CGradientLightData& data, const char* name)
    : CNodeUVtoHSVA(name), m_rData(data)
{
}

bool CNodeGradientLight::EvaluateOutput(CThreadState& state)
{
    const CGradientLightData& data = m_rData;
    const float t = data.GetGradientPosition(GetU(state), GetV(state));
    float r = 0.0f, g = 0.0f, b = 0.0f, alpha = 1.0f;
    switch (data.m_eGradientComponents) {
    case GC_COLOUR:
        data.m_ColourGradient.ColourFromPosition(t, r, g, b);
        break;
    case GC_LUMINOSITY:
        data.m_LuminosityGradient.ColourFromPosition(t, r, g, b);
        if (data.m_bApplyLuminosityLogTransform) {
            r = LogLuminosityCurve(r);
            g = LogLuminosityCurve(g);
            b = LogLuminosityCurve(b);
        }
        break;
    // The curve's red channel becomes the alpha. With the log transform the colour turns into the
    // same transformed grey; without it the curve's own colour is written.
    case GC_ALPHA:
        data.m_AlphaGradient.ColourFromPosition(t, r, g, b);
        alpha = r;
        if (data.m_bApplyAlphaLogTransform)
            r = g = b = alpha = LogLuminosityCurve(r);
        break;
    case GC_ALL: {
        float lr, lg, lb, ar, ag, ab;
        data.m_LuminosityGradient.ColourFromPosition(t, lr, lg, lb);
        const float luminosity = data.m_bApplyLuminosityLogTransform ? LogLuminosityCurve(lr) : lr;
        // The peak is a percentage: 200 with a luminosity of 0.5 gives a scale of 1, which leaves
        // the colour unchanged.
        const float scale = data.m_fPeakLuminosity / 100.0f * luminosity;
        data.m_AlphaGradient.ColourFromPosition(t, ar, ag, ab);
        alpha = data.m_bApplyAlphaLogTransform ? LogLuminosityCurve(ar) : ar;
        data.m_ColourGradient.ColourFromPosition(t, r, g, b);
        r *= scale;
        g *= scale;
        b *= scale;
        break;
    }
    }
    WriteRGBAsHSVA(state, r, g, b, alpha);
    return true;
}
