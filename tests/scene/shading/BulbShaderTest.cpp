/*
 * Checks a bulb light shader stage by stage. A pixel position first becomes a falloff position, 0
 * on the bulb and 1 at the rim; that position then gives a luminosity; and the node as a whole
 * turns both, with gel, opacity and gradients, into hue, saturation, value and alpha. The first
 * two stages are called directly on the data, the whole node through a harness that takes u and v.
 * The last test covers the saved text, including records that must be refused.
 */
#include "ShaderHarness.h"

#include "scene/shading/CNodeSynthLight.h"
#include "scene/shading/CSynthLightData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Fits the curve 1 - 0.5 * log10(1 + 99 t), which also gives the 1 at t = 0 and the 0 at t = 1
// that the log rows below expect.
const float kLog05 = 1.0f - 0.5f * std::log10(50.5f);  // the log curve at 0.5, about 0.148

// Common starting data. Peak is a percentage here: 100 gives luminosity 1, so the expected values
// below read as plain fractions.
CSynthLightData Bulb()
{
    CSynthLightData data;
    data.m_fPeakLuminosity = 100.0f;
    return data;
}

// Coordinates run from -1 to 1 with the centre at 0, and extent and offset are percentages of that
// full width of 2. Extent 50 thus puts the bulb from x = -0.5 to 0.5, and x = 0.75 lies half way
// from its end to the rim. Offset 50 moves the bulb to y = 1. With outside falloff the corner is
// the end of the scale: over the bulb, 0.5 is divided by the distance from (0.5, 0) to (1, 1), the
// root of 1.25.
TEST(BulbShader, FalloffPositions)
{
    struct Case { const char* what; float extent, offset; bool outside; float x, y, t; };
    const Case cases[] = {
        {"centre", 0, 0, false, 0.0f, 0.0f, 0.0f},
        {"inscribed rim", 0, 0, false, 1.0f, 0.0f, 1.0f},
        {"half way", 0, 0, false, 0.0f, 0.5f, 0.5f},
        {"corner clamps", 0, 0, false, 1.0f, 1.0f, 1.0f},
        {"bulb start", 50, 0, false, -0.5f, 0.0f, 0.0f},
        {"bulb middle", 50, 0, false, 0.2f, 0.0f, 0.0f},
        {"bulb end", 50, 0, false, 0.5f, 0.0f, 0.0f},
        {"beside the bulb", 50, 0, false, 0.75f, 0.0f, 0.5f},
        {"above the bulb", 50, 0, false, 0.3f, 0.5f, 0.5f},
        {"bulb on the top row", 0, 50, false, 0.0f, 1.0f, 0.0f},
        {"bottom row below a top bulb", 0, 50, false, 0.0f, -1.0f, 1.0f},
        {"outside: corner", 0, 0, true, 1.0f, 1.0f, 1.0f},
        {"outside: middle of an edge", 0, 0, true, 1.0f, 0.0f, float(1 / std::sqrt(2.0))},
        {"outside: over the bulb", 50, 0, true, 0.0f, 0.5f, float(0.5 / std::sqrt(1.25))},
    };
    for (const Case& c : cases) {
        CSynthLightData data = Bulb();
        data.m_fBulbExtent = c.extent;
        data.m_fBulbOffset = c.offset;
        data.m_bOutsideFalloff = c.outside;
        EXPECT_NEAR(CNodeSynthLight::FalloffPosition(data, c.x, c.y), c.t, 1e-5) << c.what;
    }
}

