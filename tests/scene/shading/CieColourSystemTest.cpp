/*
 * Checks the CIE colour conversions against reference numbers. The temperature test runs a chain:
 * BlackbodyToXyz gives x, y and z that sum to 1, kRec709 turns them into linear RGB, ConstrainRgb
 * lifts negative components and NormRgb scales the largest to 1. The black-body temperature is a
 * static member that tests share, so a test that changes it puts 5000 back. The later tests call
 * static vector overloads, which need no colour system object.
 */
#include "scene/shading/CieColourSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// kRec709 is constructed from this object's address, so this definition has to come before it and
// live as long.
const CieWhitePoint kColourToolWhite = {"Illuminant D65", 0.31382, 0.331, 6504, "Daylight"};
const CieColourSystem kRec709("CIE REC 709 (sRGB)", 0.64, 0.33, 0.30, 0.60, 0.15, 0.06,
                              &kColourToolWhite, 0.0);

void ExpectV3(const Imath::V3f& actual, const Imath::V3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(CieColourSystem, MatchingTableIsThePublishedOne)
{
    // Rows step by 5 nm from 380 nm, so 555 nm is row (555 - 380) / 5 = 35 and row 80 is 780 nm.
    const double (*table)[3] = CieColourSystem::sm_CieColourMatch1931_2deg;
    EXPECT_EQ(table[0][0], 0.0014);
    EXPECT_EQ(table[0][1], 0.0);
    EXPECT_EQ(table[0][2], 0.0065);
    EXPECT_EQ(table[80][0], 0.0);
    EXPECT_EQ(table[80][1], 0.0);
    // ȳ peaks at 555 nm with 1.
    EXPECT_EQ(table[35][1], 1.0);
}

TEST(CieColourSystem, ColourOfATemperature)
{
    struct Case { double kelvin; int r, g, b; };
    const Case cases[] = {{2000, 255, 65, 2}, {5000, 255, 202, 163}, {6500, 253, 238, 255},
                          {10000, 153, 174, 255}};
    for (const Case& c : cases) {
        CieColourSystem::sm_bBlackBodyTemperature = c.kelvin;
        double x, y, z, r, g, b;
        CieColourSystem::BlackbodyToXyz(x, y, z);
        EXPECT_NEAR(x + y + z, 1.0, 1e-12);
        kRec709.XyzToRgb(x, y, z, r, g, b);
        // The order matters: NormRgb divides by the largest component, which ConstrainRgb may
        // still raise.
        CieColourSystem::ConstrainRgb(r, g, b);
        CieColourSystem::NormRgb(r, g, b);
        const int bytes[3] = {int(std::min(r * 255, 255.0)), int(std::min(g * 255, 255.0)),
                              int(std::min(b * 255, 255.0))};
        EXPECT_NEAR(bytes[0], c.r, 1) << c.kelvin;
        EXPECT_NEAR(bytes[1], c.g, 1) << c.kelvin;
        EXPECT_NEAR(bytes[2], c.b, 1) << c.kelvin;
    }
    CieColourSystem::sm_bBlackBodyTemperature = 5000;
}

TEST(CieColourSystem, SpectrumAndWhitePoint)
{
    // An equal-energy spectrum sits near x = y = 1/3.
    double x, y, z;
    CieColourSystem::SpectrumToXyz([](double) { return 1.0; }, x, y, z);
    EXPECT_NEAR(x, 1.0 / 3, 2e-3);
    EXPECT_NEAR(y, 1.0 / 3, 2e-3);
    // The system's white point maps to equal RGB (its luminance y, as the white of luminance 1
    // has the components 1).
    double r, g, b;
    kRec709.XyzToRgb(0.31382, 0.331, 1 - 0.31382 - 0.331, r, g, b);
    EXPECT_NEAR(r, 0.331, 1e-9);
    EXPECT_NEAR(g, 0.331, 1e-9);
    EXPECT_NEAR(b, 0.331, 1e-9);
    // By Planck's law the ratio is (500 / 1000)^-5 = 2^5 times the quotient of the exponential
    // terms, as the leading constant cancels. The argument is in nanometres, and the 5000 in the
    // expected value is the static temperature.
    EXPECT_NEAR(CieColourSystem::BlackbodyEmittance(500) / CieColourSystem::BlackbodyEmittance(1000),
                std::pow(2.0, 5) * (std::exp(0.014388 / (1e-6 * 5000)) - 1)
                    / (std::exp(0.014388 / (5e-7 * 5000)) - 1),
                1e-9);
}

TEST(CieColourSystem, GamutHelpers)
{
    struct Case { double in[3]; double out[3]; bool changed; };
    // A negative minimum is subtracted from all three components: -0.4 turns (-0.2, -0.4, 1) into
    // (0.2, 0, 1.4). The result may exceed 1, which is left to NormRgb.
    const Case constrain[] = {{{-0.1, 0.5, 0.2}, {0, 0.6, 0.3}, true},
                              {{0.1, 0.5, 0.2}, {0.1, 0.5, 0.2}, false},
                              {{-0.2, -0.4, 1}, {0.2, 0, 1.4}, true}};
    for (const Case& c : constrain) {
        double r = c.in[0], g = c.in[1], b = c.in[2];
        EXPECT_EQ(CieColourSystem::ConstrainRgb(r, g, b), c.changed);
        EXPECT_NEAR(r, c.out[0], 1e-12);
        EXPECT_NEAR(g, c.out[1], 1e-12);
        EXPECT_NEAR(b, c.out[2], 1e-12);
    }
    // The components are divided by the largest only when it is positive, so black causes no
    // division by zero and an all-negative colour keeps its values.
    const Case norm[] = {{{0.2, 0.4, 0.1}, {0.5, 1, 0.25}, true}, {{0, 0, 0}, {0, 0, 0}, false},
                         {{-1, -2, -0.5}, {-1, -2, -0.5}, false}};
    for (const Case& c : norm) {
        double r = c.in[0], g = c.in[1], b = c.in[2];
        CieColourSystem::NormRgb(r, g, b);
        EXPECT_NEAR(r, c.out[0], 1e-12);
        EXPECT_NEAR(g, c.out[1], 1e-12);
        EXPECT_NEAR(b, c.out[2], 1e-12);
    }
}

TEST(CieColourSystem, RgbAndXyz)
{
    const Imath::V3f d65(0.3127f / 0.329f, 1.0f, (1 - 0.3127f - 0.329f) / 0.329f);
    Imath::V3f xyz, rgb;
    CieColourSystem::RgbToXyz(Imath::V3f(1, 1, 1), xyz);
    ExpectV3(xyz, d65, 1e-4f, "white");
    // 0.5 becomes a quarter of white, so components are squared on the way to XYZ; the sRGB curve
    // would give about 0.214.
    CieColourSystem::RgbToXyz(Imath::V3f(0.5f, 0.5f, 0.5f), xyz);
    ExpectV3(xyz, d65 * 0.25f, 1e-4f, "grey");
    CieColourSystem::RgbToXyz(Imath::V3f(0, 0, 0), xyz);
    ExpectV3(xyz, Imath::V3f(0), 0, "black");
    CieColourSystem::RgbToXyz(Imath::V3f(1, 0, 0), xyz);
    EXPECT_NEAR(xyz.y, 0.2126f, 1e-3);

    for (const Imath::V3f& colour : {Imath::V3f(1, 0.5f, 0.25f), Imath::V3f(0.1f, 1, 0.3f)}) {
        CieColourSystem::RgbToXyz(colour, xyz);
        CieColourSystem::XyzToRgb(xyz, rgb);
        ExpectV3(rgb, colour, 1e-4f, "round trip at full scale");
    }
}

TEST(CieColourSystem, LabAndHsl)
{
    const Imath::V3f white(0.950456f, 1.0f, 1.088754f);
    Imath::V3f lab, xyz;
    CieColourSystem::XyzToCieLab(white, lab);
    ExpectV3(lab, Imath::V3f(100, 0, 0), 1e-3f, "white to Lab");
    CieColourSystem::CieLabToXyz(Imath::V3f(100, 0, 0), xyz);
    ExpectV3(xyz, white, 1e-5f, "Lab to white");
    // Dark colours use the linear segment both ways.
    for (const Imath::V3f& colour : {Imath::V3f(0.2f, 0.3f, 0.1f), Imath::V3f(0.004f, 0.005f, 0.002f)}) {
        // For the second colour the ratios to white are about 0.0042, 0.005 and 0.0018, all below
        // the 0.008856 where Lab leaves the cube root.
        CieColourSystem::XyzToCieLab(colour, lab);
        CieColourSystem::CieLabToXyz(lab, xyz);
        ExpectV3(xyz, colour, 1e-5f, "Lab round trip");
    }

    struct Case { Imath::V3f rgb, hsl; };
    // Hue runs from 0 to 1 for a full turn. For (0.2, 0.1, 0.1) the lightness is (0.2 + 0.1) / 2 =
    // 0.15 and the saturation 0.1 / 0.3 = 1/3. Grey has no hue of its own and gets 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0, 1, 0}, {1.0f / 3, 1, 0.5f}},
        {{0, 0, 1}, {2.0f / 3, 1, 0.5f}},
        {{1, 0, 1}, {5.0f / 6, 1, 0.5f}},
        {{0.75f, 0.75f, 0.25f}, {1.0f / 6, 0.5f, 0.5f}},
        {{0.2f, 0.1f, 0.1f}, {0, 1.0f / 3, 0.15f}},
    };
    for (const Case& c : cases) {
        Imath::V3f hsl;
        CieColourSystem::RgbToHsl(c.rgb, hsl);
        ExpectV3(hsl, c.hsl, 1e-5f, "hsl");
    }
}

} // namespace
