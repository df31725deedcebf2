/*
 * Tests the row-band workers that turn rendered slices into a finished picture: blending slices
 * over a canvas, shifting and mirroring columns, reducing a picture to a channel view, and making
 * display bytes. The tests call the workers' static functions directly on small images. A slice
 * set pairs each light and its buffer with a blend mode, while the light itself carries the invert
 * and preserve-alpha flags. Expected values come from hand-worked tables, the local HSV helpers or
 * Imath's double-precision conversions. Bands blend in place, so tests that reuse a destination
 * copy it first.
 */
#include "RenderFakes.h"

#include "render/CCanvasSliceCompChunk.h"
#include "render/CColourConversionChunk.h"
#include "render/CHostConvertionChunk.h"
#include "render/CRowBandRule.h"
#include "render/HsvConversion.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Independent HSV helpers for the expected values (hue, saturation, value in 0..1).
void ToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    // Hue is measured in sixths of the circle from the largest channel: 0 for red, 2 for green, 4
    // for blue, moved by the difference of the other two. For (0.4, 0.2, 0.1) that gives (0.1 /
    // 0.3) / 6 = 1/18, saturation 0.75 and value 0.4.
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    v = mx;
    s = mx > 0.0f ? (mx - mn) / mx : 0.0f;
    if (mx == mn) {
        h = 0.0f;
        return;
    }
    float hue;
    if (mx == r)
        hue = (g - b) / (mx - mn);
    else if (mx == g)
        hue = 2.0f + (b - r) / (mx - mn);
    else
        hue = 4.0f + (r - g) / (mx - mn);
    // Red with more blue than green gives a negative hue, which is wrapped round by one full turn
    // to stay in 0..1.
    hue /= 6.0f;
    h = hue < 0.0f ? hue + 1.0f : hue;
}

CCacheColour FromHsv(float h, float s, float v)
{
    // The hue must not be negative. A hue of exactly 1 gives sector 6, which the remainder brings
    // back to 0, the same red as hue 0. The returned alpha is 0, so callers set their own.
    const float sector = h * 6.0f;
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p, 0};
    case 1: return {q, v, p, 0};
    case 2: return {p, v, t, 0};
    case 3: return {p, q, v, 0};
    case 4: return {t, p, v, 0};
    default: return {v, p, q, 0};
    }
}

// One row of the blend table. The name becomes part of the test's name, and the two flags are
// copied to the light before blending.
struct BlendCase
{
    const char* m_szName;
    eBlendModeTypes m_eMode;
    bool m_bInvert;
    bool m_bPreserveAlpha;
    CCacheColour m_Destination;
    CCacheColour m_Slice;
    CCacheColour m_Expected; // by hand from the blend formulas, then clamped
};

// Destination D = (0.4, 0.2, 0.1, 0.5) throughout; slice S varies.
constexpr CCacheColour kD{0.4f, 0.2f, 0.1f, 0.5f};

