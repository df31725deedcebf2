#pragma once

#include "GlowvexFrame.h"

#include <cstdint>
#include <vector>

// The map behind the image: for every image pixel whose camera rays all meet one and the same map
// pixel, that map pixel, so a camera ray that misses the model needs no map lookup.
class GlowvexBackdrop
{
public:
    // For the frame's camera, image size and map; knows no pixel without a map. Runs its rows in
    // parallel on the caller's threads.
    explicit GlowvexBackdrop(const GlowvexFrame& frame);

    // The map pixel (row * width + column) behind image pixel (x, y), or kMixed where the image
    // pixel's rays meet more than one map pixel (or near a pole, where the test is not made).
    uint32_t at(int x, int y) const
    {
        return m_pixels.empty() ? kMixed : m_pixels[static_cast<size_t>(y) * m_width + x];
    }

    static constexpr uint32_t kMixed = ~0u;

private:
    int m_width = 0;
    std::vector<uint32_t> m_pixels;
};
