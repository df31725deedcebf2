#pragma once

#include <Imath/ImathVec.h>

#include <cstdint>
#include <memory>
#include <vector>

// One state of a canvas render target, never changed once made: its size, the window of the map
// it shows and the world direction of the top-left corner of every pixel (x, y), at index
// x + y x width. The target swaps in a new frame under its mutex; a render job or a pick keeps
// the frame it started with. Frames of the same size and window share their directions.
struct CCanvasFrame
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_fHorizontalOffset = 0.0f;
    float m_fVerticalOffset = 0.0f;
    float m_fScale = 1.0f;
    bool m_bMirror = false;
    // The target's generation when the frame was made.
    uint64_t m_nGeneration = 0;
    std::shared_ptr<const std::vector<Imath::V3f>> m_pDirections;
};
