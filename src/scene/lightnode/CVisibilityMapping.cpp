/*
 * Converts between target pixels and mask bits in two directions. The constructor reduces window,
 * zoom and mirroring to a base and step per axis, which MarkBlock uses to set bits; the static
 * query scales a production pixel straight to a bit by integer arithmetic and needs no mapping
 * object.
 */
#include "scene/lightnode/CVisibilityMapping.h"

#include "scene/lightnode/CBitmaskBuffer.h"

#include <algorithm>
#include <cmath>

CVisibilityMapping::CVisibilityMapping(const CBitmaskBuffer& mask, int width, int height,
                                       float uStart, float vStart, float zoom, bool mirror)
    : m_nWidth(width)
    , m_nHeight(height)
{
    // Written as a negated comparison so that a NaN zoom is refused too. The mask columns then
    // stay 0, which makes MarkBlock do nothing.
    if (mask.GetHeight() == 0 || width <= 0 || height <= 0 || !(zoom > 0.0f))
        return;
    m_nMaskRows = mask.GetHeight();
    m_nMaskColumns = mask.GetBitCount() / mask.GetHeight();
    const double columns = static_cast<double>(m_nMaskColumns);
    const double rows = static_cast<double>(m_nMaskRows);
    // Mask columns per target pixel: 4096 mask columns, a target 1024 wide and zoom 0.5 give 2.
    m_fColumnStep = zoom * columns / width;
    m_fColumnBase = uStart * columns;
    if (mirror) {
        // Mirroring starts from the opposite side and walks backwards: uStart 0.25 on 1000 columns
        // gives base 750 with a negative step.
        m_fColumnBase = (1.0 - uStart) * columns;
        m_fColumnStep = -m_fColumnStep;
    }
    m_fRowStep = zoom * rows / height;
    m_fRowBase = vStart * rows;
}

void CVisibilityMapping::MarkBlock(CBitmaskBuffer& mask, int x, int y) const
{
    if (m_nMaskColumns == 0)
        return;
    const int x0 = std::max(x - 2, 0);
    const int x1 = std::min(x + 2, m_nWidth);
    const int y0 = std::max(y - 2, 0);
    const int y1 = std::min(y + 2, m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;

    // The mask pixels that the block's area touches: from floor(low) up to ceil(high).
    double c0 = m_fColumnBase + m_fColumnStep * x0;
    double c1 = m_fColumnBase + m_fColumnStep * x1;
    // A negative step makes the left edge map to the higher column, so the ends are put in order
    // before rounding.
    if (c0 > c1)
        std::swap(c0, c1);
    // With base 0 and step 0.5, x = 5 covers target columns 3 to 6, so 1.5 to 3.5 in the mask,
    // which marks columns 1 to 3.
    const int64_t firstColumn = std::max<int64_t>(static_cast<int64_t>(std::floor(c0)), 0);
    const int64_t endColumn =
        std::min<int64_t>(static_cast<int64_t>(std::ceil(c1)), m_nMaskColumns);
    const int64_t firstRow =
        std::max<int64_t>(static_cast<int64_t>(std::floor(m_fRowBase + m_fRowStep * y0)), 0);
    const int64_t endRow = std::min<int64_t>(
        static_cast<int64_t>(std::ceil(m_fRowBase + m_fRowStep * y1)), m_nMaskRows);

    for (int64_t row = firstRow; row < endRow; ++row) {
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            const uint32_t bit = static_cast<uint32_t>(row * m_nMaskColumns + column);
            // Neighbouring pixels mark mostly the same bits: write only what is new.
            if (!mask.IsBitSet(bit))
                mask.SetBit(bit);
        }
    }
}

bool CVisibilityMapping::IsProductionPixelVisible(const CBitmaskBuffer& mask, unsigned col,
                                                  unsigned row, unsigned width, unsigned height)
{
    if (mask.GetHeight() == 0 || width == 0 || height == 0)
        return false;
    const uint64_t columns = mask.GetBitCount() / mask.GetHeight();
    // The 64-bit product cannot overflow, and division rounds down: column 1500 of 4000 on a 1000
    // column mask gives 375.
    const uint64_t maskColumn = columns * col / width;
    const uint64_t maskRow = static_cast<uint64_t>(mask.GetHeight()) * row / height;
    const uint64_t bit = maskRow * columns + maskColumn;
    return bit < mask.GetBitCount() && mask.IsBitSet(static_cast<uint32_t>(bit));
}
