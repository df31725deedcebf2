/*
 * Drives the image colour-matching view and its hue and saturation usage table with small made-up
 * pictures whose answers can be worked out by hand. A fixture builds a view over a picture, gives
 * it a size, has it analyse and paint, and then sends it mouse events. A fake container records
 * what the view reports, and the tests compare these records, the usage planes and the rendered
 * display image with values from Imath or plain arithmetic. The records add up over a test, so a
 * count checked after a later step includes the earlier ones.
 */
#include "ImageTestSupport.h"

#include "colour/CColourMatcherImageCtrl.h"
#include "colour/IColourMatcherImageContainer.h"

#include <gtest/gtest.h>

#include <Imath/ImathColorAlgo.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Solves (T x 48 / 1000)^2 = 255 for T: 332.68164 x 0.048 is about 15.9687, whose square is about
// 255. At this threshold a channel times the factor gives its display byte.
constexpr float scBaseExposure = 332.68164f;

// Keeps the argument of each callback in order of arrival, so a test can check how many reports
// came as well as what they held. Nothing clears the records; each test starts with a new fixture
// and so with empty ones.
class FakeImageContainer : public IColourMatcherImageContainer
{
public:
    void ColourSelected(const Imath::V3f& hsv) override { m_vecSelected.push_back(hsv); }
    void ValueSelected(const Imath::V3f& hsv) override { m_vecValues.push_back(hsv); }
    void ColourOver(const Imath::V3f& hsv) override { m_vecOver.push_back(hsv); }
    void ColourOverInvalid() override { ++m_nInvalid; }

    std::vector<Imath::V3f> m_vecSelected;
    std::vector<Imath::V3f> m_vecValues;
    std::vector<Imath::V3f> m_vecOver;
    int m_nInvalid = 0;
};

// A tolerance of 0 demands equal components, which the rectangle test uses to compare its two drag
// directions.
void ExpectHsv(const Imath::V3f& actual, const Imath::V3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Reads the summed pixel weight of one bin, not its fraction of the highest. The table must be
// filled first, since operator[] checks no bounds.
float CoverageAt(const CHSVUsage& usage, int column, int row)
{
    return usage.GetCoverage()[static_cast<size_t>(CHSVUsage::Index(column, row))];
}

class ImageCtrlFixture : public ::testing::Test
{
protected:
    // Can be called again within a test to start over with another picture and a new view. A
    // failed ASSERT here leaves only this helper, and the test body goes on.
    void Load(std::unique_ptr<CHdrImageSource> image, float threshold = scBaseExposure)
    {
        // The old view holds a reference to the old picture, so it must go before the assignment
        // below destroys that picture.
        m_view.reset();
        m_image = std::move(image);
        m_view = std::make_unique<CColourMatcherImageCtrl>(nullptr, QRect(), m_container, *m_image);
        ASSERT_TRUE(m_view->Startup());
        // The tests reckon with this size: an 800 x 400 picture, for one, is shown in it at scale
        // 0.5.
        m_view->resize(400, 300);
        ASSERT_TRUE(m_view->Initialise(threshold));
        // Renders the widget offscreen, so its paint code has run before a test sends events or
        // reads the display image, without a window being shown.
        m_view->grab();
    }

    // View points: the event goes one pixel right of and three below the point.
    void Press(int x, int y) { SendMouse(m_view.get(), QEvent::MouseButtonPress, {x + 1, y + 3}); }
    void Drag(int x, int y) { SendDragMove(m_view.get(), {x + 1, y + 3}); }
    void Hover(int x, int y) { SendMouse(m_view.get(), QEvent::MouseMove, {x + 1, y + 3}); }
    void Release(int x, int y)
    {
        SendMouse(m_view.get(), QEvent::MouseButtonRelease, {x + 1, y + 3});
    }

    // Members are destroyed in reverse order: the view goes first, then the picture and the
    // container it refers to. Keep the view last.
    FakeImageContainer m_container;
    std::unique_ptr<CHdrImageSource> m_image;
    std::unique_ptr<CColourMatcherImageCtrl> m_view;
};

} // namespace

