/*
 * Tests flat and gradient lights on two paths: the colour of a pixel and the project text. For
 * shading, a node is built on a settings object, CShaderHarness runs it at a (u, v) point, and the
 * result is compared as hue, saturation, value and alpha. A gradient light first turns (u, v) into
 * a position t from 0 to 1 and looks up its gradients there. For storage, saved text is loaded
 * into a second object and saved again, and single elements are edited to see which records are
 * refused.
 */
#include "ShaderHarness.h"

#include "scene/shading/CGradientLightData.h"
#include "scene/shading/CNodeGradientLight.h"
#include "scene/shading/CNodeSolidLight.h"
#include "scene/shading/CSolidLightData.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// About 0.148, the log transform's result for 0.5; 50.5 is the midpoint of 1 and 100.
const float kLog05 = 1.0f - 0.5f * std::log10(50.5f);

// What the property panel does when the user edits a flat light: keeps the derived colours in
// step with the colour, luminosity and opacity.
void ExtractSolidSettings(CSolidLightData& data, unsigned long colour, float luminosity, float opacity)
{
    data.m_nColour = colour;
    data.m_fPeakLuminosity = luminosity;
    data.m_fOpacity = opacity;
    // Luminosity is a percentage that multiplies red, green and blue but not alpha. It isn't
    // capped, so 300 gives components of up to 3, and the HSV value derived below becomes 3 as
    // well.
    const float l = luminosity / 100.0f;
    data.m_ColourRGBA = Imath::Color4f(((colour >> 16) & 0xFF) / 255.0f * l,
                                       ((colour >> 8) & 0xFF) / 255.0f * l,
                                       (colour & 0xFF) / 255.0f * l, opacity / 100.0f);
    const Imath::Color4<double> hsva = Imath::rgb2hsv_d(Imath::Color4<double>(
        data.m_ColourRGBA.r, data.m_ColourRGBA.g, data.m_ColourRGBA.b, data.m_ColourRGBA.a));
    data.m_ColourHSVA = Imath::Color4f(float(hsva.r), float(hsva.g), float(hsva.b), float(hsva.a));
}

void ExpectHSVA(const Imath::Color4f& actual, const Imath::Color4f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4) << what;
}

TEST(FlatShader, RecordColourAtEveryPixel)
{
    struct Case { const char* what; unsigned long colour; float luminosity, opacity; Imath::Color4f hsva; };
    const Case cases[] = {
        {"defaults", 0xFFFFFFFF, 100, 100, {0, 0, 1, 1}},
        {"orange, half luminosity, quarter opacity", 0xFF8000, 50, 25, {128.0f / 255 / 6, 1, 0.5f, 0.25f}},
        {"bright green", 0x00FF00, 300, 100, {1.0f / 3, 1, 3, 1}},
    };
    for (const Case& c : cases) {
        CSolidLightData data;
        // The first case leaves the data as constructed, so it checks that the derived colours
        // start out as opaque white without an edit.
        if (c.colour != 0xFFFFFFFF)
            ExtractSolidSettings(data, c.colour, c.luminosity, c.opacity);
        CNodeSolidLight node(data, "Flat");
        CShaderHarness harness(node);
        for (float u : {0.0f, 0.3f, 1.0f}) {
            ExpectHSVA(harness.At(u, 1.0f - u), c.hsva, c.what);
            EXPECT_TRUE(harness.LastPixelSet());
        }
    }
}

TEST(SolidLightData, RoundTripAndMissingKeys)
{
    CSolidLightData written;
    ExtractSolidSettings(written, 0x336699, 75, 40);
    written.m_nPropertyView = 5;
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    // 0x336699 is 3368601 in decimal: 51 * 65536 + 102 * 256 + 153.
    EXPECT_NE(text.find("<Colour>3368601</Colour>\n<Color4f><ix0>"), std::string::npos);
    CSolidLightData read;
    const char* cursor = text.c_str();
    ASSERT_TRUE(read.LoadProjectFromStream(&cursor, 26, ""));
    std::string again;
    read.SaveProjectToStream(again);
    EXPECT_EQ(again, text);

    for (const char* key : {"<Opacity>", "<Colour>", "<ix3>", "<PropertyView>"}) {
        std::string missing = text;
        // Renaming the opening tag hides the element from the loader. rfind takes the last match,
        // so of several ix3 elements the final one is hit.
        missing.replace(missing.rfind(key), 1, "<x");
        cursor = missing.c_str();
        CSolidLightData broken;
        EXPECT_FALSE(broken.LoadProjectFromStream(&cursor, 26, "")) << key;
    }
}

