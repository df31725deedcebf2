// Importance sampling of the lat-long map.
#include "glowvex/GlowvexEnvironment.h"
#include "GlowvexRandom.h"

#include "core/CWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Rows divide the angle phi down from +z, so row 0 touches the zenith and each row here is 180 /
// 32 = 5.625 degrees tall; columns divide the full turn around z, also 5.625 degrees each.
constexpr int kWidth = 64, kHeight = 32;

// A dim sky with a small, very bright sun high above the horizon.
float sunAndSky(int column, int row)
{
    // The sun is 2 x 2 pixels, from 33.75 to 45 degrees off the zenith, and 25000 times as bright
    // as the sky. It has to stay in rows 0 to 15, the only ones irradianceByHand() sums.
    return (column == 10 || column == 11) && (row == 6 || row == 7) ? 5000.0f : 0.2f;
}

std::vector<float> mapPixels()
{
    std::vector<float> pixels(kWidth * kHeight * 4);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            float* p = &pixels[(row * kWidth + column) * 4];
            // Equal channels make the luminance the same as any one channel, so the tests can read
            // just y of a radiance.
            p[0] = p[1] = p[2] = sunAndSky(column, row);
            p[3] = 1.0f;
        }
    }
    return pixels;
}

// Irradiance on an upward plane, summed texel by texel: integral of cos(phi) sin(phi).
double irradianceByHand()
{
    // Only the upper half of the map lights an upward plane. A uniform sky of 0.2 sums to 0.2 pi =
    // 0.63, as the bands telescope to 1/2; the sun adds (0.5 - 0.3087) / 2 x 2 x 2 pi / 64 x
    // 4999.8 = 93.9, so the result is about 94.5.
    double sum = 0.0;
    for (int row = 0; row < kHeight / 2; ++row) {
        const double phi0 = kPi * row / kHeight, phi1 = kPi * (row + 1) / kHeight;
        const double band = (std::pow(std::sin(phi1), 2) - std::pow(std::sin(phi0), 2)) / 2;
        for (int column = 0; column < kWidth; ++column)
            sum += sunAndSky(column, row) * band * 2 * kPi / kWidth;
    }
    return sum;
}

struct Estimate
{
    double mean;
    // Spread of a single sample, not of the mean: it does not shrink as the count grows, so two
    // samplers can be compared directly.
    double variance;
};

template <typename Sampler>
Estimate estimate(Sampler sampler, int count)
{
    // Both samplers start from a generator built with the same arguments, so neither is favoured
    // by its own choice of seed.
    GlowvexRandom random(7, 3);
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = sampler(random);
        sum += x;
        squares += x * x;
    }
    const double mean = sum / count;
    return {mean, squares / count - mean * mean};
}

// Both estimators integrate radiance times cosine over the sphere from 20000 samples and are held
// against the sum by hand. The margin in variance is what shows that the draws follow the bright
// pixels; matching means alone would not.
TEST(GlowvexEnvironment, ImportanceSamplingBeatsUniformSamplingOnAHighContrastMap)
{
    const std::vector<float> pixels = mapPixels();
    const GlowvexEnvironment environment(pixels.data(), kWidth, kHeight);
    const Imath::V3f up(0, 0, 1);
    const int count = 20000;

    const Estimate importance = estimate(
        [&](GlowvexRandom& random) {
            Imath::V3f direction;
            float pdf = 0.0f;
            // The first number is drawn in its own statement because C++ leaves the order of
            // evaluation of arguments open; two calls inside the argument list could swap u1 and
            // u2 between compilers.
            const float u1 = random.uniform();
            if (!environment.sample(u1, random.uniform(), direction, pdf))
                return 0.0;
            // Directions below the plane count as 0 rather than being drawn again, since dropping
            // them would bias the mean.
            const double cosine = std::max(0.0f, direction.dot(up));
            return environment.radiance(direction).y * cosine / pdf;
        },
        count);
    const Estimate uniform = estimate(
        [&](GlowvexRandom& random) {
            // A uniform z and a uniform angle around it give a uniform direction on the sphere,
            // whose density is 1 / (4 pi); dividing by it is the factor 4 pi in the result.
            const double z = 1.0 - 2.0 * random.uniform();
            const double phi = 2 * kPi * random.uniform();
            const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
            const Imath::V3f direction(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z));
            return environment.radiance(direction).y * std::max(0.0, z) * 4 * kPi;
        },
        count);

    const double expected = irradianceByHand();
    // The sun fills about 0.0244 of the sphere's 12.57 steradians, so uniform sampling hits it
    // some 39 times in 20000 and its mean is off by about 1 / sqrt 39 = 16% in a typical run.
    // Hence 50% is allowed there and 2% for importance sampling.
    EXPECT_NEAR(importance.mean, expected, 0.02 * expected);
    EXPECT_NEAR(uniform.mean, expected, 0.5 * expected); // unbiased, but very noisy
    EXPECT_LT(importance.variance * 20, uniform.variance);
}