TEST(BulbShader, FalloffLuminosity)
{
    struct Case { const char* what; float peak, plateau; bool log, dark; float t, expected; };
    // The curve is scaled by peak / 100 without a clamp, so 250 gives 2.5 * 0.5 = 1.25, and a dark
    // light negates it. A plateau stretches the falloff over what remains: with 0.5, position 0.75
    // is (0.75 - 0.5) / (1 - 0.5) = 0.5 of the way. A plateau of 1 leaves no width to divide by,
    // yet the rim must still give 0.
    const Case cases[] = {
        {"peak at the bulb", 100, 0, false, false, 0.0f, 1.0f},
        {"half way down the cosine falloff", 100, 0, false, false, 0.5f, 0.5f},
        {"rim", 100, 0, false, false, 1.0f, 0.0f},
        {"log at the bulb", 100, 0, true, false, 0.0f, 1.0f},
        {"log half way", 100, 0, true, false, 0.5f, kLog05},
        {"log at the rim", 100, 0, true, false, 1.0f, 0.0f},
        {"inside the plateau", 100, 0.5f, false, false, 0.3f, 1.0f},
        {"plateau edge starts the falloff", 100, 0.5f, false, false, 0.5f, 1.0f},
        {"half way through the falloff after a plateau", 100, 0.5f, false, false, 0.75f, 0.5f},
        {"plateau to the rim: rim ends the falloff", 100, 1.0f, false, false, 1.0f, 0.0f},
        {"plateau to the rim: inside keeps the peak", 100, 1.0f, false, false, 0.99f, 1.0f},
        {"dark light", 100, 0, false, true, 0.0f, -1.0f},
        {"peak 250", 250, 0, false, false, 0.5f, 1.25f},
        {"nan position keeps the peak", 100, 0, false, false, std::nanf(""), 1.0f},
    };
    for (const Case& c : cases) {
        CSynthLightData data = Bulb();
        data.m_fPeakLuminosity = c.peak;
        data.m_fFalloffPlateauSize = c.plateau;
        data.m_bApplyLogTransform = c.log;
        data.m_bDarkLight = c.dark;
        EXPECT_NEAR(data.GetFalloffLuminosity(c.t), c.expected, 1e-4) << c.what;
    }
}

