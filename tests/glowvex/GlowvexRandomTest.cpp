#include "glowvex/GlowvexRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The k-th number (from 0) of every pixel's generator in one pass, over a square of pixels.
std::vector<double> Draws(unsigned pass, int k, int size)
{
    std::vector<double> draws(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            GlowvexRandom random = GlowvexRandom::forSample(pass, x, y);
            for (int skip = 0; skip < k; ++skip)
                random.uniform();
            draws[static_cast<size_t>(y) * size + x] = random.uniform();
        }
    }
    return draws;
}

// Pearson's correlation of a pixel's number with that of the pixel (dx, dy) away.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, int size, int dx,
                   int dy)
{
    double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
    int n = 0;
    for (int y = 1; y < size - 1; ++y) {
        for (int x = 1; x < size - 1; ++x) {
            const double va = a[static_cast<size_t>(y) * size + x];
            const double vb = b[static_cast<size_t>(y + dy) * size + x + dx];
            sa += va;
            sb += vb;
            sab += va * vb;
            saa += va * va;
            sbb += vb * vb;
            ++n;
        }
    }
    const double ma = sa / n, mb = sb / n;
    return (sab / n - ma * mb) / std::sqrt((saa / n - ma * ma) * (sbb / n - mb * mb));
}

} // namespace

// Neighbouring pixels, and one pixel in consecutive passes, draw unrelated numbers: with seeds
// and streams taken straight from pass, column and row, the first numbers of neighbours
// correlated by up to 0.11 and the picture showed a diagonal grain. Over 254 x 254 pairs an
// unrelated pair's correlation stays within about 0.004 per standard deviation.
TEST(GlowvexRandom, PixelsAndPassesDrawUnrelatedNumbers)
{
    constexpr int kSize = 256;
    for (unsigned pass : {1u, 5u, 40u}) {
        for (int k = 0; k < 6; ++k) {
            const std::vector<double> draws = Draws(pass, k, kSize);
            const std::vector<double> next = Draws(pass + 1, k, kSize);
            const int neighbours[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
            for (const auto& d : neighbours)
                EXPECT_LT(std::fabs(Correlation(draws, draws, kSize, d[0], d[1])), 0.02)
                    << "pass " << pass << " number " << k << " offset " << d[0] << "," << d[1];
            EXPECT_LT(std::fabs(Correlation(draws, next, kSize, 0, 0)), 0.02)
                << "pass " << pass << " number " << k << " against the next pass";
        }
    }
}