std::vector<BlendCase> BlendCases()
{
    // The colour rules behind the numbers, for slice S over D: multiply is D.c x S.c x S.a, over
    // is D.c x (1 - S.a) + S.c x S.a, and amplify is D.c x (1 + S.c x S.a). Thus multiply's red is
    // 0.4 x 0.5 x 0.5 = 0.1, and over's red is 0.3 + 0.25 = 0.55. Colours may end above 1, as
    // divide's 0.4 / 0.25 = 1.6 does; alpha may not.
    std::vector<BlendCase> cases = {
        // D.c + S.c x S.a; alpha added and capped.
        {"Add", eBMT_Add, false, false, kD, {0.5f, 1.0f, 0.0f, 0.8f}, {0.8f, 1.0f, 0.1f, 1.0f}},
        {"AddPreserveAlpha", eBMT_Add, false, true, kD, {0.5f, 1.0f, 0.0f, 0.8f},
         {0.8f, 1.0f, 0.1f, 0.5f}},
        // Inverted add subtracts, clamped at 0 at the end.
        {"Subtract", eBMT_Add, true, false, kD, {0.5f, 0.1f, 0.5f, 0.4f},
         {0.2f, 0.16f, 0.0f, 0.1f}},
        {"Multiply", eBMT_Multiply, false, false, kD, {0.5f, 0.0f, 1.0f, 0.5f},
         {0.1f, 0.0f, 0.05f, 0.25f}},
        // Inverted multiply divides; a zero slice channel gives 0, not infinity.
        {"Divide", eBMT_Multiply, true, false, kD, {0.5f, 0.0f, 1.0f, 0.5f},
         {1.6f, 0.0f, 0.2f, 1.0f}},
        {"DivideByZeroAlpha", eBMT_Multiply, true, false, kD, {0.5f, 0.5f, 0.5f, 0.0f},
         {0.0f, 0.0f, 0.0f, 0.0f}},
        {"Over", eBMT_Over, false, false, kD, {1.0f, 0.0f, 0.0f, 0.25f},
         {0.55f, 0.15f, 0.075f, 0.625f}},
        {"OverPreserveAlpha", eBMT_Over, false, true, kD, {1.0f, 0.0f, 0.0f, 0.25f},
         {0.55f, 0.15f, 0.075f, 0.5f}},
        {"Amplify", eBMT_Amplify, false, false, kD, {1.0f, 0.5f, 0.0f, 0.5f},
         {0.6f, 0.25f, 0.1f, 0.75f}},
        {"AmplifyInverted", eBMT_Amplify, true, false, kD, {1.0f, 0.5f, 0.0f, 0.5f},
         {0.4f / 1.5f, 0.2f / 1.25f, 0.1f, 0.5f / 1.5f}},
        // Low pass: D's value 0.4 is above S's 0.3, so D takes value 0.3 at its hue and
        // saturation: scaled by 0.75.
        {"LowPass", eBMT_LowPass, false, false, kD, {0.3f, 0.3f, 0.3f, 1.0f},
         {0.3f, 0.15f, 0.075f, 0.5f}},
        {"LowPassBelow", eBMT_LowPass, false, false, kD, {0.9f, 0.0f, 0.0f, 1.0f},
         {0.4f, 0.2f, 0.1f, 0.5f}},
        // High pass only raises: value 0.8 gives D scaled by 2.
        {"HighPass", eBMT_LowPass, true, false, kD, {0.0f, 0.8f, 0.0f, 0.0f},
         {0.8f, 0.4f, 0.2f, 0.5f}},
        {"HighPassBelow", eBMT_LowPass, true, false, kD, {0.1f, 0.1f, 0.1f, 1.0f},
         {0.4f, 0.2f, 0.1f, 0.5f}},
    };
    {
        // Colour: T = D x (S x S.a + 1) = (0.4, 0.3, 0.1); hue and saturation of T at value 0.4.
        float h, s, v;
        // Only T's hue and saturation are kept. T's own value is dropped in favour of D's, so this
        // blend tints without brightening, while alpha is still multiplied by S.a + 1.
        ToHsv(0.4f, 0.3f, 0.1f, h, s, v);
        CCacheColour e = FromHsv(h, s, 0.4f);
        e.a = 0.5f * 1.5f;
        cases.push_back({"Colour", eBMT_Colour, false, false, kD, {0.0f, 1.0f, 0.0f, 0.5f}, e});
    }
    {
        // Saturation: f = value of S x S.a + 1 = 1.5; D's saturation 0.75 x 1.5 clamps to 1.
        float h, s, v;
        ToHsv(kD.r, kD.g, kD.b, h, s, v);
        CCacheColour e = FromHsv(h, 1.0f, v);
        e.a = 0.5f;
        cases.push_back(
            {"Saturation", eBMT_Saturation, false, false, kD, {1.0f, 0.0f, 0.0f, 0.5f}, e});
        // Inverting divides the saturation by the same factor: 0.75 / 1.5 = 0.5. Dividing keeps it
        // inside the range here, so this case shows the factor itself, which the clamped case
        // above cannot.
        CCacheColour inverted = FromHsv(h, s / 1.5f, v);
        inverted.a = 0.5f;
        cases.push_back({"Desaturation", eBMT_Saturation, true, false, kD,
                         {1.0f, 0.0f, 0.0f, 0.5f}, inverted});
    }
    {
        // Hue: hue of M = D x (1 - S.a) + S x S.a = (0.1, 0.65, 0.025) at D's saturation and
        // value.
        float hm, sm, vm, h, s, v;
        // M is green enough that its hue, about 0.313, is far from D's 1/18, so keeping the wrong
        // hue would show clearly.
        ToHsv(0.1f, 0.65f, 0.025f, hm, sm, vm);
        ToHsv(kD.r, kD.g, kD.b, h, s, v);
        CCacheColour e = FromHsv(hm, s, v);
        e.a = 0.5f;
        cases.push_back({"Hue", eBMT_Hue, false, false, kD, {0.0f, 0.8f, 0.0f, 0.75f}, e});
    }
    // A mode outside the enumeration's handled values leaves the destination as it is, yet the
    // clamp at the end of the row still applies: red -1 becomes 0 and alpha 2 becomes 1. This case
    // needs its own destination, because kD is already within range and would not show the clamp.
    cases.push_back({"UnknownMode", static_cast<eBlendModeTypes>(9), false, false,
                     {-1.0f, 0.5f, 0.5f, 2.0f}, {1, 1, 1, 1}, {0.0f, 0.5f, 0.5f, 1.0f}});
    return cases;
}

class SliceCompositingTest : public CManagerFixture,
                             public testing::WithParamInterface<BlendCase>
{
};