TEST(BulbShader, PixelChannels)
{
    struct Case {
        const char* what; float peak, opacity, plateau; bool half, dark; unsigned long gel;
        float u, v; Imath::Color4f hsva;
    };
    // Falloff, opacity and peak go into alpha, while value holds only the peak, so the rim keeps
    // value 1 at alpha 0. A peak of zero or below gives alpha 0 but still writes the value, -0.5
    // for -50. The plateau row sits at (0.2, -0.2) or its mirror, about 0.28 from the centre and
    // inside 0.5, so only the opacity of 50 lowers its alpha.
    const Case cases[] = {
        {"defaults at the centre", 100, 100, 0, false, false, 0xFFFFFFFF, 0.5f, 0.5f, {0, 0, 1, 1}},
        {"defaults at the rim", 100, 100, 0, false, false, 0xFFFFFFFF, 1.0f, 0.5f, {0, 0, 1, 0}},
        {"red gel", 100, 100, 0, false, false, 0xFF0000, 0.5f, 0.5f, {0, 1, 1, 1}},
        {"blue gel at half luminosity", 50, 100, 0, false, false, 0x0000FF, 0.5f, 0.5f,
         {2.0f / 3, 1, 0.5f, 0.5f}},
        {"bytes above the colour ignored", 100, 100, 0, false, false, 0xAB00FF00, 0.5f, 0.5f,
         {1.0f / 3, 1, 1, 1}},
        {"opacity in the plateau", 100, 50, 0.5f, false, false, 0xFFFFFF, 0.6f, 0.4f, {0, 0, 1, 0.5f}},
        {"zero peak: no alpha, colour written", 0, 100, 0, false, false, 0xFFFFFF, 0.5f, 0.5f,
         {0, 0, 0, 0}},
        {"negative peak: no alpha", -50, 100, 0, false, false, 0xFFFFFF, 0.5f, 0.5f, {0, 0, -0.5f, 0}},
        {"dark light keeps its alpha", 100, 100, 0, false, true, 0xFFFFFF, 0.5f, 0.5f, {0, 0, 1, 1}},
        {"half node: lower half transparent", 100, 100, 0, true, false, 0xFFFFFF, 0.5f, 0.6f,
         {0, 0, 1, 0}},
        {"half node: middle row kept", 100, 100, 0, true, false, 0xFFFFFF, 0.5f, 0.5f, {0, 0, 1, 1}},
        {"half node: upper half kept", 100, 100, 0, true, false, 0xFFFFFF, 0.5f, 0.25f,
         {0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        CSynthLightData data = Bulb();
        data.m_fPeakLuminosity = c.peak;
        data.m_fOpacity = c.opacity;
        data.m_fFalloffPlateauSize = c.plateau;
        data.m_bRenderHalfNode = c.half;
        data.m_bDarkLight = c.dark;
        data.m_nGelColour = c.gel;
        // Makes the alpha proportional to the distance: v = 0.25 is half way out and must give
        // 0.5.
        data.m_FalloffGradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        CNodeSynthLight node(data, "Bulb");
        CShaderHarness harness(node);
        const Imath::Color4f hsva = harness.At(c.u, c.v);
        // Transparent pixels count as set too, so this holds for the rows with alpha 0 as well.
        EXPECT_TRUE(harness.LastPixelSet()) << c.what;
        // The colour type's r, g, b and a carry hue, saturation, value and alpha here.
        EXPECT_NEAR(hsva.r, c.hsva.r, 1e-5) << c.what;
        EXPECT_NEAR(hsva.g, c.hsva.g, 1e-5) << c.what;
        EXPECT_NEAR(hsva.b, c.hsva.b, 1e-5) << c.what;
        EXPECT_NEAR(hsva.a, c.hsva.a, 1e-5) << c.what;
    }
}

TEST(BulbShader, ColourGradientModeSamplesByFalloffPosition)
{
    CSynthLightData data = Bulb();
    data.m_nColourMode = 1;
    // The first colour belongs to the bulb and the second to the rim. In the harness u = 0.75 is x
    // = 0.5, so it samples the middle of the gradient.
    data.m_ColourGradient = CGradient(0xFF0000, 0x0000FF);
    data.m_ColourGradient.SetInterpolationMethod(CGradient::IM_LINEAR);
    CNodeSynthLight node(data, "Bulb");
    CShaderHarness harness(node);
    const Imath::Color4f centre = harness.At(0.5f, 0.5f);
    EXPECT_NEAR(centre.r, 0.0f, 1e-5);
    EXPECT_NEAR(centre.b, 1.0f, 1e-5);
    // Half way out: (0.5, 0, 0.5), magenta at value 0.5.
    const Imath::Color4f half = harness.At(0.75f, 0.5f);
    EXPECT_NEAR(half.r, 5.0f / 6, 1e-5);
    EXPECT_NEAR(half.g, 1.0f, 1e-5);
    EXPECT_NEAR(half.b, 0.5f, 1e-5);
}

TEST(SynthLightData, RoundTripAndMissingKeys)
{
    CSynthLightData written;
    written.m_fBulbExtent = 25.0f;
    written.m_fBulbOffset = -10.0f;
    written.m_fOpacity = 80.0f;
    written.m_bRenderHalfNode = true;
    written.m_bDarkLight = true;
    written.m_bOutsideFalloff = true;
    written.m_nGelColour = 0x123456;
    written.m_fFalloffPlateauSize = 0.25f;
    written.m_fPeakLuminosity = 150.0f;
    written.m_FalloffGradient.AddPeg(0x808080, 0.5f);
    written.m_ColourGradient.SetInterpolationMethod(CGradient::IM_STEP);
    written.m_nColourMode = 1;
    written.m_bApplyLogTransform = true;
    written.m_nInterpolationSpace = 2;
    written.m_nInterpolationType = 1;
    written.m_nPropertyView = 7;
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // the order of the first key.
    EXPECT_EQ(text.rfind("<SynthLightData>\n<BulbExtent>25.00000000</BulbExtent>\n", 0), 0u);

    CSynthLightData read;
    const char* cursor = text.c_str();
    ASSERT_TRUE(read.LoadProjectFromStream(&cursor, 26, ""));
    std::string again;
    read.SaveProjectToStream(again);
    // Saving what was read and comparing the two texts checks all the written keys at once,
    // without one comparison per field.
    EXPECT_EQ(again, text);
    EXPECT_EQ(read.m_FalloffGradient.GetPegCount(), 1);
    EXPECT_EQ(read.m_ColourGradient.GetInterpolationMethod(), CGradient::IM_STEP);

    for (const char* key : {"<BulbExtent>", "<GelColour>", "<endpegcolour>", "<PropertyView>"}) {
        std::string missing = text;
        // Turns the opening tag into one with an x in front, so the key is no longer found. The
        // last match is taken, which matters for gradient keys that occur more than once. A key
        // absent from the text would make replace throw.
        missing.replace(missing.rfind(key), 1, "<x");
        cursor = missing.c_str();
        CSynthLightData broken;
        EXPECT_FALSE(broken.LoadProjectFromStream(&cursor, 26, "")) << key;
    }
    // A gradient that the model refuses fails the record.
    std::string refused = text;
    // The 21 is the length of the text searched for, and the replacement is just as long. The step
    // relies on a gradient saved with mode 4.
    refused.replace(refused.find("<interpolationmode>4<"), 21, "<interpolationmode>7<");
    cursor = refused.c_str();
    CSynthLightData broken;
    EXPECT_FALSE(broken.LoadProjectFromStream(&cursor, 26, ""));
}

} // namespace