// Hue picks the column from the left and saturation the row from the top, so saturation 1 is row 0
// and saturation 0 is row 179. For 0.5 the product 0.5 x 179 = 89.5 is truncated to 89, which
// gives column 89 and row 179 - 89 = 90.
TEST(HSVUsage, BinsLimitEveryCoordinateToTheTable)
{
    struct Case
    {
        float hue, saturation;
        int column, row;
    };
    // The last four cases leave the range 0 to 1: finite and infinite values end at the nearer
    // edge of the table, and NaN lands where 0 would, in column 0 and row 179.
    const Case cases[] = {
        {0.0f, 1.0f, 0, 0},      {1.0f, 0.0f, 179, 179},    {0.5f, 0.5f, 89, 90},
        {-0.3f, 1.7f, 0, 0},     {2.0f, -1.0f, 179, 179},   {NAN, NAN, 0, 179},
        {INFINITY, -INFINITY, 179, 179},
    };
    for (const Case& c : cases) {
        // -1 is no bin, so a coordinate that Bin left unset would fail the checks.
        int column = -1, row = -1;
        CHSVUsage::Bin(c.hue, c.saturation, column, row);
        EXPECT_EQ(column, c.column) << c.hue;
        EXPECT_EQ(row, c.row) << c.saturation;
    }
    // Column -5 is limited to 0 and row 400 to 179, which gives the offset 179 x 180 + 0 = 32220.
    EXPECT_EQ(CHSVUsage::Index(-5, 400), 179 * 180);
    CHSVUsage empty;
    EXPECT_EQ(empty.GetSide(), 0);
    EXPECT_EQ(empty.CoverageFraction(0.5f, 0.5f), 0.0f);
    // A plane needs 180 x 180 = 32400 entries; with 10 the table stays as it was.
    empty.Replace(std::vector<float>(10), std::vector<float>(10), 3.0f);
    EXPECT_EQ(empty.GetSide(), 0) << "planes of the wrong size are refused";
}

TEST_F(ImageCtrlFixture, LatLongRowsAreWeightedByTheirLatitude)
{
    // Each row of an 8 x 4 map has a hue of its own.
    const float hues[4] = {0.0f, 1.0f / 6.0f, 2.0f / 6.0f, 4.0f / 6.0f};
    // A hue for each row puts each row into a bin of its own, so the weight of a row can be read
    // back from that bin.
    Load(MakeImage(8, 4, [&](int, int y) {
        const Imath::V3f rgb = Imath::hsv2rgb(Imath::V3f(hues[y], 1.0f, 1.0f));
        return CCacheColour{rgb.x, rgb.y, rgb.z, 1.0f};
    }));
    const CHSVUsage& usage = m_view->GetHSVUsage();
    ASSERT_EQ(usage.GetSide(), 180);
    for (int y = 0; y < 4; ++y) {
        int column = 0, row = 0;
        CHSVUsage::Bin(hues[y], 1.0f, column, row);
        // The angle runs from -90 degrees at the top row through 0 at row 2. The weights are 0,
        // 0.707, 1 and 0.707, so with 8 pixels to a row the bins hold 0, 5.657, 8 and 5.657.
        const double weight = std::max(0.0, std::cos((y - 2.0) * M_PI / 4.0));
        EXPECT_NEAR(CoverageAt(usage, column, row), 8.0 * weight, 1e-5) << "row " << y;
    }
    EXPECT_NEAR(CoverageAt(usage, 0, 0), 0.0f, 1e-5f) << "the top row weighs 0";
    EXPECT_FLOAT_EQ(usage.GetHighestCoverage(), 8.0f) << "the middle row weighs 1";

    // A 4:3 picture weighs every row 1.
    Load(MakeImage(8, 6, [&](int, int y) {
        const Imath::V3f rgb = Imath::hsv2rgb(Imath::V3f(hues[y % 4], 1.0f, 1.0f));
        return CCacheColour{rgb.x, rgb.y, rgb.z, 1.0f};
    }));
    // Rows 0 and 4 of the six both take hue 0, which makes 2 x 8 = 16 pixels.
    EXPECT_FLOAT_EQ(CoverageAt(m_view->GetHSVUsage(), 0, 0), 16.0f);
    // Hue 4/6 x 179 = 119.3 falls in column 119, and row 3 alone has it, which makes 8 pixels.
    EXPECT_FLOAT_EQ(CoverageAt(m_view->GetHSVUsage(), 119, 0), 8.0f);
}