TEST(GradientShader, Positions)
{
    struct Case {
        const char* what; eGradientTypes type; Imath::V2f centre, direction; float length, u, v, t;
    };
    // Linear: t is the dot product of the offset from the centre with the direction, times the
    // length, clamped to 0..1. In the diagonal case (0.1, 0.1) with (0.6, 0.8) gives 0.14, times 2
    // is 0.28. Radial: t is distance times length, so 0.25 * 2 = 0.5. In the tiny case the square
    // of 1e-25 underflows to zero in a float, yet the true product is about 1.4e5 and has to clamp
    // to 1.
    const Case cases[] = {
        {"default: t is V", GT_LINEAR, {0, 0}, {0, 1}, 1, 0.8f, 0.3f, 0.3f},
        {"across", GT_LINEAR, {0, 0}, {1, 0}, 1, 0.8f, 0.3f, 0.8f},
        {"diagonal", GT_LINEAR, {0.5f, 0.5f}, {0.6f, 0.8f}, 2, 0.6f, 0.6f, 0.28f},
        {"pointing away", GT_LINEAR, {0.5f, 0.5f}, {0, 1}, 1, 0.5f, 0.2f, 0.0f},
        {"beyond the end", GT_LINEAR, {0, 0}, {0, 1}, 3, 0.5f, 0.5f, 1.0f},
        {"radial centre", GT_RADIAL, {0.5f, 0.5f}, {0, 1}, 2, 0.5f, 0.5f, 0.0f},
        {"radial quarter", GT_RADIAL, {0.5f, 0.5f}, {0, 1}, 2, 0.5f, 0.75f, 0.5f},
        {"radial at 0.5", GT_RADIAL, {0.5f, 0.5f}, {0, 1}, 2, 0.8f, 0.9f, 1.0f},
        {"radial beyond", GT_RADIAL, {0.5f, 0.5f}, {0, 1}, 2, 1.0f, 1.0f, 1.0f},
        {"radial tiny", GT_RADIAL, {0, 0}, {0, 1}, 1e30f, 1e-25f, 1e-25f, 1.0f},
        {"unknown type", eGradientTypes(5), {0.5f, 0.5f}, {0, 1}, 1, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        CGradientLightData data;
        data.m_eGradientType = c.type;
        data.m_vCenterPoint = c.centre;
        data.m_vGrad = c.direction;
        data.m_fGradLength = c.length;
        EXPECT_NEAR(data.GetGradientPosition(c.u, c.v), c.t, 1e-5) << c.what;
    }
}

TEST(GradientShader, PixelChannelsByComponents)
{
    // The peak of 200 counts only when the components are combined: there the value is 2 * 0.5 =
    // 1, while the luminosity ramp alone gives 0.25 at v = 0.25. Alpha alone is shown as grey, in
    // the value as well as in alpha. Half way from red to blue the hue is (1 + 2/3) / 2 = 5/6,
    // magenta.
    struct Case {
        const char* what; eGradientComponents components; bool logLuminosity, logAlpha;
        float v; Imath::Color4f hsva;
    };
    // Colour: red to blue (hue clockwise); luminosity and alpha: black to white, linear.
    const Case cases[] = {
        {"colour at the start", GC_COLOUR, false, false, 0.0f, {0, 1, 1, 1}},
        {"colour half way", GC_COLOUR, false, false, 0.5f, {5.0f / 6, 1, 1, 1}},
        {"luminosity ramp", GC_LUMINOSITY, false, false, 0.25f, {0, 0, 0.25f, 1}},
        {"luminosity through log", GC_LUMINOSITY, true, false, 0.5f, {0, 0, kLog05, 1}},
        {"alpha", GC_ALPHA, false, false, 0.5f, {0, 0, 0.5f, 0.5f}},
        {"alpha through log", GC_ALPHA, false, true, 0.5f, {0, 0, kLog05, kLog05}},
        {"combined", GC_ALL, false, false, 0.5f, {5.0f / 6, 1, 2 * 0.5f, 0.5f}},
        {"combined through both logs", GC_ALL, true, true, 0.5f, {5.0f / 6, 1, kLog05 * 2, kLog05}},
    };
    for (const Case& c : cases) {
        CGradientLightData data;
        data.m_fPeakLuminosity = 200.0f;
        data.m_eGradientComponents = c.components;
        data.m_bApplyLuminosityLogTransform = c.logLuminosity;
        data.m_bApplyAlphaLogTransform = c.logAlpha;
        data.m_ColourGradient = CGradient(0xFF0000, 0x0000FF);
        data.m_ColourGradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        data.m_ColourGradient.SetInterpolationColourSpace(CGradient::ICS_HUE_ANTICLOCKWISE);
        for (CGradient* g : {&data.m_LuminosityGradient, &data.m_AlphaGradient}) {
            *g = CGradient();
            // A new CGradient interpolates by cosine, which gives 0.146 at 0.25 instead of the
            // 0.25 the table expects.
            g->SetInterpolationMethod(CGradient::IM_LINEAR);
        }
        CNodeGradientLight node(data, "Gradient");
        CShaderHarness harness(node);
        ExpectHSVA(harness.At(0.3f, c.v), c.hsva, c.what);
        EXPECT_TRUE(harness.LastPixelSet()) << c.what;
    }
}

TEST(GradientShader, DefaultsGiveWhiteOrAVRamp)
{
    CGradientLightData data;
    CNodeGradientLight node(data, "Gradient");
    CShaderHarness harness(node);
    for (float v : {0.0f, 0.4f, 1.0f})
        ExpectHSVA(harness.At(0.7f, v), Imath::Color4f(0, 0, 1, 1), "default");
    // The node was built before this change, so the ramp below appears only if shading reads this
    // same data object and not a copy taken at construction.
    data.m_eGradientComponents = GC_LUMINOSITY;
    for (float v : {0.0f, 0.25f, 0.5f, 1.0f})
        ExpectHSVA(harness.At(0.7f, v),
                   Imath::Color4f(0, 0, float((1 - std::cos(M_PI * v)) / 2), 1), "luminosity");
}

TEST(GradientLightData, RoundTripAndRefusals)
{
    CGradientLightData written;
    written.m_fPeakLuminosity = 80.0f;
    written.m_ColourGradient.AddPeg(0xFF0000, 0.5f);
    // Each gradient gets a different change, so loading the three in another order than they were
    // saved would alter the second text.
    written.m_LuminosityGradient.SetQuantization(8);
    written.m_AlphaGradient.SetInterpolationMethod(CGradient::BezierGrayscale);
    written.m_bApplyLuminosityLogTransform = true;
    written.m_bApplyAlphaLogTransform = true;
    written.m_fRotation = 0.5f;
    written.m_vCenterPoint = Imath::V2f(0.25f, 0.75f);
    // The unit vector for the rotation above; the two are separate fields, so whoever sets one has
    // to set the other.
    written.m_vGrad = Imath::V2f(std::sin(0.5f), std::cos(0.5f));
    written.m_fGradLength = 2.0f;
    written.m_eGradientType = GT_RADIAL;
    written.m_eGradientComponents = GC_ALL;
    written.m_nInterpolationSpace = 1;
    written.m_nInterpolationType = 4;
    written.m_nPropertyView = 9;
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    EXPECT_EQ(text.rfind("<GradientLightData>\n<PeakLuminosity>80.00000000</PeakLuminosity>\n"
                         "<backgroundcolour>", 0), 0u);
    CGradientLightData read;
    const char* cursor = text.c_str();
    ASSERT_TRUE(read.LoadProjectFromStream(&cursor, 26, ""));
    std::string again;
    read.SaveProjectToStream(again);
    EXPECT_EQ(again, text);
    EXPECT_EQ(read.m_ColourGradient.GetPegCount(), 1);
    EXPECT_EQ(read.m_AlphaGradient.GetInterpolationMethod(), CGradient::BezierGrayscale);

    struct Edit { const char* what; const char* from; const char* to; bool loads; };
    // A type of 7 loads, and the positions test shows t = 1 for an unknown type. Components
    // outside 0..3 are refused.
    const Edit edits[] = {
        {"unknown type loads", "<GradientType>1<", "<GradientType>7<", true},
        {"components 4", "<GradientComponents>3<", "<GradientComponents>4<", false},
        {"negative components", "<GradientComponents>3<", "<GradientComponents>-1<", false},
        {"gradient with 40 pegs", "<pegcount>1<", "<pegcount>40<", false},
        {"missing length", "<GradLength>", "<x", false},
        {"missing property view", "<PropertyView>", "<x", false},
    };
    for (const Edit& e : edits) {
        std::string edited = text;
        // If the pattern were absent, find would return npos and replace would throw, so a case
        // can't pass without its edit. The peg count of 1 belongs to the colour gradient, the only
        // one given a peg.
        edited.replace(edited.find(e.from), std::string(e.from).size(), e.to);
        cursor = edited.c_str();
        CGradientLightData data;
        EXPECT_EQ(data.LoadProjectFromStream(&cursor, 26, ""), e.loads) << e.what;
        EXPECT_LE(data.m_eGradientComponents, GC_ALL) << e.what;
    }
}

} // namespace
