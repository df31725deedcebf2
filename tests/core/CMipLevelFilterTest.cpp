/*
 * Checks that a row of a mip level can be computed in pieces. It builds a top level and four
 * smaller ones from a patterned image, then compares stretches of every row with the same pixels
 * of the full row. Callers can thus ask for any part without changing the result.
 */
#include "core/CMipLevelFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Any stretch of a row is what the whole row holds there, on kept and made levels, flat or
// lat-long (whose seam pixels take their mean with the far end of the row).
TEST(CMipLevelFilter, PartsOfARowMatchTheWholeRow)
{
    const int width = 75;
    const int height = 38;
    const int channels = 3;
    std::vector<float> pixels(static_cast<size_t>(width) * height * channels);
    // The pattern repeats after 101 values, which does not divide a row of 75 * 3 = 225, so
    // successive rows differ and a wrong row or offset shows.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>((i * 37) % 101) / 10.0f;
    for (const bool latLong : {false, true}) {
        const CMipLevelFilter filter(latLong);
        std::vector<std::unique_ptr<CMipLevelFilter::Level>> levels;
        levels.push_back(filter.Top(pixels.data(), channels, width, height));
        for (int index = 1; index < 5; ++index)
            levels.push_back(filter.Shrink(*levels.back(), index == 3));
        for (auto& level : levels) {
            const int levelWidth = level->m_nWidth;
            std::vector<CCacheColour> whole(static_cast<size_t>(levelWidth));
            std::vector<CCacheColour> part(static_cast<size_t>(levelWidth));
            for (int y = 0; y < level->m_nHeight; ++y) {
                filter.FinalRow(*level, y, 0, levelWidth, whole.data());
                for (const int x0 : {0, 1, levelWidth / 2, levelWidth - 1}) {
                    for (const int x1 : {x0 + 1, levelWidth / 2 + 1, levelWidth}) {
                        // Skips empty and overlong stretches: at width 75, a start of 74 with an
                        // end of 38 is dropped.
                        if (x1 <= x0 || x1 > levelWidth)
                            continue;
                        filter.FinalRow(*level, y, x0, x1, part.data());
                        for (int x = x0; x < x1; ++x) {
                            // A stretch is written from the start of its buffer, so pixel x sits
                            // at x - x0.
                            const CCacheColour& a = part[x - x0];
                            const CCacheColour& b = whole[x];
                            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                                << "lat-long " << latLong << ", level width " << levelWidth
                                << ", row " << y << ", pixel " << x << " of " << x0 << " to "
                                << x1;
                        }
                    }
                }
            }
        }
    }
}