// Repeats the binning pixel by pixel and compares whole planes for equality. 97 x 71 is not twice
// as wide as high, so each pixel weighs 1 and the sums are whole numbers.
TEST_F(ImageCtrlFixture, UsageMatchesImathOverARandomImage)
{
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> channel(0.0f, 3.0f);
    std::vector<CCacheColour> pixels(97 * 71);
    for (CCacheColour& pixel : pixels)
        pixel = {channel(random), channel(random), channel(random), 1.0f};
    Load(MakeImage(97, 71, [&](int x, int y) { return pixels[static_cast<size_t>(y) * 97 + x]; }));

    std::vector<float> coverage(180 * 180, 0.0f), brightest(180 * 180, 0.0f);
    for (const CCacheColour& pixel : pixels) {
        // Converted in double and narrowed to float before the multiplication. The comparison is
        // exact, so rounding in another order could move a pixel at a bin edge into the next bin.
        const Imath::V3d hsv = Imath::rgb2hsv_d(Imath::V3d(pixel.r, pixel.g, pixel.b));
        const int column = static_cast<int>(static_cast<float>(hsv.x) * 179.0f);
        // Truncates before subtracting: saturation 0.5 gives 179 - 89 = 90, while truncating 179 -
        // 89.5 would give 89.
        const int row = 179 - static_cast<int>(static_cast<float>(hsv.y) * 179.0f);
        coverage[static_cast<size_t>(row * 180 + column)] += 1.0f;
        // Keeps the highest value seen in the bin, not a mean. Channels here reach up to 3, and
        // the value is not cut to 1.
        brightest[static_cast<size_t>(row * 180 + column)] =
            std::max(brightest[static_cast<size_t>(row * 180 + column)], static_cast<float>(hsv.z));
    }
    EXPECT_EQ(m_view->GetHSVUsage().GetCoverage(), coverage);
    EXPECT_EQ(m_view->GetHSVUsage().GetBrightest(), brightest);
}

// The table is built at its full side, but black pixels are counted in no bin. Counted, they would
// all fall on hue 0 and saturation 0 and swamp the colours near grey.
TEST_F(ImageCtrlFixture, BlackImageHasAnEmptyUsageAndNoCoverage)
{
    Load(MakeImage(16, 8, [](int, int) { return CCacheColour{0, 0, 0, 1}; }));
    const CHSVUsage& usage = m_view->GetHSVUsage();
    EXPECT_EQ(usage.GetSide(), 180);
    EXPECT_EQ(usage.GetHighestCoverage(), 0.0f);
    EXPECT_EQ(usage.GetCoverage(), std::vector<float>(180 * 180, 0.0f));
    // The highest coverage is 0 here, and the fraction must come out as 0 rather than as the NaN
    // of 0 / 0.
    EXPECT_EQ(usage.CoverageFraction(0.0f, 0.0f), 0.0f);
}

TEST_F(ImageCtrlFixture, AnEmptyImageKeepsTheOldUsageAndHoversInvalid)
{
    Load(MakeImage(8, 6, [](int, int) { return CCacheColour{1, 0, 0, 1}; }));
    // Empties the picture in place, so the view's reference to it stays valid.
    m_image->UpdateData(nullptr, 0, 0);
    EXPECT_TRUE(m_view->Initialise(scBaseExposure));
    EXPECT_EQ(m_view->GetHSVUsage().GetSide(), 180);
    // The 8 x 6 = 48 red pixels of the first analysis still stand in their one bin.
    EXPECT_EQ(m_view->GetHSVUsage().GetHighestCoverage(), 48.0f);
    Hover(2, 2);
    EXPECT_EQ(m_container.m_nInvalid, 1);
    EXPECT_TRUE(m_container.m_vecOver.empty());
}

