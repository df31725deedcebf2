/*
 * Shades a light for single canvas pixels, canvas bands, previews and production bands. The canvas
 * paths use MapCanvasPixel to turn a pixel into a point of the light's own square, with both axes
 * running from -1 to 1, and production does the same mapping for its own sample directions. A
 * point that passes the shape clipping goes to ShadeLightPoint as u and v. Band renders take image
 * and size from the job and write straight into that image, so bands that run side by side must
 * not share rows. They hold the projection read lock for one row at a time and look for
 * cancellation between rows.
 */
#include "scene/lightnode/CLNSuperLight.h"

#include "core/CCacheColour.h"
#include "core/CCoordinateTransforms.h"
#include "scene/lightnode/CBitmaskBuffer.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/CRenderJobChunk.h"
#include "scene/shading/CThreadState.h"
#include "scene/lightnode/CVisibilityMapping.h"
#include "scene/lightnode/IProgressCallback.h"
#include "scene/lightnode/IRenderJob.h"
#include "scene/lightnode/ProductionBlend.h"
#include "scene/shading/HsvDouble.h"

#include <Imath/ImathColor.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Alpha clamped to 0 to 1; a value that is not a number counts as 0.
float ClampAlpha(float alpha)
{
    return alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
}

// Sine and cosine of the canvas angles of a production sample, taken from the canvas point's
// world direction so that a sample's direction equals the one the coordinate transforms give.
struct CAngleTerms
{
    float m_fCos;
    float m_fSin;
};

// Only uv.x of the converted angle is used; v is then pinned to the equator. The direction's y
// carries the sine negated, so the sign is turned back here and turned once more when
// RenderProductionChunk builds a direction.
CAngleTerms LongitudeTerms(float theta)
{
    Imath::V2f uv;
    CCoordinateTransforms::ThetaPhiToCanvasUV(theta, 0.0f, uv);
    Imath::V3f d;
    // On the equator sin(phi) is exactly 1, so d is (cos theta, -sin theta, ...).
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(Imath::V2f(uv.x, 0.5f), d);
    return {d.x, -d.y};
}

// Counterpart of LongitudeTerms: u is pinned to 0, so that no longitude mixes into the two
// components read.
CAngleTerms LatitudeTerms(float phi)
{
    Imath::V2f uv;
    CCoordinateTransforms::ThetaPhiToCanvasUV(0.0f, phi, uv);
    Imath::V3f d;
    // At theta 0, d is (sin phi, 0, cos phi).
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(Imath::V2f(0.0f, uv.y), d);
    return {d.z, d.x};
}

} // namespace

// Divisor that maps a peak of 100 to 1: a peak of 250 gives 2.5. A peak of 0 gives 1, which keeps
// ShadeLightPoint from dividing by zero.
float CLNSuperLight::GetPeakScale() const
{
    const float peak = GetPeakLuminance();
    return peak == 0.0f ? 1.0f : peak / 100.0f;
}

// The conversion to RGB runs in double and is narrowed to float at the end, while alpha passes
// through unchanged. When the evaluation fails, rgba stays unwritten.
bool CLNSuperLight::CalculateHSVA(Imath::Color4f& hsva, Imath::Color4f& rgba,
                                  CThreadState& state)
{
    if (!m_RenderableNode.CalcualteHSVA(hsva, state))
        return false;
    const Imath::V3d rgb = HsvToRgbDouble(Imath::V3d(hsva.r, hsva.g, hsva.b));
    rgba = Imath::Color4f(static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                          static_cast<float>(rgb.z), hsva.a);
    return true;
}

