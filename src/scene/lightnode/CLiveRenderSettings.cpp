#include "scene/lightnode/CLiveRenderSettings.h"

#include "core/CCoordinateTransforms.h"

CLiveRenderSettings::CLiveRenderSettings(unsigned height, bool mirror)
    : CLiveRenderData(height)
    , m_bMirror(mirror)
{
    PopulateWorldDataCache();
}

void CLiveRenderSettings::Initialise(unsigned height, float horizontalOffset,
                                     float verticalOffset, float scale)
{
    CLiveRenderData::Initialise(height, horizontalOffset, verticalOffset, scale);
    PopulateWorldDataCache();
}

void CLiveRenderSettings::PopulateWorldDataCache()
{
    constexpr float kPi = 3.1415927f;
    constexpr float kTwoPi = 6.2831855f;
    const int width = GetWidth();
    const int height = GetHeight();
    const float hOff = GetHorizontalOffset();
    const float vOff = GetVerticalOffset();
    const float scale = GetScale();
    m_vDirections.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
                         Imath::V3f(0.0f));
    if (width == 0 || height == 0)
        return;

    const float phi0 = vOff * kPi;
    const float dphi = ((vOff + scale) * kPi - phi0) / static_cast<float>(height);
    const float u0 = m_bMirror ? 1.0f - hOff : hOff;
    const float u1 = m_bMirror ? 1.0f - (hOff + scale) : hOff + scale;
    const float theta0 = u0 * kTwoPi;
    const float dtheta = (u1 * kTwoPi - theta0) / static_cast<float>(width);
    for (int y = 0; y < height; ++y) {
        const float phi = static_cast<float>(y) * dphi + phi0;
        for (int x = 0; x < width; ++x) {
            const float theta = static_cast<float>(x) * dtheta + theta0;
            Imath::V2f uv;
            CCoordinateTransforms::ThetaPhiToCanvasUV(theta, phi, uv);
            CCoordinateTransforms::GetWorldVectorFromCanvasUV(
                uv, m_vDirections[static_cast<size_t>(y) * width + x]);
        }
    }
}