// The normalised modes divide by the largest channel first: that channel is always 255, also
// where 255 / largest x largest falls short of 255 in floats (0.3, 0.6, 0.7).
TEST_F(ImageCtrlFixture, NormalisedModesShowTheLargestChannelAt255)
{
    const CCacheColour colours[4] = {{0.3f, 0.3f, 0.3f, 1}, {0, 0.6f, 0.3f, 1}, {0.7f, 0.35f, 0, 1},
                                     {0, 0, 0.7f, 1}};
    // The smaller channels are truncated: 0.3 / 0.6 x 255 = 127.5 shows as 127.
    const QColor expected[4] = {QColor(255, 255, 255), QColor(0, 255, 127), QColor(255, 127, 0),
                                QColor(0, 0, 255)};
    Load(MakeImage(4, 3, [&](int x, int) { return colours[x]; }));
    for (const auto mode : {CColourMatcherImageCtrl::RM_HS, CColourMatcherImageCtrl::RM_DOMINANCE,
                            CColourMatcherImageCtrl::RM_COVERAGE}) {
        // The thresholds are chosen so that no column is hidden: 996 lets each pixel through in
        // the dominance mode, and at 0 the coverage mode asks for a fraction of 1, which each
        // column reaches because each fills a bin with 3 pixels.
        m_view->UpdateExposure(mode == CColourMatcherImageCtrl::RM_DOMINANCE ? 996.0f : 0.0f);
        m_view->ChangeRenderMode(mode);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(m_view->GetDisplayImage().pixelColor(x, 1), expected[x])
                << "mode " << mode << " column " << x;
    }
}

TEST_F(ImageCtrlFixture, DisplayModesRenderThePixels)
{
    // Columns: bright orange (2, 0.5, 0), half grey, black, dim blue (0, 0, 0.01).
    const CCacheColour colours[4] = {{2, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1},
                                     {0, 0, 0.01f, 1}};
    Load(MakeImage(4, 3, [&](int x, int) { return colours[x]; }));
    // Fetches the display image anew on each call, so it sees the mode and exposure set just
    // before.
    auto pixel = [&](int x) { return m_view->GetDisplayImage().pixelColor(x, 1); };

    // The exposure factor is (T x 48 / 1000)^2, 255 at the base exposure; bytes are capped.
    EXPECT_EQ(pixel(0), QColor(255, 127, 0));
    EXPECT_EQ(pixel(1), QColor(127, 127, 127));
    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_HS);
    // Divided by the largest channel, (2, 0.5, 0) becomes (1, 0.25, 0), and 0.25 x 255 = 63.75 is
    // truncated to 63.
    EXPECT_EQ(pixel(0), QColor(255, 63, 0));
    EXPECT_EQ(pixel(1), QColor(255, 255, 255));
    // Black has no largest channel above 0 to divide by and stays black.
    EXPECT_EQ(pixel(2), QColor(0, 0, 0));
    EXPECT_EQ(pixel(3), QColor(0, 0, 255));
    // Dominance at T 332.68: value x (T / 200)^2 > 1 needs a value above 0.361.
    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_DOMINANCE);
    // The factor (332.68 / 200)^2 is about 2.77: grey 0.5 gives 1.38 and is shown, blue 0.01 gives
    // 0.03 and is hidden.
    EXPECT_EQ(pixel(1), QColor(255, 255, 255));
    EXPECT_EQ(pixel(3), QColor(0, 0, 0));
    m_view->UpdateExposure(996.0f);
    EXPECT_EQ(pixel(3), QColor(0, 0, 255)) << "above 995 every pixel passes";
    // Coverage: every bin has 3 pixels, so every fraction is 1 and T 0 shows them all.
    m_view->UpdateExposure(0.0f);
    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_COVERAGE);
    EXPECT_EQ(pixel(0), QColor(255, 63, 0));
    EXPECT_EQ(pixel(3), QColor(0, 0, 255));
}

