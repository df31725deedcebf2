#include "glowvex/GlowvexSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// The k-th number (from 0) of every pixel's sampler in one pass, over a square of pixels.
std::vector<double> Draws(unsigned pass, int k, int size)
{
    std::vector<double> draws(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            GlowvexSampler sampler = GlowvexSampler::forSample(pass, x, y);
            for (int skip = 0; skip < k; ++skip)
                sampler.uniform();
            draws[static_cast<size_t>(y) * size + x] = sampler.uniform();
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

// Neighbouring pixels draw unrelated numbers, each uniform: with seeds taken straight from the
// column and row, the numbers of neighbours correlated and the picture showed a diagonal grain.
// Over 254 x 254 pairs an unrelated pair's correlation stays within about 0.004 per standard
// deviation, and the mean of 65,536 uniform numbers within about 0.0011.
TEST(GlowvexSampler, NeighbouringPixelsDrawUnrelatedUniformNumbers)
{
    constexpr int kSize = 256;
    for (unsigned pass : {0u, 1u, 5u, 40u}) {
        for (int k = 0; k < 6; ++k) {
            const std::vector<double> draws = Draws(pass, k, kSize);
            const int neighbours[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
            for (const auto& d : neighbours)
                EXPECT_LT(std::fabs(Correlation(draws, draws, kSize, d[0], d[1])), 0.02)
                    << "pass " << pass << " number " << k << " offset " << d[0] << "," << d[1];
            double mean = 0.0;
            for (double v : draws) {
                ASSERT_GE(v, 0.0);
                ASSERT_LT(v, 1.0);
                mean += v;
            }
            EXPECT_NEAR(mean / draws.size(), 0.5, 0.006) << "pass " << pass << " number " << k;
        }
    }
}

// A pixel's draws spread evenly over the passes: over the first 2^k passes the numbers of one
// draw fall one to each of the 2^k equal intervals of [0, 1), and the pairs of one draw one to
// each box of every 2^m x 2^(k-m) grid of the unit square (a (0, k, 2)-net); the next 2^k passes
// do the same again. Independent numbers would leave about a third of the intervals empty.
TEST(GlowvexSampler, PassesSpreadEachDrawEvenly)
{
    constexpr int kBits = 6;
    constexpr unsigned kPasses = 1u << kBits;
    const int pixels[][2] = {{0, 0}, {17, 3}, {640, 359}, {-5, 12}};
    for (const auto& pixel : pixels) {
        for (unsigned first : {0u, kPasses}) {
            // Per draw (a number, a pair, a number, a pair), the passes' points.
            std::vector<double> singles[2];
            std::vector<std::pair<double, double>> pairs[2];
            for (unsigned pass = first; pass < first + kPasses; ++pass) {
                GlowvexSampler sampler = GlowvexSampler::forSample(pass, pixel[0], pixel[1]);
                for (int d = 0; d < 2; ++d) {
                    singles[d].push_back(sampler.uniform());
                    float u1 = 0.0f;
                    float u2 = 0.0f;
                    sampler.pair(u1, u2);
                    pairs[d].emplace_back(u1, u2);
                }
            }
            const auto where = [&](double v, int bits) { return static_cast<int>(v * (1 << bits)); };
            for (int d = 0; d < 2; ++d) {
                std::set<int> intervals;
                for (double v : singles[d])
                    intervals.insert(where(v, kBits));
                EXPECT_EQ(intervals.size(), kPasses)
                    << "pixel " << pixel[0] << "," << pixel[1] << " from pass " << first;
                for (int m = 0; m <= kBits; ++m) {
                    std::set<std::pair<int, int>> boxes;
                    for (const auto& p : pairs[d])
                        boxes.insert({where(p.first, m), where(p.second, kBits - m)});
                    EXPECT_EQ(boxes.size(), kPasses)
                        << "pixel " << pixel[0] << "," << pixel[1] << " from pass " << first
                        << " grid 2^" << m << " x 2^" << kBits - m;
                }
            }
        }
    }
}
