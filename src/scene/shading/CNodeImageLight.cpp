/*
 * Samples the image at the pixel's coordinates and turns the texel into HSVA. Alpha is settled
 * first, then the colour goes to scene-linear, is scaled by the peak luminosity and passes through
 * the colour mode. Without an image name, or when the lookup fails, the four outputs are zero and
 * the node still counts as evaluated.
 */
#include "scene/shading/CNodeImageLight.h"

#include "scene/shading/CImageLightData.h"
#include "scene/shading/HsvDouble.h"
#include "scene/shading/PackedColour.h"

#include <algorithm>
#include <cassert>

bool CNodeImageLight::EvaluateOutput(CThreadState& state)
{
    const CImageLightData& data = m_rData;
    if (data.m_TextureName.empty()) {
        WriteHSVA(state, 0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    OIIO::TextureSystem* textures = state.m_pTextures;
    assert(textures && state.m_pPT);
    OIIO::TextureSystem::TextureHandle* handle = state.GetTextureHandle(data.m_TextureName);

    const float u = GetU(state);
    const float v = GetV(state);
    const float s = data.m_bFlipLight ? 1.0f - u : u;
    float sample[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The derivatives span one output pixel, so a render width of 1000 gives a footprint of 0.001
    // in s and the lookup can choose a fitting mip level.
    if (!textures->texture(handle, state.m_pPT, state.m_TextureOpt, s, v,
                           1.0f / state.m_fEffectiveRenderWidth, 0.0f, 0.0f,
                           1.0f / state.m_fEffectiveRenderHeight, 4, sample)) {
        // Fetching the message clears it, so errors don't pile up in the texture system.
        textures->geterror();
        WriteHSVA(state, 0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }

    float alpha = std::clamp(sample[3], 0.0f, 1.0f);
    // Must precede the inversion, as the colour was multiplied by the original alpha: 0.2 at alpha
    // 0.5 becomes 0.4.
    if (data.m_bSrcHasPremultipledRGB) {
        // A fully transparent premultiplied pixel has no colour left to recover.
        for (int c = 0; c < 3; ++c)
            sample[c] = alpha > 0.0f ? sample[c] / alpha : 0.0f;
    }
    if (data.m_bInvertAlpha)
        alpha = 1.0f - alpha;
    sample[3] = alpha;
    if (const OCIO_NAMESPACE::ConstCPUProcessorRcPtr toLinear = data.m_pSrcToLinearCPUProcessor)
        toLinear->applyRGBA(sample);

    // A peak of 150 gives k = 1.5, and a dark light turns that into -1.5.
    float k = std::max(data.m_GradientData.m_fPeakLuminosity / 100.0f, 0.0f);
    if (data.m_bDarkLight)
        k = -k;
    // The grey of the tint and gradient modes.
    auto grey = [&] { return (sample[0] + sample[1] + sample[2]) / 3.0f * k; };

    Imath::V3d rgb;
    float fade = 1.0f;
    double saturation = 1.0;
    switch (data.m_nColourMode) {
    case CImageLightData::ICM_TINT: {
        rgb = Imath::V3d(grey() * PackedChannels(data.m_nTintColour) / 255.0f);
        break;
    }
    case CImageLightData::ICM_GRADIENT: {
        // Uses the flipped s, so the ramp mirrors together with the image.
        const float p = data.m_GradientData.GetGradientPosition(s, v);
        float r = 0.0f, g = 0.0f, b = 0.0f;
        data.m_GradientData.m_ColourGradient.ColourFromPosition(p, r, g, b);
        const float tone = grey();
        rgb = Imath::V3d(tone * r, tone * g, tone * b);
        // Only the red channel is wanted, as fade; g and b are scratch here, their colour already
        // being used.
        data.m_GradientData.m_AlphaGradient.ColourFromPosition(p, fade, g, b);
        break;
    }
    default:
        rgb = Imath::V3d(k * sample[0], k * sample[1], k * sample[2]);
        saturation = data.m_fSaturation;
        break;
    }
    const Imath::V3d hsv = RgbToHsvDouble(rgb);
    // The half-node option zeroes only the alpha from v = 0.5 on; the colour is still written.
    const float a = data.m_bRenderHalfNode && v >= 0.5f ? 0.0f : fade * alpha;
    WriteHSVA(state, static_cast<float>(hsv.x), static_cast<float>(hsv.y * saturation),
              static_cast<float>(hsv.z), a);
    return true;
}