TEST_F(ImageCtrlFixture, CoverageThresholdHidesRareColours)
{
    // 30 red pixels, 10 green, 1 blue of a 41 x 1 strip.
    Load(MakeImage(41, 1, [](int x, int) {
        return x < 30 ? CCacheColour{1, 0, 0, 1} : x < 40 ? CCacheColour{0, 1, 0, 1}
                                                         : CCacheColour{0, 0, 1, 1};
    }), 500.0f);
    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_COVERAGE);
    auto shown = [&](int x) {
        return m_view->GetDisplayImage().pixelColor(x, 0) != QColor(0, 0, 0);
    };
    // Fractions 1, 1/3 and 1/30 against 1 - 500/1000 = 0.5.
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(35));
    EXPECT_FALSE(shown(40));
    // The bar falls to 1 - 700/1000 = 0.3: green with 1/3 now passes, blue with 1/30 still does
    // not.
    m_view->UpdateExposure(700.0f);
    EXPECT_TRUE(shown(35));
    EXPECT_FALSE(shown(40));
    m_view->UpdateExposure(1000.0f);
    EXPECT_TRUE(shown(40)) << "T 1000 passes every bin";

    Hover(35, 0);
    ASSERT_EQ(m_container.m_vecOver.size(), 1u);
    ExpectHsv(m_container.m_vecOver[0], Imath::V3f(1.0f / 3.0f, 1.0f, 1.0f));
    // Hides green again, so the point that has just reported a colour now reports an invalid one.
    m_view->UpdateExposure(500.0f);
    Hover(35, 0);
    EXPECT_EQ(m_container.m_nInvalid, 1);
    Press(35, 0);
    EXPECT_TRUE(m_container.m_vecSelected.empty()) << "a hidden colour is not picked";
    Press(5, 0);
    ASSERT_EQ(m_container.m_vecSelected.size(), 1u);
    ExpectHsv(m_container.m_vecSelected[0], Imath::V3f(0, 1, 1));
}

TEST_F(ImageCtrlFixture, HoverAndPointPicksFollowTheDisplayMode)
{
    // Column 0 black, column 1 a dim cyan (0, 0.2, 0.2).
    Load(MakeImage(2, 2, [](int x, int) {
        return x == 0 ? CCacheColour{0, 0, 0, 1} : CCacheColour{0, 0.2f, 0.2f, 1};
    }));
    // In the starting mode a hover reports the pixel's own value, here 0.2, and black is a valid
    // colour. Column 5 lies beyond the picture, which is 2 wide.
    Hover(1, 0);
    Hover(0, 0);
    Hover(5, 0);
    ASSERT_EQ(m_container.m_vecOver.size(), 2u);
    ExpectHsv(m_container.m_vecOver[0], Imath::V3f(0.5f, 1.0f, 0.2f));
    ExpectHsv(m_container.m_vecOver[1], Imath::V3f(0.0f));
    EXPECT_EQ(m_container.m_nInvalid, 1) << "outside the image";

    Press(0, 0);
    Press(1, 1);
    // The event lands at x 0 of the widget, left of the picture's first column, and picks nothing.
    Press(-1, 0);
    ASSERT_EQ(m_container.m_vecSelected.size(), 2u);
    // Black is picked as black, other colours at value 1.
    ExpectHsv(m_container.m_vecSelected[0], Imath::V3f(0.0f));
    ExpectHsv(m_container.m_vecSelected[1], Imath::V3f(0.5f, 1.0f, 1.0f));

    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_HS);
    // This mode shows colours divided by their largest channel, and the hover reports what is
    // shown: value 1 instead of 0.2.
    Hover(1, 0);
    ExpectHsv(m_container.m_vecOver.back(), Imath::V3f(0.5f, 1.0f, 1.0f));
    m_view->ChangeRenderMode(CColourMatcherImageCtrl::RM_DOMINANCE);
    Hover(1, 0);
    EXPECT_EQ(m_container.m_nInvalid, 2) << "0.2 x (332.68 / 200)^2 is below 1";
    Press(1, 0);
    EXPECT_EQ(m_container.m_vecSelected.size(), 2u);
}

