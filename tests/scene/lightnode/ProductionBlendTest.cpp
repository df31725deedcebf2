/*
 * Checks BlendProductionPixel against a table of hand-computed results, and ProductionWriteColumn
 * against worked column numbers. The rows of kCases reach MatchesTheModeTable as gtest parameters;
 * it blends a copy of the row's destination pixel and compares the four channels. Two plain tests
 * follow, one for what mode 4 must preserve and one for rotation, mirroring and extreme angles.
 * The tests share no changing state, so they can run in any order.
 */
#include "scene/lightnode/ProductionBlend.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

// The colour is not premultiplied: the expected values scale it by a first. In the "over" row red
// is 1 x 0.25 + 0.5 x 0.75 = 0.625.
struct Src
{
    float r, g, b, a;
};

struct BlendCase
{
    const char* name;
    // Modes 0 to 7 have an effect; the row with mode 8 expects the pixel back unchanged.
    unsigned mode;
    // Turns add into subtract and multiply into divide, for example. Mode 2 gives the same result
    // either way.
    bool inverse;
    // Holds on to the destination's alpha, though modes 0 and 7 still cap it at 1: their rows
    // expect 1.5 and 1.2 to become 1.
    bool keep;
    CCacheColour dest;
    Src src;
    CCacheColour expected;
};

// gtest finds this overload through the argument's namespace and prints the row's name on failure;
// without it the struct would show up as raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.name;
}

CCacheColour FromHsv(double h, double s, double v, float a)
{
    // Imath takes hue from 0 to 1, not in degrees, so 0.6 stands for 216 degrees.
    const Imath::V3d rgb = Imath::hsv2rgb_d(Imath::V3d(h, s, v));
    return {float(rgb.x), float(rgb.y), float(rgb.z), a};
}

class ProductionBlendTable : public ::testing::TestWithParam<BlendCase>
{
};

TEST_P(ProductionBlendTable, MatchesTheModeTable)
{
    const BlendCase& c = GetParam();
    // The blend works in place, so it gets a copy and the row itself stays constant.
    CCacheColour d = c.dest;
    BlendProductionPixel(d, c.src.r, c.src.g, c.src.b, c.src.a, c.mode, c.inverse, c.keep);
    EXPECT_NEAR(d.r, c.expected.r, 1e-5f) << c.name;
    EXPECT_NEAR(d.g, c.expected.g, 1e-5f) << c.name;
    EXPECT_NEAR(d.b, c.expected.b, 1e-5f) << c.name;
    EXPECT_NEAR(d.a, c.expected.a, 1e-5f) << c.name;
}

// With this destination the "divide" row gives 0.5 / (1 x 0.5) = 1 in red and 0.5 / (0.5 x 0.5) =
// 2 in green. Channels whose divisor is zero are expected to become 0, not infinity.
const CCacheColour kGrey{0.5f, 0.5f, 0.5f, 0.5f};