// Writes colour only on success, so a caller may pass an image pixel directly and keep its old
// content on failure. The colour channels are divided by peakScale while alpha is only clamped: at
// a scale of 2.5, a red of 5 becomes 2 and an alpha of 1.2 becomes 1.
bool CLNSuperLight::ShadeLightPoint(CThreadState& state, float u, float v, float peakScale,
                                    CCacheColour& colour)
{
    state.StartPixel(u, v);
    Imath::Color4f hsva, rgba;
    if (!CalculateHSVA(hsva, rgba, state))
        return false;
    colour = {rgba.r / peakScale, rgba.g / peakScale, rgba.b / peakScale, ClampAlpha(rgba.a)};
    return true;
}

// Returns false for a pixel outside the frame, for one the projection rejects and for a point cut
// by the shape clipping. Use point only when the result is true.
bool CLNSuperLight::MapCanvasPixel(int x, int y, const CCanvasFrame& frame,
                                   Imath::V3f& point) const
{
    const int width = frame.m_nWidth;
    if (x < 0 || y < 0 || x >= width || y >= frame.m_nHeight)
        return false;
    // The direction table is stored row by row: at width 100, pixel (3, 2) is entry 203. Widening
    // to size_t before the multiplication keeps large frames from overflowing int.
    const Imath::V3f& direction =
        (*frame.m_pDirections)[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    // Starts as false so that a projection without a case below rejects the pixel and
    // CheckShapeClipping is not given an unset point.
    bool mapped = false;
    switch (m_eMasterProjection) {
    case ePT_Spherical:
        mapped = ProjectToPolarAndEarlyReject(direction, point);
        break;
    // The planar patch is computed from pixel coordinates with the frame's pan and zoom; it does
    // not use the direction table's entry.
    case ePT_Planar:
        mapped = ProjectToPatchAndEarlyReject(x, y, width, frame.m_fHorizontalOffset,
                                              frame.m_fVerticalOffset, frame.m_fScale, point,
                                              frame.m_bMirror);
        break;
    case ePT_3D:
        mapped = ProjectToWorldAndEarlyReject(direction, point);
        break;
    }
    return mapped && CheckShapeClipping(point);
}

// The result depends on the mode. With coverageOnly, true means the light covers the pixel and
// nothing is shaded. Otherwise true means out[index] was written; evaluateOnly or a null out still
// runs the shading but returns false.
bool CLNSuperLight::RenderPixel(CThreadState& state, int x, int y, int width, int height,
                                bool coverageOnly, CCacheColour* out, int, int index,
                                CLiveRenderSettings* settings, bool evaluateOnly)
{
    // The shared pointer keeps this frame alive through the call even if the settings move to
    // another one. The caller's size must match it, because the direction table is indexed with
    // the frame's width.
    const std::shared_ptr<const CCanvasFrame> frame = settings ? settings->GetFrame() : nullptr;
    if (!frame || width != frame->m_nWidth || height != frame->m_nHeight)
        return false;
    Imath::V3f point;
    {
        // The read lock covers the mapping alone and is released before the shading further down.
        const auto matrices = m_ProjectionProps.LockForReading();
        if (!MapCanvasPixel(x, y, *frame, point))
            return false;
    }
    // Marking comes before the coverageOnly return, so a pure coverage pass fills the visibility
    // buffer too.
    if (CBitmaskBuffer* mask = GetVisibilityBuffer()) {
        CVisibilityMapping(*mask, width, height, frame->m_fHorizontalOffset,
                           frame->m_fVerticalOffset, frame->m_fScale, frame->m_bMirror)
            .MarkBlock(*mask, x, y);
    }
    if (coverageOnly)
        return true;

    // Turns -1 to 1 into 0 to 1. Only the unmirrored planar view keeps the horizontal direction: a
    // point.x of -0.5 gives u 0.25 there and 0.75 in the other cases.
    const bool planarU = m_eMasterProjection == ePT_Planar && !frame->m_bMirror;
    const float u = planarU ? (1.0f + point.x) / 2.0f : (1.0f - point.x) / 2.0f;
    const float v = (1.0f + point.y) / 2.0f;
    CCacheColour colour;
    if (!ShadeLightPoint(state, u, v, GetPeakScale(), colour) || evaluateOnly || !out)
        return false;
    out[index] = colour;
    return true;
}

// A cancelled band also returns true, with its remaining rows untouched. False is kept for a
// missing frame or image and for a size mismatch, and error then says which.
bool CLNSuperLight::RenderCanvasChunk(const CRenderJobChunk& band, CThreadState& state,
                                      std::string& error)
{
    const IRenderJob* job = band.GetJob();
    // The frame the job started with: a pan, zoom or resize meanwhile makes a new one.
    const std::shared_ptr<const CCanvasFrame> frame = job ? job->GetCanvasFrame() : nullptr;
    CCacheColour* image = job ? job->GetOutputImage() : nullptr;
    if (!frame || !image) {
        error = "Canvas render without a render target or image";
        return false;
    }
    const int width = frame->m_nWidth;
    const int height = frame->m_nHeight;
    // Pixels are written at y * width + x with the frame's width, so an image of another size
    // would get them in the wrong place or past its end.
    if (job->GetRenderWidth() != static_cast<unsigned>(width) ||
        job->GetRenderHeight() != static_cast<unsigned>(height)) {
        error = "Canvas render image and render target differ in size";
        return false;
    }
    // A band that reaches past the image is cut: rows 90 to 120 of 100 become 90 to 100, and one
    // starting at row 100 or later has no rows.
    const int first = static_cast<int>(std::min<unsigned>(band.GetFirstRow(), height));
    const int end = static_cast<int>(std::min<unsigned>(band.GetEndRow(), height));

    CBitmaskBuffer* mask = GetVisibilityBuffer();
    // Built once for the band, unlike in RenderPixel, where each call builds its own; it stays
    // empty when the light has no visibility buffer.
    std::optional<CVisibilityMapping> marks;
    if (mask)
        marks.emplace(*mask, width, height, frame->m_fHorizontalOffset, frame->m_fVerticalOffset,
                      frame->m_fScale, frame->m_bMirror);
    const bool planarU = m_eMasterProjection == ePT_Planar && !frame->m_bMirror;
    const float peakScale = GetPeakScale();
    for (int y = first; y < end && !job->IsCancelled(); ++y) {
        // Row by row, so that a change of the light waits for one row at most.
        const auto matrices = m_ProjectionProps.LockForReading();
        for (int x = 0; x < width; ++x) {
            Imath::V3f point;
            if (!MapCanvasPixel(x, y, *frame, point))
                continue;
            if (marks)
                marks->MarkBlock(*mask, x, y);
            const float u = planarU ? (1.0f + point.x) / 2.0f : (1.0f - point.x) / 2.0f;
            CCacheColour colour;
            // A pixel whose evaluation fails keeps what the image held.
            if (ShadeLightPoint(state, u, (1.0f + point.y) / 2.0f, peakScale, colour))
                image[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = colour;
        }
    }
    return true;
}

// Draws the light's own square without any projection. out points at row 0 of the whole image, not
// at firstRow. The first failed evaluation ends the call with false, leaving the rows done so far
// in place.
bool CLNSuperLight::CreatePreviewFloat(int width, int height, int firstRow, int endRow,
                                       CCacheColour* out, int rowStrideBytes,
                                       CThreadState& state)
{
    if (!out || width <= 0 || height <= 0 ||
        rowStrideBytes < width * static_cast<int>(sizeof(CCacheColour)))
        return false;
    const float peakScale = GetPeakScale();
    for (int r = std::max(firstRow, 0); r < std::min(endRow, height); ++r) {
        auto* row = reinterpret_cast<CCacheColour*>(reinterpret_cast<char*>(out) +
                                                    static_cast<size_t>(rowStrideBytes) * r);
        // Samples sit at pixel centres: with a height of 4, row 0 gives -0.75 and row 3 gives
        // 0.75.
        const float y = ((static_cast<float>(r) + 0.5f) / static_cast<float>(height)) * 2.0f - 1.0f;
        for (int c = 0; c < width; ++c) {
            const float x =
                ((static_cast<float>(c) + 0.5f) / static_cast<float>(width)) * 2.0f - 1.0f;
            // Clipped pixels are written as transparent black, so nothing of the buffer's former
            // content shows around the shape.
            if (!CheckShapeClipping(Imath::V3f(x, y, 0.0f))) {
                row[c] = {0.0f, 0.0f, 0.0f, 0.0f};
                continue;
            }
            if (!ShadeLightPoint(state, (1.0f - x) / 2.0f, (1.0f + y) / 2.0f, peakScale, row[c]))
                return false;
        }
    }
    return true;
}

bool CLNSuperLight::RenderProductionChunk(const CRenderJobChunk& band, CThreadState& state,
                                          std::string& error)
{
    const IRenderJob* job = band.GetJob();
    const CProductionRenderParameters* parameters =
        job ? job->GetProductionParameters() : nullptr;
    CCacheColour* image = job ? job->GetOutputImage() : nullptr;
    if (!parameters || !image) {
        error = "Production render without parameters or image";
        return false;
    }
    const unsigned width = job->GetRenderWidth();
    const unsigned height = job->GetRenderHeight();
    const unsigned first = std::min(band.GetFirstRow(), height);
    // Holding end at or above first matters because end - first is unsigned: a band wholly below
    // the image becomes empty, not a huge row count.
    const unsigned end = std::max(first, std::min(band.GetEndRow(), height));
    const int n = parameters->m_bSuperSampling ? 3 : 1;
    const float twoPi = 6.2831855f;
    const float pi = 3.1415927f;

    // The longitude terms of every sample column and the latitude terms of the band's sample
    // rows, so that no sample needs trigonometry of its own.
    std::vector<CAngleTerms> columns(static_cast<size_t>(width) * n);
    // Samples start at the column's left edge and step by a fraction of its width: at 360 columns
    // and n = 3, column 1 has samples at 1, 1.33 and 1.67 degrees.
    for (unsigned col = 0; col < width; ++col)
        for (int t = 0; t < n; ++t)
            columns[static_cast<size_t>(col) * n + t] = LongitudeTerms(
                static_cast<float>(col) * twoPi / static_cast<float>(width) +
                static_cast<float>(t) * twoPi / static_cast<float>(width * n));
    // Holds only this band's rows, so readers must index it with row - first.
    std::vector<CAngleTerms> rows(static_cast<size_t>(end - first) * n);
    for (unsigned row = first; row < end; ++row)
        for (int s = 0; s < n; ++s)
            rows[static_cast<size_t>(row - first) * n + s] = LatitudeTerms(
                static_cast<float>(row) * pi / static_cast<float>(height) +
                static_cast<float>(s) * pi / static_cast<float>(height * n));

    const CBitmaskBuffer* mask = GetVisibilityBuffer();
    const bool planarU = m_eMasterProjection == ePT_Planar;
    const float peakScale = GetPeakScale();
    const float samples = static_cast<float>(n * n);
    for (unsigned row = first; row < end; ++row) {
        // A cancelled job's rows are no result: the band stops here.
        if (job->IsCancelled())
            return true;
        const auto matrices = m_ProjectionProps.LockForReading();
        CCacheColour* destinationRow = image + static_cast<size_t>(row) * width;
        for (unsigned col = 0; col < width; ++col) {
            if (mask && !CVisibilityMapping::IsProductionPixelVisible(*mask, col, row, width,
                                                                      height))
                continue;
            // Misses add nothing to the sums. With 9 samples of which 6 hit at alpha 1, the colour
            // sums are divided by 6 and the alpha sum of 6 by 9, giving 0.67.
            CCacheColour sum = {0.0f, 0.0f, 0.0f, 0.0f};
            int hits = 0;
            for (int s = 0; s < n; ++s) {
                const CAngleTerms& phi = rows[static_cast<size_t>(row - first) * n + s];
                for (int t = 0; t < n; ++t) {
                    const CAngleTerms& theta = columns[static_cast<size_t>(col) * n + t];
                    const Imath::V3f direction(theta.m_fCos * phi.m_fSin,
                                               -theta.m_fSin * phi.m_fSin, phi.m_fCos);
                    Imath::V3f point;
                    bool mapped = false;
                    switch (m_eMasterProjection) {
                    case ePT_Spherical:
                        mapped = ProjectToPolarAndEarlyReject(direction, point);
                        break;
                    case ePT_Planar:
                        // The patch is mapped on a grid n times as fine, without pan and at zoom
                        // 1: with n = 3, column 10 and t = 2 become x 32 in a width of 3 * width.
                        mapped = ProjectToPatchAndEarlyReject(
                            static_cast<int>(col) * n + t, static_cast<int>(row) * n + s,
                            static_cast<int>(width) * n, 0.0f, 0.0f, 1.0f, point, false);
                        break;
                    case ePT_3D:
                        mapped = ProjectToWorldAndEarlyReject(direction, point);
                        break;
                    }
                    if (!mapped || !CheckShapeClipping(point))
                        continue;
                    const float u =
                        planarU ? (1.0f + point.x) / 2.0f : (1.0f - point.x) / 2.0f;
                    CCacheColour colour;
                    if (!ShadeLightPoint(state, u, (1.0f + point.y) / 2.0f, peakScale, colour))
                        return false;
                    sum.r += colour.r;
                    sum.g += colour.g;
                    sum.b += colour.b;
                    sum.a += colour.a;
                    ++hits;
                }
            }
            if (hits == 0)
                continue;
            // The colour is the mean of the samples that hit the light and the alpha its
            // coverage, so a pixel the light half covers gains half its colour in add mode,
            // not a quarter.
            const float hit = static_cast<float>(hits);
            // Rotation and flip only choose the column written to; the mask test and the samples
            // above use the unrotated col.
            const unsigned column = ProductionWriteColumn(col, width, parameters->m_fRotation,
                                                          parameters->m_bLongitudeFlip);
            // Blends into what the image already holds, so pixels the light misses keep their
            // content.
            BlendProductionPixel(destinationRow[column], sum.r / hit, sum.g / hit, sum.b / hit,
                                 sum.a / samples,
                                 static_cast<unsigned>(m_eMasterBlend), m_bMasterInverseBlend,
                                 m_bMasterPreserveAlphaBlend);
        }
    }
    // Only a band that ran to its end without cancellation reports progress.
    if (parameters->m_pProgressCallback && !job->IsCancelled())
        parameters->m_pProgressCallback->UpdateProgressBar(band.GetProgress());
    return true;
}

// Hit test through the same mapping and shape clipping as the canvas render, without shading, so a
// transparent part inside the shape still counts as hit.
bool CLNSuperLight::IsNodeUnderUVPos(float u, float v, const CLiveRenderSettings& target)
{
    // A resize job may replace the target's frame meanwhile; this one stays whole.
    const std::shared_ptr<const CCanvasFrame> frame = target.GetFrame();
    const int width = frame->m_nWidth;
    const int height = frame->m_nHeight;
    if (width <= 0 || height <= 0)
        return false;
    // Points outside the map (and values that are not numbers) fall on its nearest pixel.
    const float fx = std::floor(static_cast<float>(width) * u);
    const float fy = std::floor(static_cast<float>(height) * v);
    // At width 100, a u of 1 gives 100 and is held to 99. The comparison with 0 is false for a
    // value that is not a number, which sends it to pixel 0 before any cast.
    const int x = fx > 0.0f ? static_cast<int>(std::min(fx, static_cast<float>(width - 1))) : 0;
    const int y = fy > 0.0f ? static_cast<int>(std::min(fy, static_cast<float>(height - 1))) : 0;
    Imath::V3f point;
    return MapCanvasPixel(x, y, *frame, point);
}