// One slice over a destination prepared in a slice of its own (an Over of full alpha).
TEST_P(SliceCompositingTest, BlendsByTheModeFormula)
{
    const BlendCase& c = GetParam();
    CLNSuperLight base(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    CLNSuperLight light(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    light.m_bMasterInverseBlend = c.m_bInvert;
    light.m_bMasterPreserveAlphaBlend = c.m_bPreserveAlpha;
    base.SetToLightOn(true);
    light.SetToLightOn(true);
    const int height = 45, width = 90;
    std::vector<CCacheColour> destination(width * height, c.m_Destination);
    std::vector<CCacheColour> slice(width * height, c.m_Slice);
    // The mode comes from the set's entry and not from the light, which supplies only the flags
    // set above.
    CLiveRenderData::SliceSet set = {{{&light, slice.data()}, c.m_eMode}};
    // One entry for each slice of the set, in the same order.
    const std::vector<char> renderable = {1};
    for (int threads : {1, 8}) {
        // The blend overwrites the image, so each thread count starts from a fresh copy. Reusing
        // the first result would apply the slice twice.
        std::vector<CCacheColour> image = destination;
        // The layout splits the 45 rows for the given thread count, and the bands then run one
        // after another here. The result must not depend on how the rows were divided.
        const CRowBandLayout layout = CRowBandRule::ForHeight(height, threads);
        for (int i = 0; i < layout.m_nBandCount; ++i) {
            CCanvasSliceCompChunk band(&set, width, layout.FirstRow(i), layout.EndRow(i),
                                       image.data(), nullptr, &renderable);
            CCanvasSliceCompChunk::ProcessSliceCompChunk(&band);
        }
        // Each pixel has the same input, so the first and the last are enough to show that the
        // bands reach both ends of the image.
        for (const CCacheColour& p : {image.front(), image.back()}) {
            EXPECT_NEAR(p.r, c.m_Expected.r, 1e-5f) << threads;
            EXPECT_NEAR(p.g, c.m_Expected.g, 1e-5f) << threads;
            EXPECT_NEAR(p.b, c.m_Expected.b, 1e-5f) << threads;
            EXPECT_NEAR(p.a, c.m_Expected.a, 1e-5f) << threads;
        }
    }
}

// GoogleTest needs parameter names that are unique and made of letters, digits or underscores, so
// a new case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Modes, SliceCompositingTest, testing::ValuesIn(BlendCases()),
    [](const testing::TestParamInfo<BlendCase>& info) { return info.param.m_szName; });

// The whole canvas: cleared, lights in list order (first at the bottom), lights the project does
// not render left out.
TEST_F(CManagerFixture, CompositingClearsAndStacksTheRenderableSlices)
{
    // The project takes the lights over through the unique_ptr below. The raw pointers serve only
    // to reach them afterwards, and the test must not delete them.
    auto* bottom = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    auto* top = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    auto* off = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    for (CLNSuperLight* light : {bottom, top, off})
        m_Test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
    bottom->SetToLightOn(true);
    top->SetToLightOn(true);
    off->SetToLightOn(false);
    // The height of 30 gives a picture 60 wide, hence the count of 60 x 30 pixels for each slice
    // buffer.
    CLiveRenderData data(30u, false, &m_Test.m_Project);
    const size_t count = 60 * 30;
    // A bright pixel left over from before shows whether the canvas is cleared: without that, the
    // 9 would enter the sum and red could not come out as 0.25.
    data.GetImage()[0] = {9, 9, 9, 1};
    const uint64_t generation = data.GetGeneration();
    ASSERT_TRUE(data.AddNodeSlice(bottom, new CCacheColour[count]{}, eBMT_Add, generation));
    ASSERT_TRUE(data.AddNodeSlice(top, new CCacheColour[count]{}, eBMT_Multiply, generation));
    ASSERT_TRUE(data.AddNodeSlice(off, new CCacheColour[count]{}, eBMT_Add, generation));
    // The slices are filled through the set, whose entries stand in the order in which they were
    // added.
    CLiveRenderData::SliceSet& set = data.AccessSliceSet();
    std::fill_n(set[0].first.second, count, CCacheColour{0.5f, 0.5f, 0.5f, 1.0f});
    std::fill_n(set[1].first.second, count, CCacheColour{0.5f, 1.0f, 0.0f, 1.0f});
    std::fill_n(set[2].first.second, count, CCacheColour{1.0f, 1.0f, 1.0f, 1.0f});
    CCanvasSliceCompChunk::CompositeSlices(data, &m_Test.m_Project);
    const CCacheColour p = data.GetImage()[0];
    // Cleared black plus 0.5 gives 0.5 in each channel, then the multiply gives (0.25, 0.5, 0).
    // Stacked the other way round, the add would come last and leave 0.5 everywhere; the light
    // that is off would add 1 to each channel.
    EXPECT_FLOAT_EQ(p.r, 0.25f);
    EXPECT_FLOAT_EQ(p.g, 0.5f);
    EXPECT_FLOAT_EQ(p.b, 0.0f);
    EXPECT_FLOAT_EQ(p.a, 1.0f);
}

// A band from a row in the middle blends each of its own pixels with the same pixel of every
// slice, its rows past runs and past a multiple of four too, and leaves the rows outside alone.
TEST_F(CManagerFixture, BandBlendsItsOwnPixelsOnly)
{
    CLNSuperLight added(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    CLNSuperLight multiplied(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    // A width of 301 is 4 x 75 + 1, so each row ends with a single pixel past the last group of
    // four.
    const int width = 301, height = 4;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<CCacheColour> image(count), add(count), multiply(count);
    for (size_t i = 0; i < count; ++i) {
        const float x = static_cast<float>(i);
        // Values change from pixel to pixel so that reading a slice at the wrong row or column
        // shows. Red starts at -0.5 and gains 0.001 x i from the add, so it passes 0 at pixel 500,
        // inside the band.
        image[i] = {-0.5f, 0.001f * x, 2.0f, 0.25f};
        add[i] = {0.002f * x, 1.0f, 0.5f, 0.5f};
        multiply[i] = {1.0f, 0.5f, 0.0005f * x, 1.0f};
    }
    const std::vector<CCacheColour> before = image;
    CLiveRenderData::SliceSet set = {{{&added, add.data()}, eBMT_Add},
                                     {{&multiplied, multiply.data()}, eBMT_Multiply}};
    const std::vector<char> renderable = {1, 1};
    // The end row is exclusive: rows 1 and 2 are blended, pixels 301 to 902, while rows 0 and 3
    // must stay as they were.
    CCanvasSliceCompChunk band(&set, width, 1, 3, image.data(), nullptr, &renderable);
    CCanvasSliceCompChunk::ProcessSliceCompChunk(&band);
    for (size_t i = 0; i < count; ++i) {
        const size_t row = i / width;
        if (row != 1 && row != 2) {
            EXPECT_EQ(image[i].r, before[i].r) << i;
            EXPECT_EQ(image[i].g, before[i].g) << i;
            continue;
        }
        const CCacheColour& d = before[i];
        const CCacheColour& a = add[i];
        const CCacheColour& m = multiply[i];
        // Red is clamped only in the result. At pixel 400 it is -0.5 + 0.4 = -0.1 and ends as 0;
        // at pixel 600 it is 0.1. Factors of 1, such as the multiply's alpha, are left out of the
        // red and green formulas.
        EXPECT_FLOAT_EQ(image[i].r, std::max(0.0f, (d.r + a.r * a.a) * m.r)) << i;
        EXPECT_FLOAT_EQ(image[i].g, (d.g + a.g * a.a) * m.g) << i;
        EXPECT_FLOAT_EQ(image[i].b, (d.b + a.b * a.a) * m.b * m.a) << i;
        // The add gives 0.25 + 0.5 = 0.75, and the multiply by an alpha of 1 keeps it.
        EXPECT_FLOAT_EQ(image[i].a, 0.75f) << i;
    }
}

struct HostCase
{
    const char* m_szName;
    bool m_bMirror;
    int m_nShift;
    std::vector<int> m_vColumns; // destination column of each source column 0..4
};

class HostConversionTest : public testing::TestWithParam<HostCase>
{
};

TEST_P(HostConversionTest, ShiftsAndMirrorsColumns)
{
    const HostCase& c = GetParam();
    const int width = 5, rows = 3;
    std::vector<CCacheColour> source(width * rows), destination(width * rows);
    // Each pixel carries its own column and row, so the destination tells where every value came
    // from.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            source[y * width + x] = {static_cast<float>(x), static_cast<float>(y), 0, 1};
    CHostConvertionChunk band(source.data(), destination.data(), rows, width, c.m_bMirror,
                              c.m_nShift);
    CHostConvertionChunk::ProcessConversionChunk(&band);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const CCacheColour& p = destination[y * width + c.m_vColumns[x]];
            EXPECT_EQ(p.r, x);
            EXPECT_EQ(p.g, y);
        }
}

// The shift is applied first and wraps round the width, then the column is mirrored. For a mirror
// with shift 1, source column 0 moves to 1 and then to 4 - 1 = 3; mirroring first would have put
// it at 0. Negative shifts and those beyond the width wrap too: 7 acts as 2.
INSTANTIATE_TEST_SUITE_P(
    Copies, HostConversionTest,
    testing::Values(HostCase{"Plain", false, 0, {0, 1, 2, 3, 4}},
                    HostCase{"Shift2", false, 2, {2, 3, 4, 0, 1}},
                    HostCase{"ShiftNegative", false, -1, {4, 0, 1, 2, 3}},
                    HostCase{"ShiftBeyondWidth", false, 7, {2, 3, 4, 0, 1}},
                    HostCase{"Mirror", true, 0, {4, 3, 2, 1, 0}},
                    HostCase{"MirrorShift1", true, 1, {3, 2, 1, 0, 4}},
                    HostCase{"MirrorShiftNegative", true, -2, {1, 0, 4, 3, 2}},
                    HostCase{"MirrorShiftBeyondWidth", true, 7, {2, 1, 0, 4, 3}}),
    [](const testing::TestParamInfo<HostCase>& info) { return info.param.m_szName; });

TEST(HostConversion, WholeImageRefusesAnotherSize)
{
    // A height of 20 means a width of 40, so column 3 of the first row is mirrored to 40 - 1 - 3 =
    // 36.
    CLiveRenderData source(20u, true, nullptr), same(20u, true, nullptr), other(10u, true, nullptr);
    source.GetImage()[3] = {1, 2, 3, 1};
    EXPECT_TRUE(CHostConvertionChunk::ConvertImage(source, same, true, 0));
    EXPECT_EQ(same.GetImage()[40 - 1 - 3].g, 2.0f);
    EXPECT_FALSE(CHostConvertionChunk::ConvertImage(source, other, false, 0));
}

// A pixel before and after reduction to one view, alpha included.
struct ViewCase
{
    const char* m_szName;
    eChannels m_eView;
    CCacheColour m_In;
    CCacheColour m_Out;
};

class ChannelViewTest : public testing::TestWithParam<ViewCase>
{
};

TEST_P(ChannelViewTest, ReducesToTheView)
{
    const ViewCase& c = GetParam();
    // The picture is 4 wide and 50 high with one colour throughout, so checking its first and last
    // pixels covers both ends of the rows.
    std::vector<CCacheColour> image(4 * 50, c.m_In);
    CColourConversionChunk::ReduceImage(image.data(), 4, 50, 0, c.m_eView);
    for (const CCacheColour& p : {image.front(), image.back()}) {
        EXPECT_NEAR(p.r, c.m_Out.r, 1e-6f);
        EXPECT_NEAR(p.g, c.m_Out.g, 1e-6f);
        EXPECT_NEAR(p.b, c.m_Out.b, 1e-6f);
        EXPECT_NEAR(p.a, c.m_Out.a, 1e-6f);
    }
}

// (0.8, 0.4, 0.2): hue 1/18, saturation 0.75, value 0.8.
constexpr CCacheColour kIn{0.8f, 0.4f, 0.2f, 0.5f};
// The HSV and premultiplied views set alpha to 1, while Red, Alpha and RGB pass through unchanged
// with alpha 0.5. HueSaturation raises the value to 1, scaling 0.8, 0.4, 0.2 by 1.25; black has no
// value to scale and stays black.
INSTANTIATE_TEST_SUITE_P(
    Views, ChannelViewTest,
    testing::Values(ViewCase{"Hue", eCH_Hue, kIn, {1 / 18.0f, 1 / 18.0f, 1 / 18.0f, 1}},
                    ViewCase{"Saturation", eCH_Saturation, kIn, {0.75f, 0.75f, 0.75f, 1}},
                    ViewCase{"Value", eCH_Value, kIn, {0.8f, 0.8f, 0.8f, 1}},
                    ViewCase{"HueSaturation", eCH_HueSaturation, kIn, {1.0f, 0.5f, 0.25f, 1}},
                    ViewCase{"HueSaturationOfBlack", eCH_HueSaturation, {0, 0, 0, 0.5f},
                             {0, 0, 0, 1}},
                    ViewCase{"HSV", eCH_HSV, kIn, {0.8f, 0.4f, 0.2f, 1}},
                    ViewCase{"Premultiplied", eCH_PremultipliedRGBA, kIn, {0.4f, 0.2f, 0.1f, 1}},
                    ViewCase{"Red", eCH_Red, kIn, kIn}, ViewCase{"Alpha", eCH_Alpha, kIn, kIn},
                    ViewCase{"RGB", eCH_RGB, kIn, kIn}),
    [](const testing::TestParamInfo<ViewCase>& info) { return info.param.m_szName; });

TEST(ChannelView, CheckerboardShowsThroughTransparentPixels)
{
    const unsigned width = 40, height = 45;
    std::vector<CCacheColour> image(width * height, CCacheColour{0, 0, 0, 0});
    CColourConversionChunk::ReduceImage(image.data(), width, height, 0, eCH_HSVAChecker);
    // The points fit squares of ten pixels, darker where the square's column and row numbers add
    // up to an even number. Pixel (10, 10) lies in square (1, 1) and gets 0.75; its left neighbour
    // lies in square (0, 1) and gets 1.
    EXPECT_EQ(image[10 * width + 10].r, 0.75f);
    EXPECT_EQ(image[10 * width + 9].r, 1.0f);
    EXPECT_EQ(image[0].g, 0.75f);
    EXPECT_EQ(image[25 * width + 15].b, 1.0f);
    EXPECT_EQ(image[25 * width + 5].a, 1.0f);
    EXPECT_EQ(image[25 * width + 5].r, 0.75f);
    // A band handed over on its own lines up through its row offset.
    std::vector<CCacheColour> band(width * 5, CCacheColour{0, 0, 0, 0});
    // The fourth argument says that this band begins at row 10 of the picture. Counted from row 0,
    // the two values below would be swapped.
    CColourConversionChunk::ReduceImage(band.data(), width, 5, 10, eCH_HSVAChecker);
    EXPECT_EQ(band[10].r, 0.75f);
    EXPECT_EQ(band[9].r, 1.0f);
}

// The display bytes of a preview: channel x alpha x 255, capped, truncated, 0 when not above 0.
TEST_F(CManagerFixture, DisplayBytesArePremultipliedAndCapped)
{
    CScriptedLight* light = AddLight({});
    CRenderJob job(m_Requester, &m_Manager);
    job.m_eJobType = JT_NODE_PREVIEW;
    job.m_pNode = light;
    job.InitialiseSize(2, 1);
    // The first pixel covers the cap, 2 x 0.5 x 255 = 255, the truncation, 0.5 x 0.5 x 255 = 63.75
    // to 63, and a negative channel. The second starts with NaN, which fails a test for being
    // above 0 and so must give 0.
    CCacheColour image[2] = {{2.0f, 0.5f, -1.0f, 0.5f}, {NAN, 0.0f, 1.0f, 1.0f}};
    CCacheColour* pointer = image;
    job.m_ppOutputImage = &pointer;
    // Three bytes for each of the two pixels, as alpha is multiplied in and not stored.
    unsigned char bytes[6] = {};
    job.m_pDisplayImage = bytes;
    job.m_bDisplayImage = true;
    job.m_eDisplayedChannel = eCH_Red;
    job.FinishPreviewRows(0, 1);
    // The job was declared before the byte array and is therefore destroyed after it, so the
    // pointer is dropped while the array still exists.
    job.m_pDisplayImage = nullptr;
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 63);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 255);
}

} // namespace

