#pragma once

#include "GlowvexFrame.h"

#include "core/CWorkerPool.h"

#include <Imath/ImathVec.h>

#include <cstdint>
#include <utility>
#include <vector>

// The map behind the image, worked out ahead of the camera rays. An image pixel whose rays all
// meet one map pixel knows it; one whose rays meet two neighbouring map pixels knows the edge
// between them, and a ray needs only the side of that edge it passes.
class GlowvexBackdrop
{
public:
    // For the frame's camera, image size, map and map axes; knows no pixel without a map. Runs
    // its rows in parallel on the pool and the calling thread. Throws std::bad_alloc.
    GlowvexBackdrop(const GlowvexFrame& frame, CWorkerPool& pool);

    // The map pixel (row * width + column) that the camera ray through image pixel (x, y) along
    // direction (renderer space) meets; false where the ray must be looked up.
    bool pixelBehind(int x, int y, const Imath::V3f& direction, uint32_t& pixel) const;
    // The map pixel that every camera ray through image pixel (x, y) meets; false where the
    // rays meet two or must be looked up.
    bool wholePixel(int x, int y, uint32_t& pixel) const;

private:
    enum Kind : uint8_t
    {
        Unknown,
        Whole,       // one map pixel
        TwoColumns,  // the first map pixel and the one after it in its row
        TwoRows      // the first map pixel and the one below it
    };

    Imath::V3f toCanvas(const Imath::V3f& d) const;

    int m_width = 0;
    int m_mapWidth = 0;
    float m_toCanvas[9] = {};
    std::vector<uint32_t> m_first; // per image pixel: its (first) map pixel
    std::vector<Kind> m_kinds;     // per image pixel
    // The map's edges: cosine and sine of the azimuth of each column's left edge, and the
    // cosine of the polar angle of each row's top edge.
    std::vector<std::pair<float, float>> m_columnEdges;
    std::vector<float> m_rowEdges;
};
