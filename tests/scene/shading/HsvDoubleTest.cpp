#include "scene/shading/HsvDouble.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

bool SameBits(const Imath::V3d& a, const Imath::V3d& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The shaders' conversions must give Imath's results to the bit, so that renders stay as they
// were: every triple of edge values (zero of both signs, hue boundaries, negative, infinite and
// not-a-number components) and a sweep of random colours, grey and two-equal ones included.
TEST(HsvDouble, MatchesImathBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.0 / 6.0, 5.0 / 6.0, 0.9999999999999999,
                             2.0, 1e-300, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    std::vector<Imath::V3d> colours;
    for (double x : values)
        for (double y : values)
            for (double z : values)
                colours.emplace_back(x, y, z);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-2.0f, 3.0f);
    for (int i = 0; i < 100000; ++i) {
        const double r = component(random), g = component(random), b = component(random);
        colours.emplace_back(r, g, b);
        colours.emplace_back(r, r, b);
        colours.emplace_back(r, g, g);
        colours.emplace_back(r, r, r);
    }
    for (const Imath::V3d& c : colours) {
        ASSERT_TRUE(SameBits(RgbToHsvDouble(c), Imath::rgb2hsv_d(c)))
            << "rgb " << c.x << " " << c.y << " " << c.z;
        ASSERT_TRUE(SameBits(HsvToRgbDouble(c), Imath::hsv2rgb_d(c)))
            << "hsv " << c.x << " " << c.y << " " << c.z;
    }
}

} // namespace