TEST(GlowvexEnvironment, SampleDensityMatchesTheDensityOfItsDirection)
{
    const std::vector<float> pixels = mapPixels();
    const GlowvexEnvironment environment(pixels.data(), kWidth, kHeight);
    GlowvexRandom random(11, 5);
    for (int i = 0; i < 200; ++i) {
        Imath::V3f direction;
        float pdf = 0.0f;
        const float u1 = random.uniform();
        ASSERT_TRUE(environment.sample(u1, random.uniform(), direction, pdf));
        EXPECT_NEAR(direction.length(), 1.0f, 1e-5f);
        // The density is compared relative to its size, because the sun's and the sky's differ by
        // orders of magnitude and one absolute tolerance could not suit both.
        EXPECT_NEAR(environment.pdf(direction), pdf, 1e-3f * pdf);
    }
}

// Each pixel is drawn as often as its luminance times its row's solid angle says, pixels that
// give no light never.
TEST(GlowvexEnvironment, PixelsAreDrawnInProportionToTheLightTheyGive)
{
    constexpr int width = 8, height = 4;
    const auto value = [](int column, int row) {
        // Column 3 and row 2 are black, which puts zero weights both inside lit rows and across a
        // whole row. Elsewhere the values differ by column and by row: column 2, row 1 is 1 + 4 +
        // 5 = 10, weighted by sin(67.5 degrees) to 9.24.
        return column == 3 || row == 2 ? 0.0f : 1.0f + column * column + 5.0f * row;
    };
    std::vector<float> pixels(width * height * 4);
    std::vector<double> weight(width * height);
    double total = 0.0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            float* p = &pixels[(row * width + column) * 4];
            p[0] = p[1] = p[2] = value(column, row);
            p[3] = 1.0f;
            const double solidAngle = std::sin(kPi * (row + 0.5) / height);
            weight[row * width + column] = value(column, row) * solidAngle;
            total += weight[row * width + column];
        }
    }
    const GlowvexEnvironment environment(pixels.data(), width, height);
    GlowvexRandom random(5, 9);
    const int count = 200000;
    std::vector<int> drawn(width * height, 0);
    for (int i = 0; i < count; ++i) {
        Imath::V3f direction;
        float pdf = 0.0f;
        const float u1 = random.uniform();
        ASSERT_TRUE(environment.sample(u1, random.uniform(), direction, pdf));
        // Turns the direction back into its pixel. The angle around z grows towards -y, hence the
        // minus sign: a direction along -y has u = 0.25, which is column 2 of 8. Negative u moves
        // up by 1, and the remainder wraps a u that rounds to 1 back to column 0.
        const double u = std::atan2(-direction.y, direction.x) / (2 * kPi);
        const int column = static_cast<int>((u < 0 ? u + 1 : u) * width) % width;
        // Straight down gives acos = pi and would land on row 4, one past the end, so it is held
        // to the last row.
        const int row =
            std::min(height - 1, static_cast<int>(std::acos(direction.z) / kPi * height));
        ++drawn[row * width + column];
    }
    for (int i = 0; i < width * height; ++i) {
        const double p = weight[i] / total;
        // The count of a pixel drawn with probability p is binomial, and five standard deviations
        // leave room for chance over all 32 pixels. At p = 0 sigma is 0 and only the 1 remains.
        const double sigma = std::sqrt(count * p * (1 - p));
        EXPECT_NEAR(drawn[i], count * p, 5 * sigma + 1) << "pixel " << i;
    }
}

