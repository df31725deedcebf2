#include "GlowvexCoverage.h"

#include <Imath/ImathMatrix.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Room around a triangle's box for the rounding of the float rays, in pixels.
constexpr double kMargin = 1.0;
// Corners and triangles handed to the pool at a time.
constexpr size_t kBlock = 4096;

enum Side : uint8_t
{
    Front,  // in front of the camera, with its image point
    Behind, // behind the camera's plane: no camera ray reaches it
    Across  // on the plane or not finite
};

struct Corner
{
    float x;
    float y;
    Side side;
};

// The first and last pixel (inclusive) of an image axis of size that the span low..high
// touches with the margin; false when it misses the image.
bool pixelSpan(double low, double high, int size, int& first, int& last)
{
    low -= kMargin;
    high += kMargin;
    if (high < 0.0 || low >= size)
        return false;
    first = static_cast<int>(std::max(0.0, std::floor(low)));
    last = static_cast<int>(std::min(size - 1.0, std::floor(high)));
    return true;
}

} // namespace

GlowvexCoverage::GlowvexCoverage(const GlowvexFrame& frame, CWorkerPool& pool)
{
    const GlowvexModel* model = frame.model.get();
    const int width = frame.width;
    const int height = frame.height;
    if (!model || width <= 0 || height <= 0 ||
        model->triangleCount() > kMaxTrianglesPerPixel * width * height)
        return;

    // A camera ray through image point (x, y) runs along (sx, sy, -1) times the camera's 3 x 3
    // part (see GlowvexFrame::cameraRay), so a point p is seen through (x, y) where
    // (p - eye) times the inverse of that part is a positive multiple of (sx, sy, -1).
    const float* c = frame.camera;
    const Imath::M33d axes(c[0], c[1], c[2], c[4], c[5], c[6], c[8], c[9], c[10]);
    const double determinant = axes.determinant();
    if (!std::isfinite(determinant) || determinant == 0.0)
        return;
    const Imath::M33d toCamera = axes.inverse();
    const Imath::V3d eye(c[12], c[13], c[14]);
    const double aperture = c[CD_APERTURE];
    const double focal = c[CD_FOCAL_LENGTH];
    const double aspect = c[CD_ASPECT] > 0.0f ? c[CD_ASPECT] : 1.0;
    const double zoom = frame.zoom;
    const double scaleX = width * zoom * focal / aperture;
    const double scaleY = height * zoom * focal * aspect / aperture;
    const double centreX = width * (0.5 - zoom * c[CD_FILM_BACK_X] / aperture);
    const double centreY = height * (0.5 + zoom * aspect * c[CD_FILM_BACK_Y] / aperture);
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(centreX) ||
        !std::isfinite(centreY) || !std::isfinite(eye.x) || !std::isfinite(eye.y) ||
        !std::isfinite(eye.z))
        return;

    const float* positions = model->positions();
    const size_t vertexCount = model->vertexCount();
    std::vector<Corner> corners(vertexCount);
    auto project = [&](size_t block) {
        const size_t end = std::min(vertexCount, (block + 1) * kBlock);
        for (size_t v = block * kBlock; v != end; ++v) {
            const float* p = positions + v * 3;
            const Imath::V3d q = (Imath::V3d(p[0], p[1], p[2]) - eye) * toCamera;
            Corner& corner = corners[v];
            corner.side = q.z < 0.0 ? Front : q.z > 0.0 ? Behind : Across;
            if (corner.side != Front)
                continue;
            const double x = centreX + scaleX * (q.x / -q.z);
            const double y = centreY - scaleY * (q.y / -q.z);
            // Points far outside the image keep their side of it.
            constexpr double kFar = 1e9;
            if (!std::isfinite(x) || !std::isfinite(y)) {
                corner.side = Across;
                continue;
            }
            corner.x = static_cast<float>(std::clamp(x, -kFar, kFar));
            corner.y = static_cast<float>(std::clamp(y, -kFar, kFar));
        }
    };
    pool.Run((vertexCount + kBlock - 1) / kBlock, project);

    // The threads mark one image with relaxed stores; the end of the loop publishes them.
    const std::vector<uint32_t>& triangles = model->triangles();
    const size_t pixelCount = static_cast<size_t>(width) * height;
    m_pixels.reset(new std::atomic<uint8_t>[pixelCount]());
    std::atomic<bool> across{false};
    const size_t triangleCount = triangles.size() / 3;
    auto mark = [&](size_t block) {
        const size_t end = std::min(triangleCount, (block + 1) * kBlock);
        for (size_t t = block * kBlock; t != end; ++t) {
            const Corner& a = corners[triangles[t * 3]];
            const Corner& b = corners[triangles[t * 3 + 1]];
            const Corner& d = corners[triangles[t * 3 + 2]];
            if (a.side == Behind && b.side == Behind && d.side == Behind)
                continue;
            if (a.side != Front || b.side != Front || d.side != Front ||
                across.load(std::memory_order_relaxed)) {
                across.store(true, std::memory_order_relaxed);
                return;
            }
            int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (!pixelSpan(std::min({a.x, b.x, d.x}), std::max({a.x, b.x, d.x}), width, x0, x1) ||
                !pixelSpan(std::min({a.y, b.y, d.y}), std::max({a.y, b.y, d.y}), height, y0, y1))
                continue;
            for (int y = y0; y <= y1; ++y) {
                std::atomic<uint8_t>* row = &m_pixels[static_cast<size_t>(y) * width];
                for (int x = x0; x <= x1; ++x)
                    row[x].store(1, std::memory_order_relaxed);
            }
        }
    };
    pool.Run((triangleCount + kBlock - 1) / kBlock, mark);
    if (across) {
        m_pixels.reset();
        return;
    }
    m_width = width;
    m_all = false;
}
