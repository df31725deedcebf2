// Importance sampling of the lat-long map.
#include "glowvex/GlowvexEnvironment.h"
#include "glowvex/GlowvexRandom.h"

#include <gtest/gtest.h>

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

TEST(GlowvexEnvironment, BlackMapDrawsNothing)
{
    const std::vector<float> pixels(8 * 4 * 4, 0.0f);
    const GlowvexEnvironment environment(pixels.data(), 8, 4);
    Imath::V3f direction;
    float pdf = 0.0f;
    EXPECT_FALSE(environment.sample(0.5f, 0.5f, direction, pdf));
}

} // namespace