// Expected values worked out by hand from the mode table.
const BlendCase kCases[] = {
    {"add", 0, false, false, kGrey, {1, 0.5f, 0, 0.5f}, {1.0f, 0.75f, 0.5f, 1.0f}},
    {"add clamps alpha", 0, false, false, {0, 0, 0, 0.8f}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"subtract", 0, true, false, kGrey, {1, 0.5f, 0, 0.5f}, {0.0f, 0.25f, 0.5f, 0.0f}},
    {"add keeps alpha", 0, false, true, kGrey, {1, 1, 1, 1}, {1.5f, 1.5f, 1.5f, 0.5f}},
    {"add keep still clamps", 0, false, true, {0, 0, 0, 1.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"multiply", 1, false, false, kGrey, {1, 0.5f, 0, 0.5f}, {0.25f, 0.125f, 0.0f, 0.25f}},
    {"divide", 1, true, false, kGrey, {1, 0.5f, 0, 0.5f}, {1.0f, 2.0f, 0.0f, 1.0f}},
    {"divide by zero alpha", 1, true, false, kGrey, {1, 1, 1, 0}, {0, 0, 0, 0}},
    {"over", 2, false, false, kGrey, {1, 0, 0, 0.25f}, {0.625f, 0.375f, 0.375f, 0.625f}},
    {"over ignores inverse", 2, true, false, kGrey, {1, 0, 0, 0.25f},
     {0.625f, 0.375f, 0.375f, 0.625f}},
    {"over keeps alpha", 2, false, true, kGrey, {1, 0, 0, 0.25f}, {0.625f, 0.375f, 0.375f, 0.5f}},
    {"low pass lowers", 3, false, false, {0.8f, 0.4f, 0.2f, 0.3f}, {0.4f, 0.1f, 0.0f, 1},
     {0.4f, 0.2f, 0.1f, 0.3f}},
    {"low pass never raises", 3, false, false, {0.2f, 0.1f, 0.0f, 0.3f}, {0.9f, 0, 0, 1},
     {0.2f, 0.1f, 0.0f, 0.3f}},
    {"inverse low pass raises", 3, true, false, {0.2f, 0.1f, 0.0f, 0.3f}, {0.8f, 0, 0, 1},
     {0.8f, 0.4f, 0.0f, 0.3f}},
    {"inverse low pass never lowers", 3, true, false, {0.8f, 0.4f, 0.2f, 0.3f}, {0.4f, 0, 0, 1},
     {0.8f, 0.4f, 0.2f, 0.3f}},
    // Tinted (0.5, 0.5, 0.5) x (1.5, 1, 1) = (0.75, 0.5, 0.5): hue 0, saturation 1/3, value 0.5.
    {"colour", 4, false, false, kGrey, {1, 0, 0, 0.5f}, {0.5f, 1.0f / 3.0f, 1.0f / 3.0f, 0.75f}},
    {"inverse colour", 4, true, false, kGrey, {1, 0, 0, 0.5f}, {1.0f / 3.0f, 0.5f, 0.5f, 1.0f / 3.0f}},
    {"colour caps alpha", 4, false, false, {0.5f, 0.5f, 0.5f, 0.9f}, {1, 0, 0, 1},
     {0.5f, 0.25f, 0.25f, 1.0f}},
    // (0.8, 0.4, 0.4): saturation 0.5, factor 1 + 0.5 = 1.5, saturation 0.75.
    {"saturation", 5, false, false, {0.8f, 0.4f, 0.4f, 0.2f}, {1, 0.5f, 0, 0.5f},
     {0.8f, 0.2f, 0.2f, 0.2f}},
    {"inverse saturation", 5, true, false, {0.8f, 0.4f, 0.4f, 0.2f}, {1, 0.5f, 0, 0.5f},
     {0.8f, 0.8f - 0.8f / 3.0f, 0.8f - 0.8f / 3.0f, 0.2f}},
    {"saturation clamps", 5, false, false, {0.8f, 0.2f, 0.2f, 0.2f}, {4, 0, 0, 1},
     {0.8f, 0.0f, 0.0f, 0.2f}},
    // Mix of pure green at a = 1 has hue 1/3; the destination keeps saturation 0.5, value 0.8.
    {"hue", 6, false, false, {0.8f, 0.4f, 0.4f, 0.2f}, {0, 1, 0, 1}, {0.4f, 0.8f, 0.4f, 0.2f}},
    {"amplify", 7, false, false, kGrey, {1, 0.5f, 0, 0.5f}, {0.75f, 0.625f, 0.5f, 0.75f}},
    {"inverse amplify", 7, true, false, kGrey, {1, 0.5f, 0, 0.5f},
     {1.0f / 3.0f, 0.4f, 0.5f, 1.0f / 3.0f}},
    {"amplify clamps kept alpha", 7, false, true, {1, 1, 1, 1.2f}, {1, 1, 1, 1}, {2, 2, 2, 1}},
    {"unknown mode", 8, false, false, kGrey, {1, 1, 1, 1}, kGrey},
};

INSTANTIATE_TEST_SUITE_P(Modes, ProductionBlendTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // and the names must stay unique after the replacement.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(ProductionBlend, ColourKeepsTheDestinationValue)
{
    const CCacheColour d0 = FromHsv(0.6, 0.3, 0.7, 0.4f);
    CCacheColour d = d0;
    BlendProductionPixel(d, 0.2f, 0.9f, 0.1f, 0.8f, 4, false, false);
    // The value in HSV is the largest channel, so it must still be the 0.7 that d0 was built with,
    // whatever hue and saturation the blend produced.
    EXPECT_NEAR(std::max({d.r, d.g, d.b}), 0.7f, 1e-6f);
}

TEST(ProductionBlend, WriteColumnRotatesAndMirrors)
{
    // The column moves by rotation / 360 x width, wraps, and is then mirrored. For column 900 at
    // 90 degrees: 900 + 256 = 1156, which wraps to 132, and mirrored 1023 - 132 = 891. A NaN
    // rotation moves nothing, and width 0 gives column 0.
    struct Case
    {
        unsigned col;
        unsigned width;
        float rotation;
        bool mirror;
        unsigned expected;
    } cases[] = {
        {0, 1024, 90.0f, false, 256},
        {900, 1024, 90.0f, false, (900 + 256) % 1024},
        {0, 1024, 90.0f, true, 1023 - 256},
        {900, 1024, 90.0f, true, 1023 + 1024 - 900 - 256},
        {5, 1024, -90.0f, false, 1024 + 5 - 256},
        {5, 1024, 720.0f, false, 5},
        {5, 1024, std::numeric_limits<float>::quiet_NaN(), false, 5},
        {7, 100, 1.0f, false, 7}, // 0.28 columns: integer part 0
        {0, 0, 10.0f, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductionWriteColumn(c.col, c.width, c.rotation, c.mirror), c.expected)
            << c.col << " " << c.width << " " << c.rotation << " " << c.mirror;
    // These offsets fit no integer type, so no exact column is expected, only one inside the row.
    for (float rotation : {1e30f, -1e30f, std::numeric_limits<float>::infinity()})
        for (bool mirror : {false, true})
            EXPECT_LT(ProductionWriteColumn(1023, 1024, rotation, mirror), 1024u);
}

} // namespace
