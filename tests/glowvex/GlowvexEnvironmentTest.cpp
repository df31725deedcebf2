// Importance sampling of the lat-long map.
#include "glowvex/GlowvexEnvironment.h"
#include "glowvex/GlowvexRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 64, kHeight = 32;

// A dim sky with a small, very bright sun high above the horizon.
float sunAndSky(int column, int row)
{
    return (column == 10 || column == 11) && (row == 6 || row == 7) ? 5000.0f : 0.2f;
}

std::vector<float> mapPixels()
{
    std::vector<float> pixels(kWidth * kHeight * 4);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            float* p = &pixels[(row * kWidth + column) * 4];
            p[0] = p[1] = p[2] = sunAndSky(column, row);
            p[3] = 1.0f;
        }
    }
    return pixels;
}

// Irradiance on an upward plane, summed texel by texel: integral of cos(phi) sin(phi).
double irradianceByHand()
{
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
    double variance;
};

template <typename Sampler>
Estimate estimate(Sampler sampler, int count)
{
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
            const float u1 = random.uniform();
            if (!environment.sample(u1, random.uniform(), direction, pdf))
                return 0.0;
            const double cosine = std::max(0.0f, direction.dot(up));
            return environment.radiance(direction).y * cosine / pdf;
        },
        count);
    const Estimate uniform = estimate(
        [&](GlowvexRandom& random) {
            const double z = 1.0 - 2.0 * random.uniform();
            const double phi = 2 * kPi * random.uniform();
            const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
            const Imath::V3f direction(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z));
            return environment.radiance(direction).y * std::max(0.0, z) * 4 * kPi;
        },
        count);

    const double expected = irradianceByHand();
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
        EXPECT_NEAR(environment.pdf(direction), pdf, 1e-3f * pdf);
    }
}

// Each pixel is drawn as often as its luminance times its row's solid angle says, pixels that
// give no light never.
TEST(GlowvexEnvironment, PixelsAreDrawnInProportionToTheLightTheyGive)
{
    constexpr int width = 8, height = 4;
    const auto value = [](int column, int row) {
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
        const double u = std::atan2(-direction.y, direction.x) / (2 * kPi);
        const int column = static_cast<int>((u < 0 ? u + 1 : u) * width) % width;
        const int row =
            std::min(height - 1, static_cast<int>(std::acos(direction.z) / kPi * height));
        ++drawn[row * width + column];
    }
    for (int i = 0; i < width * height; ++i) {
        const double p = weight[i] / total;
        const double sigma = std::sqrt(count * p * (1 - p));
        EXPECT_NEAR(drawn[i], count * p, 5 * sigma + 1) << "pixel " << i;
    }
}

TEST(GlowvexEnvironment, BlackMapDrawsNothing)
{
    const std::vector<float> pixels(8 * 4 * 4, 0.0f);
    const GlowvexEnvironment environment(pixels.data(), 8, 4);
    Imath::V3f direction;
    float pdf = 0.0f;
    EXPECT_FALSE(environment.sample(0.5f, 0.5f, direction, pdf));
}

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
        EXPECT_NEAR(environment.pdf(direction), pdf, 1e-3 * pdf) << i;
        EXPECT_EQ(environment.radiance(direction), radiance) << i;
    }
    EXPECT_GT(drawnCount, kCount - 5);
    environment.radiance(kCount, directions.data(), looked.data());
    for (int i = 0; i < kCount; ++i) {
        if (drawn[i]) {
            EXPECT_EQ(looked[i], environment.radiance(directions[i])) << i;
        }
    }
}