TEST_F(ImageCtrlFixture, RectangleAveragesTheSamePixelsInEitherDirection)
{
    // Red grows to the right, green downwards, blue is constant.
    Load(MakeImage(20, 10, [](int x, int y) {
        return CCacheColour{x / 20.0f, y / 10.0f, 0.5f, 1};
    }));
    m_view->ChangeSampleMode(CColourMatcherImageCtrl::SM_RECTANGLE);
    Press(2, 2);
    Drag(8, 6);
    Release(8, 6);
    // The same rectangle from its other corner. The lower column and row are included and the
    // higher ones left out whichever corner came first, so the result must be identical.
    Press(8, 6);
    Drag(2, 2);
    Release(2, 2);
    // Columns 2..7 and rows 2..5: mean red 0.225, green 0.35, blue 0.5.
    const Imath::V3f expected = Imath::rgb2hsv(Imath::V3f(0.225f, 0.35f, 0.5f));
    ASSERT_EQ(m_container.m_vecSelected.size(), 2u);
    ExpectHsv(m_container.m_vecSelected[0], Imath::V3f(expected.x, expected.y, 1.0f));
    ExpectHsv(m_container.m_vecSelected[1], m_container.m_vecSelected[0], 0.0f);

    Press(4, 4);
    Release(4, 4);
    EXPECT_EQ(m_container.m_vecSelected.size(), 2u) << "a release at the press point";
    // Spans three rows but no column, so there is no pixel to take a mean of.
    Press(4, 4);
    Drag(4, 7);
    Release(4, 7);
    EXPECT_EQ(m_container.m_vecSelected.size(), 2u) << "a drag within one column adds nothing";
    // Column 40 is outside the picture, which is 20 wide, so no rectangle starts and the release
    // on the picture has nothing to finish.
    Press(40, 4);
    Release(9, 9);
    EXPECT_EQ(m_container.m_vecSelected.size(), 2u) << "a release after a press off the image";
}

TEST_F(ImageCtrlFixture, LassoAveragesThePixelsInsideIt)
{
    Load(MakeImage(20, 10, [](int x, int y) {
        return CCacheColour{x / 20.0f, y / 10.0f, 0.5f, 1};
    }));
    m_view->ChangeSampleMode(CColourMatcherImageCtrl::SM_LASSO);
    // The press sets the first point and each of the three drags adds one. The edge from (2, 8)
    // back to (2, 2) is not drawn by the mouse.
    Press(2, 2);
    Drag(12, 2);
    Drag(12, 8);
    Drag(2, 8);
    EXPECT_EQ(m_view->GetLassoPointCount(), 4);
    Release(2, 8);
    // Inside by the even-odd rule: columns 2..11 and rows 2..7 (the top edge counts, the bottom
    // and right edges do not). Sums: red 6 x 65 / 20, green 10 x 27 / 10, blue 60 x 0.5; mean
    // (0.325, 0.45, 0.5): saturation 0.175 / 0.5, hue (4 + (0.325 - 0.45) / 0.175) / 6.
    ASSERT_EQ(m_container.m_vecSelected.size(), 1u);
    ExpectHsv(m_container.m_vecSelected[0],
              Imath::V3f((4.0f - 0.125f / 0.175f) / 6.0f, 0.35f, 1.0f));
}

TEST_F(ImageCtrlFixture, LassoKeepsItsFirstPoints)
{
    Load(MakeImage(400, 300, [](int x, int) { return CCacheColour{x / 400.0f, 0.2f, 0.1f, 1}; }));
    m_view->ChangeSampleMode(CColourMatcherImageCtrl::SM_LASSO);
    Press(0, 0);
    // Sends 1999 points after the first, at distinct places inside the picture. The count must
    // stop at the limit, and the release must still deliver a pick.
    for (int i = 1; i < 2000; ++i)
        Drag(i % 200, i / 10);
    EXPECT_EQ(m_view->GetLassoPointCount(), CColourMatcherImageCtrl::scMaxLassoPoints);
    Release(0, 0);
    EXPECT_EQ(m_container.m_vecSelected.size(), 1u);
    Press(10, 10);
    EXPECT_EQ(m_view->GetLassoPointCount(), 1) << "a new press starts a new lasso";
}

TEST(ImageCtrlPolygon, EvenOddRuleCountsAVertexAtTheTestHeightAsBelow)
{
    // The outline repeats its first point at the end, so four corners make five entries.
    const float xs[] = {0, 10, 10, 0, 0};
    const float ys[] = {0, 0, 10, 10, 0};
    EXPECT_TRUE(CColourMatcherImageCtrl::pnpoly(5, xs, ys, 5, 5));
    EXPECT_TRUE(CColourMatcherImageCtrl::pnpoly(5, xs, ys, 0, 0));
    EXPECT_FALSE(CColourMatcherImageCtrl::pnpoly(5, xs, ys, 5, 10));
    EXPECT_FALSE(CColourMatcherImageCtrl::pnpoly(5, xs, ys, 10, 5));
    EXPECT_FALSE(CColourMatcherImageCtrl::pnpoly(5, xs, ys, -1, 5));
    // A triangle whose apex lies at the test height.
    const float tx[] = {0, 5, 10, 0};
    const float ty[] = {10, 5, 10, 10};
    // Two edges meet at the apex, and a point there must see an even number of crossings to be
    // outside.
    EXPECT_FALSE(CColourMatcherImageCtrl::pnpoly(4, tx, ty, 5, 5));
    // At height 8 the triangle spans x 2 to 8, so 5 is inside; at height 6 it spans 4 to 6, so 1
    // is outside.
    EXPECT_TRUE(CColourMatcherImageCtrl::pnpoly(4, tx, ty, 5, 8));
    EXPECT_FALSE(CColourMatcherImageCtrl::pnpoly(4, tx, ty, 1, 6));
}

