/*
 * Produces the rows of a MIP chain, on demand or from stored pixels. Chain starts at Top and calls
 * Shrink for each further level. FinalRow asks FilteredRow for pixels; on a made level that
 * fetches two rows through ParentRow, which calls FinalRow on the parent, and so on up to a level
 * that has pixels. Made levels therefore need their parents alive, and they change their own row
 * cache while being read.
 */
#include "core/CMipLevelFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double sm_dPi = 3.14159265358979323846;

// Sums in double so that small values are not lost in the total of a wide row. The width must be
// above zero.
CCacheColour RowAverage(const CCacheColour* row, int width)
{
    double sum[4] = {};
    for (int x = 0; x < width; ++x) {
        sum[0] += row[x].r;
        sum[1] += row[x].g;
        sum[2] += row[x].b;
        sum[3] += row[x].a;
    }
    return {static_cast<float>(sum[0] / width), static_cast<float>(sum[1] / width),
            static_cast<float>(sum[2] / width), static_cast<float>(sum[3] / width)};
}

CCacheColour Mix(const CCacheColour& a, const CCacheColour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Pixels x0 to x1 of row y of an image of channels (3 or 4) floats a pixel, alpha 1 where
// there is none.
void ExpandRow(const float* pixels, int channels, int width, int y, int x0, int x1,
               CCacheColour* row)
{
    // Widened to size_t before multiplying, so the offset of a large image does not overflow int.
    const float* source = pixels + (static_cast<size_t>(y) * width + x0) * channels;
    for (int x = x0; x < x1; ++x, source += channels)
        *row++ = {source[0], source[1], source[2], channels == 4 ? source[3] : 1.0f};
}

} // namespace

std::unique_ptr<CMipLevelFilter::Level>
CMipLevelFilter::Top(const float* pixels, int channels, int width, int height) const
{
    auto level = std::make_unique<Level>();
    // Only the pointer is kept: the pixels must outlive this level and the made levels that filter
    // from it.
    level->m_pPixels = pixels;
    level->m_nChannels = channels;
    level->m_nWidth = width;
    level->m_nHeight = height;
    AverageEdges(*level);
    return level;
}

void CMipLevelFilter::AverageEdges(Level& level) const
{
    if (!m_bLatLong)
        return;
    std::vector<CCacheColour> row(static_cast<size_t>(level.m_nWidth));
    // Uses FilteredRow because FinalRow would answer with the very averages being computed here.
    FilteredRow(level, 0, 0, level.m_nWidth, row.data());
    level.m_Top = RowAverage(row.data(), level.m_nWidth);
    FilteredRow(level, level.m_nHeight - 1, 0, level.m_nWidth, row.data());
    level.m_Bottom = RowAverage(row.data(), level.m_nWidth);
}

void CMipLevelFilter::FinalRow(Level& level, int y, int x0, int x1, CCacheColour* row) const
{
    const int width = level.m_nWidth;
    if (m_bLatLong && (y == 0 || y == level.m_nHeight - 1)) {
        // A pole row is a single point of the sphere, so its pixels must all be equal.
        std::fill(row, row + (x1 - x0), y == 0 ? level.m_Top : level.m_Bottom);
        return;
    }
    FilteredRow(level, y, x0, x1, row);
    if (!m_bLatLong || (x0 > 0 && x1 < width))
        return;
    // The seam: the first and the last pixel become their mean.
    CCacheColour first = row[0];
    // These two are the border pixels only where the range reaches that border; a border outside
    // the range is filtered separately below, so a partial row gets the same seam as a full one.
    CCacheColour last = row[x1 - 1 - x0];
    if (x0 > 0)
        FilteredRow(level, y, 0, 1, &first);
    if (x1 < width)
        FilteredRow(level, y, width - 1, width, &last);
    const CCacheColour seam = Mix(first, last, 0.5f);
    if (x0 == 0)
        row[0] = seam;
    if (x1 == width)
        row[x1 - 1 - x0] = seam;
}

// Two calls in a row return pointers that are valid together: a hit or a fill marks its slot as
// last used, and the next miss overwrites the other. A hit needs the same row and exactly the same
// column range.
const CCacheColour* CMipLevelFilter::ParentRow(Level& level, int y, int x0, int x1) const
{
    for (int slot = 0; slot < 2; ++slot) {
        const int* key = level.m_nParentRow[slot];
        if (key[0] == y && key[1] == x0 && key[2] == x1) {
            level.m_nLastSlot = slot;
            return level.m_vParentRows[slot].data();
        }
    }
    // Rows are asked for in rising pairs: the slot not used last holds the older one.
    const int slot = 1 - level.m_nLastSlot;
    std::vector<CCacheColour>& row = level.m_vParentRows[slot];
    row.resize(static_cast<size_t>(x1 - x0));
    FinalRow(*level.m_pParent, y, x0, x1, row.data());
    level.m_nParentRow[slot][0] = y;
    level.m_nParentRow[slot][1] = x0;
    level.m_nParentRow[slot][2] = x1;
    level.m_nLastSlot = slot;
    return row.data();
}