// With no light anywhere there is no distribution to draw from, so callers must check the result
// before they use the direction or divide by the density.
TEST(GlowvexEnvironment, BlackMapDrawsNothing)
{
    const std::vector<float> pixels(8 * 4 * 4, 0.0f);
    const GlowvexEnvironment environment(pixels.data(), 8, 4);
    Imath::V3f direction;
    float pdf = 0.0f;
    EXPECT_FALSE(environment.sample(0.5f, 0.5f, direction, pdf));
}

struct BuildCase
{
    // Becomes part of the test's name, so it must be unique in the suite and made of letters and
    // digits only.
    const char* name;
    int width;
    int height;
};

class GlowvexEnvironmentBuild : public testing::TestWithParam<BuildCase>
{
};

// A map with values the build must clean: NaN, infinities and negatives read as black, a black
// row and a row lit by one pixel only.
std::vector<float> awkwardPixels(int width, int height)
{
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            float* p = &pixels[(static_cast<size_t>(row) * width + column) * 4];
            const int i = row * width + column;
            // The product stays within int up to i = 271181; the largest map here ends at i =
            // 204799. A bigger case needs a wider type.
            p[0] = 0.1f + static_cast<float>((i * 7919) % 1000) / 100.0f;
            p[1] = 0.5f * p[0] + static_cast<float>(row) / height;
            p[2] = static_cast<float>(column % 13);
            p[3] = 1.0f;
            // The three kinds of bad value go to different channels of a pixel, so they never
            // overwrite one another: pixel 0 gets NaN in red, a negative green and an infinite
            // blue, and so reads as wholly black. The extra -1 makes the value negative even where
            // the channel was 0.
            if (i % 11 == 0)
                p[i % 3] = std::numeric_limits<float>::quiet_NaN();
            if (i % 17 == 0)
                p[(i + 1) % 3] = -p[(i + 1) % 3] - 1.0f;
            if (i % 23 == 0)
                p[(i + 2) % 3] = std::numeric_limits<float>::infinity();
            // Comes last so that it also clears bad values in these rows. At 300 x 150 row 50 is
            // black and row 75 keeps only column 75.
            if (row == height / 3 || (row == height / 2 && column != width / 4))
                p[0] = p[1] = p[2] = 0.0f;
        }
    }
    return pixels;
}