TEST_F(ImageCtrlFixture, LargeImagesAreFittedIntoTheView)
{
    Load(MakeImage(800, 400, [](int x, int) { return CCacheColour{x < 400 ? 1.0f : 0.0f, 0, 1, 1}; }));
    EXPECT_FLOAT_EQ(m_view->GetViewScale(), 0.5f);
    // View points are divided by the scale: 100 / 0.5 is column 200 in the magenta half, and 300 /
    // 0.5 is column 600 in the blue half.
    Hover(100, 10);
    Hover(300, 10);
    ASSERT_EQ(m_container.m_vecOver.size(), 2u);
    ExpectHsv(m_container.m_vecOver[0], Imath::V3f(5.0f / 6.0f, 1, 1));
    ExpectHsv(m_container.m_vecOver[1], Imath::V3f(4.0f / 6.0f, 1, 1));
    // A narrower view fits the height too: 400 x 100 shows 200 x 100.
    m_view->resize(400, 100);
    m_view->grab();
    EXPECT_FLOAT_EQ(m_view->GetViewScale(), 0.25f);
}

// A picture larger than the view is rendered at the size shown: what the image library's smooth
// scaling makes of the picture rendered at its own size, within one level.
TEST_F(ImageCtrlFixture, AFittedViewShowsThePictureScaledDown)
{
    // Every channel times 255 ends in .5, so each byte is plainly truncated.
    const float reds[4] = {0.1f, 0.3f, 0.5f, 0.9f};
    const float greens[3] = {0.1f, 0.7f, 0.3f};
    // Neighbouring pixels differ, so each shown pixel has to be a real mix of several and a view
    // that merely skipped pixels would fail.
    const auto colour = [&](int x, int y) {
        return CCacheColour{reds[x % 4], greens[y % 3], 0.5f, 1.0f};
    };
    QImage full(800, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 800; ++x) {
            const CCacheColour c = colour(x, y);
            full.setPixel(x, y,
                          qRgb(static_cast<int>(c.r * 255.0f), static_cast<int>(c.g * 255.0f),
                               static_cast<int>(c.b * 255.0f)));
        }
    }
    Load(MakeImage(800, 400, colour));
    // The scales are 0.5, 0.25 and 333 / 800 = 0.41625. The last is no whole reduction, so picture
    // pixels are shared unevenly between shown ones.
    for (const QSize view : {QSize(400, 300), QSize(400, 100), QSize(333, 300)}) {
        m_view->resize(view);
        m_view->grab();
        const float scale = m_view->GetViewScale();
        const QSize fitted(static_cast<int>(800 * scale), static_cast<int>(400 * scale));
        const QImage& shown = m_view->GetDisplayImage();
        // Must stop the test on a mismatch, because the loops below read both images by the same
        // coordinates.
        ASSERT_EQ(shown.size(), fitted) << view.width() << " x " << view.height();
        const QImage expected =
            full.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The largest difference of one channel anywhere, so a bad size fails once and not once
        // for each pixel.
        int worst = 0;
        for (int y = 0; y < fitted.height(); ++y) {
            for (int x = 0; x < fitted.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 1) << view.width() << " x " << view.height();
    }
    // The grab shows the display image as it is.
    EXPECT_EQ(m_view->grab().toImage().copy(QRect(QPoint(0, 0), m_view->GetDisplayImage().size()))
                  .convertToFormat(QImage::Format_RGB32),
              m_view->GetDisplayImage());
}
