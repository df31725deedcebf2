#pragma once

#include "GlowvexFrame.h"

#include "core/CWorkerPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The image pixels the model may cover, worked out ahead of the camera rays: a camera ray
// through any point of another pixel misses the model. Each triangle in front of the camera
// covers at most the box of its corners' image points, widened by a pixel for rounding.
class GlowvexCoverage
{
public:
    // Past this many triangles per image pixel the projection would cost more than the rays it
    // saves, and every pixel counts as covered.
    static constexpr size_t kMaxTrianglesPerPixel = 8;

    // For the frame's camera, image size and model. Every pixel counts as covered when the
    // model reaches across the camera's plane, a corner is not finite or the camera cannot be
    // inverted. Runs in parallel on the pool and the calling thread.
    GlowvexCoverage(const GlowvexFrame& frame, CWorkerPool& pool);

    // Whether a camera ray through pixel (x, y) (from the top-left corner) may hit the model.
    bool covers(int x, int y) const
    {
        return m_all ||
               m_pixels[static_cast<size_t>(y) * m_width + x].load(std::memory_order_relaxed) != 0;
    }

private:
    bool m_all = true;
    int m_width = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> m_pixels; // per pixel: 1 where covered
};
