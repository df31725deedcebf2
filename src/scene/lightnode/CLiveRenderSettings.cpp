#include "scene/lightnode/CLiveRenderSettings.h"

#include "core/CCoordinateTransforms.h"

#include <QDebug>

CLiveRenderSettings::CLiveRenderSettings(bool, unsigned height, bool live,
                                         ILightNodeProjectSettings* settings, bool mirror)
    : CLiveRenderData(height, live, settings)
    , m_bMirror(mirror)
{
    AllocateCacheMemory();
    PopulateWorldDataCache();
}

CLiveRenderSettings::CLiveRenderSettings(unsigned height, bool mirror)
    : CLiveRenderSettings(false, height, false, nullptr, mirror)
{
}

CLiveRenderSettings::~CLiveRenderSettings() = default;

void CLiveRenderSettings::Initialise(int height, float horizontalOffset, float verticalOffset,
                                     float scale, bool flag)
{
    const int oldHeight = GetHeight();
    if (height == oldHeight && horizontalOffset == GetHorizontalOffset()
        && verticalOffset == GetVerticalOffset() && scale == GetScale()
        && flag == GetGeometryFlag()) {
        qDebug("CLiveRenderSettings: Skipping initialise - nothing to change");
        return;
    }
    CLiveRenderData::Initialise(height, horizontalOffset, verticalOffset, scale, flag);
    if (height != oldHeight)
        AllocateCacheMemory();
    PopulateWorldDataCache();
}

void CLiveRenderSettings::UpdateRenderSize(int height)
{
    qWarning("UpdateRenderSize: %d", height);
    Initialise(height, GetHorizontalOffset(), GetVerticalOffset(), GetScale(), GetGeometryFlag());
}

void CLiveRenderSettings::AllocateCacheMemory()
{
    qDebug("CLiveRenderSettings: Allocating memory for width %d", GetHeight());
    m_vDirections.assign(static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight()),
                         Imath::V3f(0.0f));
    m_nCacheWidth = GetWidth();
}

void CLiveRenderSettings::PopulateWorldDataCache()
{
    if (m_vDirections.empty())
        return;
    qDebug("CLiveRenderSettings: Populating world data cache for size %d", GetHeight());
    constexpr float kPi = 3.1415927f;
    constexpr float kTwoPi = 6.2831855f;
    const int width = m_nCacheWidth;
    const int height = GetHeight();
    const float hOff = GetHorizontalOffset();
    const float vOff = GetVerticalOffset();
    const float scale = GetScale();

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
