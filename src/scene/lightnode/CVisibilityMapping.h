#pragma once

#include <cstdint>

class CBitmaskBuffer;

// Maps the pixels of one render target onto a light's visibility mask. The mask has one bit per
// pixel of the whole map: bit count / height columns by height rows, bit x + y x columns. A
// target may be of any size, zoomed into a window of the map and mirrored; its pixels are mapped
// through the map, so a target of the mask's size that shows the whole map unmirrored marks
// exactly its own pixel indices, and no target ever marks a bit outside the mask.
class CVisibilityMapping
{
public:
    // The target: width x height pixels showing the window that starts at map point
    // (uStart, vStart) and is zoom map widths wide (1 for the whole map).
    CVisibilityMapping(const CBitmaskBuffer& mask, int width, int height, float uStart,
                       float vStart, float zoom, bool mirror);

    // Sets the bits under the 4 x 4 block of target pixels with columns x - 2 to x + 1 and rows
    // y - 2 to y + 1, leaving out whatever falls outside the target or the mask.
    void MarkBlock(CBitmaskBuffer& mask, int x, int y) const;

    // Whether pixel (col, row) of a production map of width x height pixels falls on a set bit
    // of the mask; false outside the mask.
    static bool IsProductionPixelVisible(const CBitmaskBuffer& mask, unsigned col, unsigned row,
                                         unsigned width, unsigned height);

private:
    int64_t m_nMaskColumns = 0;
    int64_t m_nMaskRows = 0;
    int m_nWidth;
    int m_nHeight;
    // Mask column = m_fColumnBase + m_fColumnStep x target column (the step is negative when
    // mirrored); likewise for rows.
    double m_fColumnBase = 0.0;
    double m_fColumnStep = 0.0;
    double m_fRowBase = 0.0;
    double m_fRowStep = 0.0;
};