void CMipLevelFilter::FilteredRow(Level& level, int y, int x0, int x1, CCacheColour* row) const
{
    if (level.m_pPixels) {
        ExpandRow(level.m_pPixels, level.m_nChannels, level.m_nWidth, y, x0, x1, row);
        return;
    }
    const Level& from = *level.m_pParent;
    const float yScale = static_cast<float>(from.m_nHeight) / static_cast<float>(level.m_nHeight);
    // Maps this row's centre into the parent's rows. Halving 8 rows to 4, row 1 gives 1.5 * 2 -
    // 0.5 = 2.5: parent rows 2 and 3 at half weight each.
    const float at = std::max(0.0f, (static_cast<float>(y) + 0.5f) * yScale - 0.5f);
    const int first = std::min(static_cast<int>(at), from.m_nHeight - 1);
    const int second = std::min(first + 1, from.m_nHeight - 1);
    float upperWeight = 1.0f - (at - static_cast<float>(first));
    float lowerWeight = at - static_cast<float>(first);
    if (m_bLatLong) {
        // Each row counts by the solid angle it covers.
        const double rows = from.m_nHeight;
        upperWeight *= static_cast<float>(std::sin(sm_dPi * (first + 0.5) / rows));
        lowerWeight *= static_cast<float>(std::sin(sm_dPi * (second + 0.5) / rows));
        // Dividing by the sum keeps a uniform image uniform. Shrinking 4 rows to 2, row 0 mixes
        // parent rows 0 and 1 with sines 0.38 and 0.92, which become weights 0.29 and 0.71.
        const float sum = upperWeight + lowerWeight;
        upperWeight /= sum;
        lowerWeight /= sum;
    }
    const int last = from.m_nWidth - 1;
    // Asks the parent only for the columns this range reads, with end not included. Going from 8
    // columns to 4, pixels 1 and 2 start at parent columns 2 and 4, so columns 2 to 5 are fetched.
    // The range must hold at least one pixel.
    const int begin = level.m_vColumns[x0];
    const int end = std::min(level.m_vColumns[x1 - 1] + 1, last) + 1;
    const CCacheColour* upper = ParentRow(level, first, begin, end);
    const CCacheColour* lower = ParentRow(level, second, begin, end);
    for (int x = x0; x < x1; ++x) {
        // The fetched rows start at column begin, so the indices are shifted by it.
        const int left = level.m_vColumns[x] - begin;
        const int right = std::min(level.m_vColumns[x] + 1, last) - begin;
        const CCacheColour top = Mix(upper[left], upper[right], level.m_vWeights[x]);
        const CCacheColour bottom = Mix(lower[left], lower[right], level.m_vWeights[x]);
        *row++ = {top.r * upperWeight + bottom.r * lowerWeight,
                  top.g * upperWeight + bottom.g * lowerWeight,
                  top.b * upperWeight + bottom.b * lowerWeight,
                  top.a * upperWeight + bottom.a * lowerWeight};
    }
}

std::vector<std::unique_ptr<CMipLevelFilter::Level>>
CMipLevelFilter::Chain(const float* pixels, int channels, int width, int height, int most) const
{
    std::vector<std::unique_ptr<Level>> levels;
    levels.push_back(Top(pixels, channels, width, height));
    while (static_cast<int>(levels.size()) < most &&
           (levels.back()->m_nWidth > 1 || levels.back()->m_nHeight > 1)) {
        // The size is the index of the level about to be added, so levels 1 and 2 are made and
        // level 3 is the first one stored.
        const bool keep = static_cast<int>(levels.size()) >= sm_nFirstKeptLevel;
        // The levels are held by pointer, so growth of the vector does not move a parent that a
        // made level points to.
        levels.push_back(Shrink(*levels.back(), keep));
    }
    return levels;
}

std::unique_ptr<CMipLevelFilter::Level> CMipLevelFilter::Shrink(Level& from, bool keep) const
{
    auto to = std::make_unique<Level>();
    // Halving rounds down: 5 becomes 2, and a side of 1 stays 1 while the other goes on shrinking.
    const int width = std::max(1, from.m_nWidth / 2);
    const int height = std::max(1, from.m_nHeight / 2);
    to->m_pParent = &from;
    to->m_nWidth = width;
    to->m_nHeight = height;
    to->m_vColumns.resize(static_cast<size_t>(width));
    to->m_vWeights.resize(static_cast<size_t>(width));
    const float xScale = static_cast<float>(from.m_nWidth) / static_cast<float>(width);
    for (int x = 0; x < width; ++x) {
        // The horizontal positions are the same for every row, so they are worked out once here.
        const float at = std::max(0.0f, (static_cast<float>(x) + 0.5f) * xScale - 0.5f);
        to->m_vColumns[x] = std::min(static_cast<int>(at), from.m_nWidth - 1);
        to->m_vWeights[x] = at - static_cast<float>(to->m_vColumns[x]);
    }
    if (keep) {
        to->m_vStore.resize(static_cast<size_t>(width) * height);
        // Must run while m_pPixels is still null, since FilteredRow would otherwise read the
        // unfilled store instead of the parent. Only after this loop may the level switch to its
        // own pixels.
        for (int y = 0; y < height; ++y)
            FilteredRow(*to, y, 0, width, &to->m_vStore[static_cast<size_t>(y) * width]);
        to->m_pPixels = &to->m_vStore.data()->r;
        to->m_nChannels = 4;
        to->m_pParent = nullptr;
    }
    // Comes last because it filters rows, which needs the columns and weights or the finished
    // store.
    AverageEdges(*to);
    return to;
}
