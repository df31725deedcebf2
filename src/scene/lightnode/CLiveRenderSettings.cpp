/*
 * Computes the world direction of every canvas pixel and publishes the directions with size,
 * window, mirror flag and generation as one frame. UpdateRenderSize and UpdateZoomWindow add the
 * values that stay the same and go through Initialise; a real change starts a generation, whose
 * GenerationStarted call makes the next frame. MakeFrame replaces the frame and never edits it, so
 * a job holding an older one can go on reading it.
 */
#include "scene/lightnode/CLiveRenderSettings.h"

#include "core/CCoordinateTransforms.h"

#include <QDebug>

CLiveRenderSettings::CLiveRenderSettings(bool, unsigned height, bool live,
                                         ILightNodeProjectSettings* settings, bool mirror)
    : CLiveRenderData(height, live, settings)
    , m_bMirror(mirror)
{
    // While the base constructor runs, a virtual call does not reach this class, so the first
    // frame has to be made here, once m_bMirror is set.
    MakeFrame();
}

CLiveRenderSettings::CLiveRenderSettings(unsigned height, bool mirror)
    : CLiveRenderSettings(false, height, false, nullptr, mirror)
{
}

CLiveRenderSettings::~CLiveRenderSettings() = default;

void CLiveRenderSettings::Initialise(int height, float horizontalOffset, float verticalOffset,
                                     float scale, bool flag)
{
    // Held from the comparison through the base call, so that no other thread changes the size or
    // window in between; the getters lock the recursive mutex again.
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (height == GetHeight() && horizontalOffset == GetHorizontalOffset()
        && verticalOffset == GetVerticalOffset() && scale == GetScale()
        && flag == GetGeometryFlag()) {
        qDebug("CLiveRenderSettings: Skipping initialise - nothing to change");
        return;
    }
    CLiveRenderData::Initialise(height, horizontalOffset, verticalOffset, scale, flag);
}

void CLiveRenderSettings::GenerationStarted()
{
    MakeFrame();
}

void CLiveRenderSettings::UpdateRenderSize(int height)
{
    qWarning("UpdateRenderSize: %d", height);
    // Taken before the getters run: the window read here must still be the present one when
    // Initialise compares and applies it.
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    Initialise(height, GetHorizontalOffset(), GetVerticalOffset(), GetScale(), GetGeometryFlag());
}

void CLiveRenderSettings::UpdateZoomWindow(float horizontalOffset, float verticalOffset,
                                           float scale, bool flag)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    Initialise(GetHeight(), horizontalOffset, verticalOffset, scale, flag);
}

std::shared_ptr<const CCanvasFrame> CLiveRenderSettings::GetFrame() const
{
    // Copying a shared_ptr while MakeFrame assigns it would be a data race, hence the lock; the
    // copy then keeps the frame alive without it.
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_pFrame;
}

void CLiveRenderSettings::MakeFrame()
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    auto frame = std::make_shared<CCanvasFrame>();
    frame->m_nWidth = GetWidth();
    frame->m_nHeight = GetHeight();
    frame->m_fHorizontalOffset = GetHorizontalOffset();
    frame->m_fVerticalOffset = GetVerticalOffset();
    frame->m_fScale = GetScale();
    frame->m_bMirror = m_bMirror;
    frame->m_nGeneration = GetGeneration();
    const CCanvasFrame* old = m_pFrame.get();
    // The directions depend only on size, window and the constant mirror flag. A generation
    // started by DiscardNodeSlices alone therefore shares the old array and skips the
    // trigonometry.
    if (old && old->m_nWidth == frame->m_nWidth && old->m_nHeight == frame->m_nHeight
        && old->m_fHorizontalOffset == frame->m_fHorizontalOffset
        && old->m_fVerticalOffset == frame->m_fVerticalOffset && old->m_fScale == frame->m_fScale)
        frame->m_pDirections = old->m_pDirections;
    else {
        std::vector<Imath::V3f> directions = AllocateCacheMemory(*frame);
        PopulateWorldDataCache(*frame, directions);
        frame->m_pDirections =
            std::make_shared<const std::vector<Imath::V3f>>(std::move(directions));
    }
    // Stored last, when the frame is complete. This may free the former frame, so old must not be
    // used afterwards.
    m_pFrame = std::move(frame);
}

std::vector<Imath::V3f> CLiveRenderSettings::AllocateCacheMemory(const CCanvasFrame& frame)
{
    qDebug("CLiveRenderSettings: Allocating memory for width %d", frame.m_nHeight);
    return std::vector<Imath::V3f>(static_cast<size_t>(frame.m_nWidth)
                                       * static_cast<size_t>(frame.m_nHeight),
                                   Imath::V3f(0.0f));
}

void CLiveRenderSettings::PopulateWorldDataCache(const CCanvasFrame& frame,
                                                 std::vector<Imath::V3f>& directions)
{
    // Empty means a width or height of 0, by which the steps below would divide.
    if (directions.empty())
        return;
    qDebug("CLiveRenderSettings: Populating world data cache for size %d", frame.m_nHeight);
    constexpr float kPi = 3.1415927f;
    constexpr float kTwoPi = 6.2831855f;
    const int width = frame.m_nWidth;
    const int height = frame.m_nHeight;
    const float hOff = frame.m_fHorizontalOffset;
    const float vOff = frame.m_fVerticalOffset;
    const float scale = frame.m_fScale;

    // The window's share of pi, split over the rows: vOff 0.25, scale 0.5 and height 100 start at
    // 0.25 pi and step by 0.005 pi.
    const float phi0 = vOff * kPi;
    const float dphi = ((vOff + scale) * kPi - phi0) / static_cast<float>(height);
    // Mirroring reflects both edges, which makes dtheta negative: hOff 0.25 and scale 0.5 give u0
    // 0.75 and u1 0.25, so theta falls from left to right.
    const float u0 = frame.m_bMirror ? 1.0f - hOff : hOff;
    const float u1 = frame.m_bMirror ? 1.0f - (hOff + scale) : hOff + scale;
    const float theta0 = u0 * kTwoPi;
    const float dtheta = (u1 * kTwoPi - theta0) / static_cast<float>(width);
    for (int y = 0; y < height; ++y) {
        // Taken from the index rather than summed, so rounding does not build up. No half pixel is
        // added: row 0 lies exactly on the window's top edge.
        const float phi = static_cast<float>(y) * dphi + phi0;
        for (int x = 0; x < width; ++x) {
            const float theta = static_cast<float>(x) * dtheta + theta0;
            Imath::V2f uv;
            CCoordinateTransforms::ThetaPhiToCanvasUV(theta, phi, uv);
            CCoordinateTransforms::GetWorldVectorFromCanvasUV(
                uv, directions[static_cast<size_t>(y) * width + x]);
        }
    }
}