namespace {

// The inlined conversions give exactly what Imath's own give, rounded to floats.
TEST(HsvConversion, MatchesImath)
{
    // Edge colours chosen by hand: greys without a hue, ties for the largest channel, negative
    // channels, and values near the ends of the float range.
    std::vector<Imath::V3f> colours = {{0, 0, 0},       {1, 1, 1},        {0.5f, 0.5f, 0.5f},
                                       {1, 0, 0},       {0, 1, 0},        {0, 0, 1},
                                       {1, 1, 0},       {0, 1, 1},        {1, 0, 1},
                                       {2.5f, -1, 0.3f}, {-0.5f, -0.2f, -0.1f}, {1e-30f, 0, 0},
                                       {3e38f, 1, 0}};
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same colours on
    // every run. The lowest bits of such a generator repeat quickly, so they are shifted out; the
    // channels fall between -0.5 and 1.5.
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        float c[3];
        for (float& v : c) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<float>((seed >> 8) % 20001) / 10000.0f - 0.5f;
        }
        colours.push_back({c[0], c[1], c[2]});
    }
    for (const Imath::V3f& c : colours) {
        const Imath::V3d expected = Imath::rgb2hsv_d(Imath::V3d(c.x, c.y, c.z));
        const Imath::V3f hsv = RgbToHsv(c.x, c.y, c.z);
        EXPECT_EQ(hsv.x, static_cast<float>(expected.x)) << c;
        EXPECT_EQ(hsv.y, static_cast<float>(expected.y)) << c;
        EXPECT_EQ(hsv.z, static_cast<float>(expected.z)) << c;
        // The way back starts from the already rounded floats on both sides, so rounding in the
        // first conversion cannot show up as a difference in the second.
        const Imath::V3d back = Imath::hsv2rgb_d(Imath::V3d(hsv.x, hsv.y, hsv.z));
        const Imath::V3f rgb = HsvToRgb(hsv.x, hsv.y, hsv.z);
        EXPECT_EQ(rgb.x, static_cast<float>(back.x)) << c;
        EXPECT_EQ(rgb.y, static_cast<float>(back.y)) << c;
        EXPECT_EQ(rgb.z, static_cast<float>(back.z)) << c;
    }
    // Hues at and beyond the ends of the range, where the choice of sector matters; the answer
    // expected is whatever Imath gives for them.
    for (float hue : {0.0f, 1.0f, 0.999999f, 1.5f, -0.25f}) {
        const Imath::V3d back = Imath::hsv2rgb_d(Imath::V3d(hue, 0.5, 0.75));
        const Imath::V3f rgb = HsvToRgb(hue, 0.5f, 0.75f);
        EXPECT_EQ(rgb.x, static_cast<float>(back.x)) << hue;
        EXPECT_EQ(rgb.y, static_cast<float>(back.y)) << hue;
        EXPECT_EQ(rgb.z, static_cast<float>(back.z)) << hue;
    }
}

} // namespace