// Whatever the pool, every pixel keeps its cleaned radiance and its share of the map's light
// (luminance times the row's solid angle, over the sum of all pixels, by hand here), and the
// same two numbers draw the same direction.
TEST_P(GlowvexEnvironmentBuild, BandsOnAnyPoolGiveTheTablesOfTheWholeMap)
{
    const int width = GetParam().width, height = GetParam().height;
    const std::vector<float> pixels = awkwardPixels(width, height);
    std::vector<double> share(static_cast<size_t>(width) * height);
    double total = 0.0;
    for (size_t i = 0; i < share.size(); ++i) {
        double c[3];
        for (int k = 0; k < 3; ++k) {
            const float v = pixels[i * 4 + k];
            // Cleaning is by channel: a NaN red leaves green and blue their light, and the weight
            // must reflect that.
            c[k] = std::isfinite(v) && v > 0.0f ? v : 0.0;
        }
        const int row = static_cast<int>(i / width);
        share[i] = (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) *
                   std::sin(kPi * (row + 0.5) / height);
        total += share[i];
    }
    CWorkerPool alone(0);
    // The reference for the draws below, which must match it bit for bit whatever the number of
    // threads.
    const GlowvexEnvironment single(pixels.data(), width, height, alone);
    for (const unsigned threads : {1u, 3u, 8u}) {
        CWorkerPool pool(threads);
        const GlowvexEnvironment environment(pixels.data(), width, height, pool);
        // Mismatches are counted and asserted once per pool, as the largest case has 204800 pixels
        // with four checks each.
        int wrong = 0;
        for (int row = 0; row < height; ++row) {
            const double phi = kPi * (row + 0.5) / height;
            for (int column = 0; column < width; ++column) {
                const size_t i = static_cast<size_t>(row) * width + column;
                const Imath::V3f r = environment.radianceOf(i);
                for (int k = 0; k < 3; ++k) {
                    const float v = pixels[i * 4 + k];
                    wrong += r[k] != (std::isfinite(v) && v > 0.0f ? v : 0.0f);
                }
                // The centre of the pixel, and the probability of the pixel back from its
                // density per solid angle.
                const double theta = 2.0 * kPi * (column + 0.5) / width;
                const Imath::V3f direction(static_cast<float>(std::cos(theta) * std::sin(phi)),
                                           static_cast<float>(-std::sin(theta) * std::sin(phi)),
                                           static_cast<float>(std::cos(phi)));
                const Imath::V3f n = direction.normalized();
                // Taken from the float direction given to pdf(), not from phi. In the top row of
                // 320, rounding z to float can shift the sine by about 0.1%, ten times the
                // tolerance below.
                const double sinPhi = std::sqrt(1.0 - double(n.z) * n.z);
                // A pixel covers 2 pi / width by pi / height radians, so about 2 pi^2 sinPhi /
                // (width x height) steradians; density times that is its probability.
                const double p = environment.pdf(direction) * 2.0 * kPi * kPi * sinPhi /
                                 (double(width) * height);
                // The small absolute term lets black pixels, whose share is 0, pass despite
                // rounding.
                wrong += std::abs(p - share[i] / total) > 1e-4 * share[i] / total + 1e-12;
            }
        }
        EXPECT_EQ(wrong, 0) << threads << " threads";
        GlowvexRandom random(3, 1);
        for (int draw = 0; draw < 2000; ++draw) {
            const float u1 = random.uniform(), u2 = random.uniform();
            Imath::V3f d1, d2, c1, c2;
            float p1 = 0.0f, p2 = 0.0f;
            ASSERT_TRUE(environment.sample(u1, u2, d1, p1, c1));
            ASSERT_TRUE(single.sample(u1, u2, d2, p2, c2));
            ASSERT_TRUE(d1 == d2 && p1 == p2 && c1 == c2) << threads << " threads, draw " << draw;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexEnvironmentBuild,
    testing::Values(BuildCase{"OneBand", 37, 19}, BuildCase{"TwoUnevenBands", 300, 150},
                    BuildCase{"SevenUnevenBands", 640, 320}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

} // namespace

// Draws and lookups made together, across more than one batch of the map's memory requests,
// give what each gives alone, and a drawn direction's density and radiance are those of its
// pixel.
TEST(GlowvexEnvironment, DrawsAndLookupsTogetherGiveWhatEachGivesAlone)
{
    const std::vector<float> pixels = mapPixels();
    const GlowvexEnvironment environment(pixels.data(), kWidth, kHeight);
    constexpr int kCount = 150;
    std::vector<float> u1(kCount), u2(kCount), pdfs(kCount);
    std::vector<Imath::V3f> directions(kCount), radiances(kCount), looked(kCount);
    // A plain array because the batch call writes through a pointer to bool, which
    // std::vector<bool> cannot give.
    bool drawn[kCount];
    GlowvexRandom random(11, 5);
    for (int i = 0; i < kCount; ++i) {
        u1[i] = random.uniform();
        u2[i] = random.uniform();
    }
    // The poles draw nothing.
    u1[3] = 0.0f;
    environment.sample(kCount, u1.data(), u2.data(), directions.data(), pdfs.data(),
                       radiances.data(), drawn);
    // The failed draw sits in the middle of the batch, so the comparisons below also show that its
    // neighbours keep their own slots.
    EXPECT_FALSE(drawn[3]);
    int drawnCount = 0;
    for (int i = 0; i < kCount; ++i) {
        Imath::V3f direction;
        float pdf = 0.0f;
        Imath::V3f radiance;
        ASSERT_EQ(drawn[i], environment.sample(u1[i], u2[i], direction, pdf, radiance)) << i;
        if (!drawn[i])
            continue;
        ++drawnCount;
        EXPECT_EQ(directions[i], direction) << i;
        EXPECT_EQ(pdfs[i], pdf) << i;
        EXPECT_EQ(radiances[i], radiance) << i;
        // The density is worked out again from the rounded direction, so it gets a tolerance; the
        // radiance is the stored value of the same pixel and must be equal.
        EXPECT_NEAR(environment.pdf(direction), pdf, 1e-3 * pdf) << i;
        EXPECT_EQ(environment.radiance(direction), radiance) << i;
    }
    // Guards against a loop that passes by skipping everything: besides slot 3, at most three
    // draws may fail.
    EXPECT_GT(drawnCount, kCount - 5);
    environment.radiance(kCount, directions.data(), looked.data());
    for (int i = 0; i < kCount; ++i) {
        if (drawn[i]) {
            EXPECT_EQ(looked[i], environment.radiance(directions[i])) << i;
        }
    }
}
