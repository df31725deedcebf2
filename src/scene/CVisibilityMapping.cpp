/*
 * Links canvas pixels to a bit mask laid over the whole map. The constructor turns the canvas
 * window (start, zoom, mirror) into a linear step and base per axis, MarkBlock uses them to set
 * the mask bits under a small canvas block, and IsProductionPixelVisible later looks up a pixel of
 * a full-map image of another size. Words are read and written atomically, so blocks can be marked
 * concurrently.
 */
#include "scene/CVisibilityMapping.h"

#include <algorithm>
#include <cmath>

CVisibilityMapping::CVisibilityMapping(unsigned bitCount, unsigned maskHeight, int width,
                                       int height, float uStart, float vStart, float zoom,
                                       bool mirror)
    : m_nBitCount(bitCount)
    , m_nWidth(width)
    , m_nHeight(height)
{
    // Unusable input returns before a mapping is set up; MarkBlock does nothing while the column
    // count is 0.
    if (maskHeight == 0 || width <= 0 || height <= 0 || !(zoom > 0.0f))
        return;
    m_nMaskRows = maskHeight;
    m_nMaskColumns = bitCount / maskHeight;
    const double columns = static_cast<double>(m_nMaskColumns);
    const double rows = static_cast<double>(m_nMaskRows);
    // Mask columns per canvas pixel: zoom 0.5 with 1024 mask columns on a 512 pixel wide canvas
    // gives a step of 1.
    m_fColumnStep = zoom * columns / width;
    m_fColumnBase = uStart * columns;
    if (mirror) {
        m_fColumnBase = (1.0 - uStart) * columns;
        m_fColumnStep = -m_fColumnStep;
    }
    m_fRowStep = zoom * rows / height;
    m_fRowBase = vStart * rows;
}

// Covers the 4 by 4 canvas pixels from x - 2 and y - 2 up to, but excluding, x + 2 and y + 2,
// clipped to the canvas: at x = 0 just columns 0 and 1 remain.
void CVisibilityMapping::MarkBlock(uint32_t* words, int x, int y) const
{
    if (words == nullptr || m_nMaskColumns == 0)
        return;
    const int x0 = std::max(x - 2, 0);
    const int x1 = std::min(x + 2, m_nWidth);
    const int y0 = std::max(y - 2, 0);
    const int y1 = std::min(y + 2, m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;

    // The mask pixels that the block's area touches: [floor(low), ceil(high)).
    double c0 = m_fColumnBase + m_fColumnStep * x0;
    double c1 = m_fColumnBase + m_fColumnStep * x1;
    // A mirrored canvas has a negative column step, which puts the ends in reverse order.
    if (c0 > c1)
        std::swap(c0, c1);
    const int64_t firstColumn = std::max<int64_t>(static_cast<int64_t>(std::floor(c0)), 0);
    const int64_t endColumn =
        std::min<int64_t>(static_cast<int64_t>(std::ceil(c1)), m_nMaskColumns);
    const int64_t firstRow =
        std::max<int64_t>(static_cast<int64_t>(std::floor(m_fRowBase + m_fRowStep * y0)), 0);
    const int64_t endRow = std::min<int64_t>(
        static_cast<int64_t>(std::ceil(m_fRowBase + m_fRowStep * y1)), m_nMaskRows);

    for (int64_t row = firstRow; row < endRow; ++row) {
        if (firstColumn >= endColumn)
            break;
        const uint64_t rowStart = static_cast<uint64_t>(row * m_nMaskColumns);
        const uint64_t first = rowStart + static_cast<uint64_t>(firstColumn);
        const uint64_t last = std::min(rowStart + static_cast<uint64_t>(endColumn), m_nBitCount);
        if (first < last)
            MarkRun(words, first, last - 1);
    }
}

void CVisibilityMapping::MarkRun(uint32_t* words, uint64_t first, uint64_t last) const
{
    for (uint64_t word = first / 32; word <= last / 32; ++word) {
        const unsigned low = word == first / 32 ? first % 32 : 0;
        const unsigned high = word == last / 32 ? last % 32 : 31;
        // Bits low to high inclusive: 4 to 7 gives 255 & ~15 = 0xF0. A high of 31 is handled apart
        // because shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = (high == 31 ? ~0u : (1u << (high + 1)) - 1u) & ~((1u << low) - 1u);
        // Most blocks were marked already by a neighbour: skip the write when nothing is new.
        if ((__atomic_load_n(&words[word], __ATOMIC_RELAXED) & mask) != mask)
            __atomic_fetch_or(&words[word], mask, __ATOMIC_RELAXED);
    }
}

bool IsProductionPixelVisible(const uint32_t* words, unsigned bitCount, unsigned maskHeight,
                              unsigned col, unsigned row, unsigned width, unsigned height)
{
    if (words == nullptr || maskHeight == 0 || width == 0 || height == 0)
        return false;
    const uint64_t columns = bitCount / maskHeight;
    // Rounds down in 64 bits: with 100 mask columns, pixel 50 of a 200 pixel wide image reads
    // column 25.
    const uint64_t maskColumn = columns * col / width;
    const uint64_t maskRow = static_cast<uint64_t>(maskHeight) * row / height;
    const uint64_t bit = maskRow * columns + maskColumn;
    if (bit >= bitCount)
        return false;
    return (__atomic_load_n(&words[bit / 32], __ATOMIC_RELAXED) >> (bit % 32)) & 1u;
}