namespace {

// The HSV blends by Imath's double-precision conversions, the blend's own operands (the mix,
// the factors) in single precision as the compositor defines them.
struct CImathBlend
{
    // Results are kept in double and unclamped, so that a further layer can be added before the
    // clamp.
    Imath::V3d m_Rgb;
    double m_fAlpha;
};

CImathBlend HsvBlendByImathUnclamped(eBlendModeTypes mode, bool invert, bool preserveAlpha,
                                     const CCacheColour& d, const CCacheColour& s)
{
    using Imath::V3d;
    // Cases that take hue or saturation from the destination share this conversion. Colour and
    // alpha start as the destination's, so whatever a mode does not assign passes through exactly,
    // without a trip through HSV.
    const V3d hD = Imath::rgb2hsv_d(V3d(d.r, d.g, d.b));
    V3d rgb(d.r, d.g, d.b);
    double alpha = d.a;
    switch (mode) {
    case eBMT_LowPass: {
        // The comparison is strict, and the slice's alpha plays no part. Normally the value is
        // only lowered, from 0.4 to 0.3 for example; inverted, it is only raised.
        const double value = std::max({s.r, s.g, s.b});
        if (invert ? value > hD.z : hD.z > value)
            rgb = Imath::hsv2rgb_d(V3d(hD.x, hD.y, value));
        break;
    }
    case eBMT_Colour: {
        // With a slice channel of 1 and alpha 0.5 the factor is 1.5. Only the hue and saturation
        // of the scaled colour are used; the value comes from the destination.
        const float k[3] = {s.r * s.a + 1.0f, s.g * s.a + 1.0f, s.b * s.a + 1.0f};
        const V3d t = invert ? V3d(d.r / k[0], d.g / k[1], d.b / k[2])
                             : V3d(d.r * k[0], d.g * k[1], d.b * k[2]);
        const V3d hT = Imath::rgb2hsv_d(t);
        rgb = Imath::hsv2rgb_d(V3d(hT.x, hT.y, std::max({d.r, d.g, d.b})));
        // This is the one mode here that changes alpha: 0.5 under a slice alpha of 0.5 becomes
        // 0.75, or about 0.333 when inverted.
        if (!preserveAlpha)
            alpha = invert ? d.a / (s.a + 1.0f) : d.a * (s.a + 1.0f);
        alpha = std::min(1.0, alpha);
        break;
    }
    case eBMT_Saturation: {
        const float f = std::max({s.r * s.a, s.g * s.a, s.b * s.a}) + 1.0f;
        // The clamp is needed because the factor can push saturation past 1, as 0.75 x 1.5 = 1.125
        // does.
        const double saturation = std::clamp(invert ? hD.y / f : hD.y * f, 0.0, 1.0);
        rgb = Imath::hsv2rgb_d(V3d(hD.x, saturation, hD.z));
        break;
    }
    default: {
        // Used for the hue mode, which ignores the invert flag. Only the mix's hue is taken, so at
        // slice alpha 1 the hue is purely the slice's.
        const float keep = 1.0f - s.a;
        const V3d hM = Imath::rgb2hsv_d(
            V3d(d.r * keep + s.r * s.a, d.g * keep + s.g * s.a, d.b * keep + s.b * s.a));
        rgb = Imath::hsv2rgb_d(V3d(hM.x, hD.y, hD.z));
        break;
    }
    }
    return {rgb, alpha};
}

// Below 0 and past 1 clamped, as the compositor leaves a row.
CCacheColour HsvBlendByImath(eBlendModeTypes mode, bool invert, bool preserveAlpha,
                             const CCacheColour& d, const CCacheColour& s)
{
    const CImathBlend e = HsvBlendByImathUnclamped(mode, invert, preserveAlpha, d, s);
    // Colours are only raised to 0 and may stay above 1; alpha alone is limited at both ends.
    return {static_cast<float>(std::max(0.0, e.m_Rgb.x)),
            static_cast<float>(std::max(0.0, e.m_Rgb.y)),
            static_cast<float>(std::max(0.0, e.m_Rgb.z)),
            static_cast<float>(std::clamp(e.m_fAlpha, 0.0, 1.0))};
}

// The HSV blends run in single precision: every pixel, the row's last ones past a multiple of
// four too, stays within 1e-6 of Imath's double results, relative to the pixel's largest channel.
TEST_F(CManagerFixture, HsvBlendsMatchImathDoublesInSinglePrecision)
{
    CLNSuperLight light(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    // 503 is 4 x 125 + 3, which leaves three pixels past the last group of four.
    const int width = 503;
    std::vector<CCacheColour> destination(width), slice(width);
    unsigned seed = 977;
    auto next = [&seed](float scale) {
        seed = seed * 1103515245u + 12345u;
        return scale * static_cast<float>((seed >> 8) % 100001) / 100000.0f;
    };
    for (int i = 0; i < width; ++i) {
        // A braced list is evaluated from left to right, so the generator's numbers reach the same
        // channels whatever the compiler.
        destination[i] = {next(4.0f), next(4.0f), next(4.0f), next(1.0f)};
        slice[i] = {next(2.0f), next(2.0f), next(2.0f), next(1.0f)};
    }
    // Greys, black, primaries, equal largest channels and a full-alpha slice; negative channels
    // too, as an inverted add below leaves them until the row's end.
    const CCacheColour special[] = {{0, 0, 0, 1},       {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 0.5f},
                                    {0, 1, 0, 0.5f},    {0, 0, 1, 0.5f},       {1, 1, 0, 1},
                                    {0, 2, 2, 0.25f},   {3, 0, 3, 0.75f},      {1e-30f, 0, 0, 1},
                                    {-0.5f, 0.25f, 0, 1}, {0, -1, -2, 0.5f},   {-1, -2, -3, 0.5f},
                                    {2, -1, 2, 0.25f},  {0.25f, 0.25f, -0.5f, 1}};
    // The special colours become destinations at the row's start and slices at its end, where they
    // also meet the three pixels past the last group of four. The slices at the start get full
    // alpha.
    for (size_t i = 0; i < std::size(special); ++i) {
        destination[i] = special[i];
        slice[width - 1 - i] = special[i];
        slice[i] = {0.2f, 0.9f, 0.4f, 1.0f};
    }
    const std::vector<char> renderable = {1};
    for (const eBlendModeTypes mode : {eBMT_LowPass, eBMT_Colour, eBMT_Saturation, eBMT_Hue}) {
        for (const bool invert : {false, true}) {
            for (const bool preserveAlpha : {false, true}) {
                light.m_bMasterInverseBlend = invert;
                light.m_bMasterPreserveAlphaBlend = preserveAlpha;
                CLiveRenderData::SliceSet set = {{{&light, slice.data()}, mode}};
                // The band writes into this copy; the untouched destination is still needed to
                // work out the expected pixels.
                std::vector<CCacheColour> image = destination;
                CCanvasSliceCompChunk band(&set, width, 0, 1, image.data(), nullptr, &renderable);
                CCanvasSliceCompChunk::ProcessSliceCompChunk(&band);
                for (int i = 0; i < width; ++i) {
                    const CCacheColour e = HsvBlendByImath(mode, invert, preserveAlpha,
                                                           destination[i], slice[i]);
                    // The tolerance follows the pixel's largest channel: 4e-6 for a channel of 4.
                    // The floor of 1e-30 leaves almost no room for a black pixel, which must come
                    // out as 0.
                    const float scale = std::max({e.r, e.g, e.b, 1e-30f}) * 1e-6f;
                    const CCacheColour& got = image[i];
                    EXPECT_NEAR(got.r, e.r, scale) << mode << invert << preserveAlpha << " " << i;
                    EXPECT_NEAR(got.g, e.g, scale) << mode << invert << preserveAlpha << " " << i;
                    EXPECT_NEAR(got.b, e.b, scale) << mode << invert << preserveAlpha << " " << i;
                    EXPECT_NEAR(got.a, e.a, 1e-6f) << mode << invert << preserveAlpha << " " << i;
                }
            }
        }
    }
}

// Channels below 0 stay until the row's end, so the layer above sees them: each HSV blend over
// destinations with negative channels (a largest channel of 0 among them), a mix of largest
// channel 0 too, then an add of 4 match Imath's unclamped results plus 4.
TEST_F(CManagerFixture, HsvBlendsPassNegativeChannelsToTheLayerAbove)
{
    CLNSuperLight light(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    CLNSuperLight add(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
    std::vector<CCacheColour> destination = {
        {0, -1, -2, 1}, {-1, -2, -3, 1}, {0.5f, -1, 0.25f, 1}, {0.4f, 0.2f, 0.1f, 1}};
    std::vector<CCacheColour> slice = {
        {0.2f, 0.9f, 0.4f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.3f, 0.1f, 0.6f, 0.75f},
        {0, -0.5f, -0.25f, 1}};
    // At alpha 1 the add raises each channel by exactly 4, which brings negative results into
    // view. A channel of -1 must arrive as 3; if it had been clamped between the layers, it would
    // arrive as 4.
    std::vector<CCacheColour> lift(destination.size(), {4, 4, 4, 1});
    const std::vector<char> renderable = {1, 1};
    for (const eBlendModeTypes mode : {eBMT_LowPass, eBMT_Colour, eBMT_Saturation, eBMT_Hue}) {
        for (const bool invert : {false, true}) {
            light.m_bMasterInverseBlend = invert;
            CLiveRenderData::SliceSet set = {{{&light, slice.data()}, mode},
                                             {{&add, lift.data()}, eBMT_Add}};
            std::vector<CCacheColour> image = destination;
            const int width = static_cast<int>(image.size());
            CCanvasSliceCompChunk band(&set, width, 0, 1, image.data(), nullptr, &renderable);
            CCanvasSliceCompChunk::ProcessSliceCompChunk(&band);
            for (int i = 0; i < width; ++i) {
                const Imath::V3d e =
                    HsvBlendByImathUnclamped(mode, invert, false, destination[i], slice[i]).m_Rgb
                    + Imath::V3d(4.0);
                // The tolerance is taken from the lifted sum, since that is the size of the
                // numbers last rounded.
                const double scale = std::max({e.x, e.y, e.z}) * 1e-6;
                EXPECT_NEAR(image[i].r, std::max(0.0, e.x), scale) << mode << invert << " " << i;
                EXPECT_NEAR(image[i].g, std::max(0.0, e.y), scale) << mode << invert << " " << i;
                EXPECT_NEAR(image[i].b, std::max(0.0, e.z), scale) << mode << invert << " " << i;
                // The add contributes an alpha of 1, so the sum reaches the cap whatever the first
                // blend left, even the inverted colour blend's 1 / 1.5.
                EXPECT_EQ(image[i].a, 1.0f) << mode << invert << " " << i;
            }
        }
    }
}

} // namespace
