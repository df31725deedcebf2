// The canvas dock page: its parts, the tool strip, the reset-zoom button, the order of its
// overlay flags and the pixel probe's texts and swatch.
#include "CanvasTestSupport.h"

#include "kit/CButtonsResetCanvasZoom.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimColourSquare.h"
#include "kit/CZarimDockingWidget.h"
#include "render/CColorIoControl.h"
#include "render/CDisplayConversion.h"
#include "views/CCanvasView.h"

#include <OpenColorIO/OpenColorIO.h>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One fake stands behind every controller interface the view takes, so all requests end up in a
// single log in the order they were made. SetUp starts the page on the dock and then empties that
// log, so each test sees only what its own steps caused.
class CanvasViewTest : public ::testing::Test
{
protected:
    CanvasViewTest()
        : m_Project(m_Fake, m_Fake)
        , m_Dock(nullptr)
        , m_View(m_Project, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake)
    {
    }

    void SetUp() override
    {
        // The last argument is the canvas height; the width follows as twice that, so 50 gives a
        // 100 x 50 map. A fatal failure here keeps the test body from running on a page that was
        // not built.
        ASSERT_TRUE(m_View.Startup(m_Dock, nullptr, 50));
        // Drops whatever startup logged, because the tests compare the whole list of calls and not
        // just its end.
        m_Fake.ClearLog();
    }

    // Dereferences without a check, so it may be used only after a successful Startup.
    CHdrCanvas& Canvas() { return *m_View.GetCanvas(); }

    // The sprite strip that takes the reset button's clicks.
    QWidget* ResetButtonFace()
    {
        return m_View.GetResetZoomButton()->findChild<CSingleToggleButtonStrip*>();
    }

    // The project owns the light; the returned pointer is for use while the project still holds
    // the node. The id 7 is the number that appears at the end of a slice request in the log.
    CLNSuperLight* AddLight()
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, m_Fake, m_Fake);
        light->m_nNodeId = 7;
        m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        return light;
    }

    // The order of these members matters: the view is built from the project and the fake, so they
    // come first. On destruction the view goes first, while everything it was given still exists.
    CFakeController m_Fake;
    RUZOrAvaruziVazoridu m_Project;
    CZarimDockingWidget m_Dock;
    CCanvasView m_View;
};

// The page started under the shipped colour configuration, with no stored view.
class CanvasViewShippedConfigTest : public CanvasViewTest
{
protected:
    // The old configuration is saved in the initialiser, before the body replaces it. The
    // constructor runs ahead of SetUp, so Startup already finds the shipped configuration.
    CanvasViewShippedConfigTest()
        : m_pPrevious(OCIO_NAMESPACE::GetCurrentConfig())
    {
        OCIO_NAMESPACE::SetCurrentConfig(
            OCIO_NAMESPACE::Config::CreateFromFile(RENDERVIEW_TEST_OCIO_CONFIG));
    }
    // The current configuration is global to the process, so later tests would run under the
    // shipped one if it were not put back.
    ~CanvasViewShippedConfigTest() override { OCIO_NAMESPACE::SetCurrentConfig(m_pPrevious); }

    OCIO_NAMESPACE::ConstConfigRcPtr m_pPrevious;
};

} // namespace

TEST_F(CanvasViewTest, StartupBuildsThePageOnTheDock)
{
    ASSERT_NE(m_View.GetCanvas(), nullptr);
    EXPECT_EQ(m_View.GetCanvas()->parentWidget(), &m_Dock);
    EXPECT_EQ(m_View.GetToolStrip()->parentWidget(), &m_Dock);
    EXPECT_EQ(m_View.GetCanvasHeight(), 50);
    EXPECT_EQ(m_View.GetCanvasWidth(), 100);
    EXPECT_EQ(m_View.GetCanvasRenderData().GetName(), "Canvas Data");
    EXPECT_EQ(m_View.GetGlowvexRenderData().GetName(), "Glowvex Data");
    EXPECT_EQ(m_View.GetHostRenderData().GetName(), "Host Data");
    // Compares addresses: the settings are the render data object itself, not a copy, so a change
    // through one accessor shows through the other.
    EXPECT_EQ(&m_View.GetGlowvexRenderSettings(), &m_View.GetGlowvexRenderData());
    EXPECT_TRUE(m_View.IsEnabled());
    EXPECT_EQ(m_View.GetSwatch()->size(), QSize(24, 24));
    EXPECT_EQ(m_View.GetRgbaReadout()->width(), 200);
    EXPECT_EQ(m_View.GetToolStrip()->size(), QSize(110, 22));
    EXPECT_EQ(m_View.GetToolStrip()->m_nCurrentItem, 0);
    EXPECT_FALSE(m_View.Startup(m_Dock, nullptr, 50)); // once only
    float across = 0.0f;
    float down = 0.0f;
    m_View.GetAnglesPerPixel(across, down);
    // The map spans 2 pi across and pi down. With the width twice the height both steps are equal:
    // 6.2832 / 100 = 3.1416 / 50 = 0.0628 radians a pixel.
    EXPECT_FLOAT_EQ(across, 6.2831855f / 100.0f);
    EXPECT_FLOAT_EQ(down, 3.1415927f / 50.0f);
}

TEST_F(CanvasViewTest, ForwardersDoNothingBeforeStartup)
{
    // A second view that is never started, since SetUp has already started the fixture's own. It
    // has no canvas, and each forwarder below must cope with that.
    CCanvasView view(m_Project, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake);
    // Starting from 1 shows that the call writes zeros and does not just leave its arguments
    // alone.
    float across = 1.0f;
    float down = 1.0f;
    view.GetAnglesPerPixel(across, down);
    EXPECT_EQ(across, 0.0f);
    EXPECT_EQ(down, 0.0f);
    EXPECT_FALSE(view.IsEnabled());
    EXPECT_EQ(view.GetCanvasWidth(), 0);
    view.UpdateOverlay(false, true, false);
    view.ResetZoom(true);
    view.EnableUpdates(false);
    view.UpdateLiveResolution(100);
    view.OverColour(Imath::Color4<float>(1.0f, 1.0f, 1.0f, 1.0f), 0x10000F);
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{});
}

TEST_F(CanvasViewTest, ToolStripSetsTheCanvasModes)
{
    // The strip already marks item 0, yet the canvas stays in its default mode until a tool is
    // clicked.
    EXPECT_EQ(Canvas().GetCurrentOperationMode(), CHdrCanvas::COMDefault);
    // The index in this array is the tool's position on the strip, so the order must match that of
    // the buttons.
    const CHdrCanvas::eCanvasOperationalMode modes[] = {
        CHdrCanvas::COMMove, CHdrCanvas::COMSelect, CHdrCanvas::COMPan, CHdrCanvas::COMZoom,
        CHdrCanvas::COMRectZoom};
    // Counts down because item 0 is current at the start: this way each click, the last one on
    // item 0 included, changes the selection.
    for (int tool = 4; tool >= 0; --tool) {
        // The strip is 110 pixels wide for five tools, 22 each, so tool 4 is clicked at x = 22 * 4
        // + 11 = 99, the middle of its button.
        QTest::mouseClick(m_View.GetToolStrip(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(22 * tool + 11, 11 + 3));
        EXPECT_EQ(Canvas().GetCurrentOperationMode(), modes[tool]) << tool;
        EXPECT_EQ(m_View.GetToolStrip()->m_nCurrentItem, tool);
    }
    EXPECT_STREQ(g_cCanvasControlToolItems[4].m_pszToolTip, "Set to crop mode");
    // Positions just outside the five tools are ignored: the mode stays at COMMove, where the loop
    // ended.
    m_View.slotCanvasToolChanged(5);
    m_View.slotCanvasToolChanged(-1);
    EXPECT_EQ(Canvas().GetCurrentOperationMode(), CHdrCanvas::COMMove);
}

TEST_F(CanvasViewTest, OverlayFlagsAreCanvasOnlyThenRerenderAll)
{
    CLNSuperLight* light = AddLight();
    m_View.SetCurrentlySelectedNode(light);
    // Selecting the node may log calls of its own, which must not mix with those of UpdateOverlay.
    m_Fake.ClearLog();
    m_View.UpdateOverlay(true, false, false); // the current light on the displayed map only
    // The entry reads job type, flag, node id: one slice for light 7 and no request for the other
    // map.
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"RequestCanvasSliceRender(4,0,7)"});
    m_Fake.ClearLog();
    m_View.UpdateOverlay(false, true, false); // every slice of both maps
    EXPECT_EQ(m_Fake.m_vecCalls,
              (std::vector<std::string>{"RequestCanvasRender(3,0,0)", "RequestCanvasRender(3,1,0)",
                                        "RequestCanvasAreaLightRenders(0)"}));
}

TEST_F(CanvasViewTest, ResetZoomButtonRestoresTheWholeMap)
{
    // Moves the zoom window off the whole map, so that the reset has something to undo. With these
    // arguments the change itself logs no request.
    Canvas().RequestCanvasGeometryChange(50, 0.5f, 0.5f, 0.25f, Canvas().GetCanvasRenderData(),
                                         false);
    // With updates off the click still resets the window at once, but no render request goes out.
    m_View.EnableUpdates(false);
    QTest::mouseClick(ResetButtonFace(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    EXPECT_EQ(Canvas().GetZoomWindow(), CCanvasZoomWindow());
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{});
    m_View.EnableUpdates(true);
    Canvas().RequestCanvasGeometryChange(50, 0.5f, 0.5f, 0.25f, Canvas().GetCanvasRenderData(),
                                         false);
    QTest::mouseClick(ResetButtonFace(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    EXPECT_EQ(Canvas().GetZoomWindow(), CCanvasZoomWindow());
    // The log was empty until updates came back on, so both requests belong to the steps after
    // that.
    EXPECT_EQ(m_Fake.m_vecCalls, (std::vector<std::string>{"RequestCanvasRender(3,0,0)",
                                                           "RequestCanvasRender(3,0,0)"}));
}

TEST_F(CanvasViewTest, PixelProbeShowsRgbaHsvAndTheSwatch)
{
    // One probed colour with the texts and the swatch value, laid out as 0xAARRGGBB, that it must
    // give.
    struct Case
    {
        Imath::Color4<float> colour;
        // Says how the four numbers are to be read: with bit 0x100000 set they are red, green,
        // blue and alpha, without it hue, saturation, value and alpha.
        unsigned flags;
        const char* rgba;
        const char* hsv;
        uint64_t swatch;
    };
    // Swatch bytes are cut off, not rounded, and a colour brighter than 1 is divided by its
    // largest channel. So 2, 1, 0.5 becomes 1, 0.5, 0.25, or FF, 7F, 3F. Colour is also multiplied
    // by alpha: red 0.5 at alpha 0.5 gives 0.25, or 3F. The texts keep the undivided values. For
    // the first hue, (1 - 0.5) / (2 - 0.5) / 6 = 0.056.
    const Case cases[] = {
        {{2.0f, 1.0f, 0.5f, 1.0f}, 0x10000F,
         "<font color='red'>2.000</font> <font color='green'>1.000</font> "
         "<font color='#2554C7'>0.500</font> 1.000",
         "H:0.056 S:0.750 V:2.000", 0xFFFF7F3F},
        // Transparent: a black, fully transparent swatch whatever the colour.
        {{0.8f, 0.2f, 0.4f, 0.0f}, 0x10000F,
         "<font color='red'>0.800</font> <font color='green'>0.200</font> "
         "<font color='#2554C7'>0.400</font> 0.000",
         "H:0.944 S:0.750 V:0.800", 0x00000000},
        // Hue, saturation, value and alpha: pure red at half value, half alpha.
        {{0.0f, 1.0f, 0.5f, 0.5f}, 0x00000F,
         "<font color='red'>0.500</font> <font color='green'>0.000</font> "
         "<font color='#2554C7'>0.000</font> 0.500",
         "H:0.000 S:1.000 V:0.500", 0x7F3F0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hsv);
        m_View.OverColour(c.colour, c.flags);
        EXPECT_EQ(m_View.GetRgbaReadout()->text().toStdString(), c.rgba);
        EXPECT_EQ(m_View.GetHsvReadout()->text().toStdString(), c.hsv);
        EXPECT_EQ(m_View.GetSwatch()->m_nColour, c.swatch);
    }
}

TEST_F(CanvasViewTest, ColourBarDrivesTheCanvasDisplay)
{
    CLNSuperLight* light = AddLight();
    // A job that counts as rendered already, filled with one flat colour for the light. Handing it
    // to RenderComplete puts known pixels on the canvas without a renderer.
    CFinishedCanvasJob job(Canvas(), Canvas().GetCanvasRenderData(),
                           {{light, CFinishedCanvasJob::Flat({0.25f, 0.5f, 0.125f, 1.0f})}}, false,
                           false);
    m_View.slotColourChannelChanged(eCH_HSV);
    Canvas().RenderComplete(job.Get());
    QImage before;
    m_View.GetCanvasPreviewCopy(before);
    // Exposure multiplies the finished picture on its way to the display; no new job is delivered
    // between the two copies.
    m_View.slotExposureChanged(2.0f);
    QImage after;
    m_View.GetCanvasPreviewCopy(after);
    // Bytes are cut off: 0.25 * 255 = 63.75 gives 63, and 0.5 gives 127.
    EXPECT_EQ(before.pixel(10, 10), qRgb(63, 127, 31));
    // Doubled, 0.25, 0.5, 0.125 become 0.5, 1, 0.25, hence 127, 255, 63.
    EXPECT_EQ(after.pixel(10, 10), qRgb(127, 255, 63));
    // The exposure is still 2, so red 0.25 shows as 0.5, or 127, in all three channels.
    m_View.slotColourChannelChanged(eCH_Red); // one channel shows as grey
    m_View.GetCanvasPreviewCopy(after);
    EXPECT_EQ(after.pixel(10, 10), qRgb(127, 127, 127));
}

// No view is chosen after Startup, so the curve found in the pixels can only be the one the page
// set up by itself.
TEST_F(CanvasViewShippedConfigTest, StartsWithTheViewItsBarShows)
{
    std::string display;
    std::string view;
    ASSERT_TRUE(m_View.GetColourBar()->GetCurrentViewSpace(display, view));
    ASSERT_EQ(view + " (" + display + ")", "sRGB (sRGB)");
    CLNSuperLight* light = AddLight();
    CFinishedCanvasJob job(Canvas(), Canvas().GetCanvasRenderData(),
                           {{light, CFinishedCanvasJob::Flat({0.18f, 0.18f, 0.18f, 1.0f})}}, false,
                           false);
    Canvas().RenderComplete(job.Get());
    QImage shown;
    m_View.GetCanvasPreviewCopy(shown);
    // The sRGB curve: 1.055 * 0.18^(1/2.4) - 0.055 = 0.4614, 117.6 of 255 (raw would be 45).
    const double expected = 255.0 * (1.055 * std::pow(0.18, 1.0 / 2.4) - 0.055);
    // A tolerance of one step leaves room for turning 117.6 into a whole byte.
    EXPECT_NEAR(qRed(shown.pixel(10, 10)), expected, 1.0);
    EXPECT_NEAR(qGreen(shown.pixel(10, 10)), expected, 1.0);
}

namespace {

// Limits the value before the cast, since converting a float outside the byte range is undefined.
// Zero, negative values and NaN give 0, and fractions are cut off: 0.5 gives 127. The comparison
// below is exact, so this rounding matters.
uchar Byte(float value)
{
    const float scaled = std::min(value * 255.0f, 255.0f);
    return scaled > 0.0f ? static_cast<uchar>(scaled) : 0;
}

// The start view shows a light's soft edge over the checker as the display pipeline's separate
// steps do (the sRGB view over the whole composite, then the checker, then the bytes), with
// the translucent pixels eight at a time where the processor allows it and four at a time.
TEST_F(CanvasViewShippedConfigTest, TranslucentPixelsShowAsTheDisplayPipelineGivesThem)
{
    CLNSuperLight* light = AddLight();
    CFinishedCanvasJob job(Canvas(), Canvas().GetCanvasRenderData(),
                           {{light, [](int x, int y) {
                                 // Alpha takes the steps 0, 0.1 to 1.0 in a scattered order, 0,
                                 // 0.7, 0.3 along the first row, so one group of pixels mixes
                                 // transparent, translucent and opaque ones. Every ninth column
                                 // has blue 3.0 to cover values above 1.
                                 const float a = static_cast<float>((x * 7 + y * 3) % 11) / 10.0f;
                                 return CCacheColour{0.02f * static_cast<float>(x % 50),
                                                     0.9f - 0.015f * static_cast<float>(y),
                                                     x % 9 == 0 ? 3.0f : 0.4f, a};
                             }}},
                           false, false);
    Canvas().RenderComplete(job.Get());
    CLiveRenderSettings& data = Canvas().GetCanvasRenderData();
    const int width = data.GetWidth();
    const int height = data.GetHeight();
    // Works on a copy of the canvas's own composite, because the steps below change the pixels in
    // place.
    std::vector<CCacheColour> expected(data.GetImage(),
                                       data.GetImage() + static_cast<size_t>(width) * height);
    CColorIoControl::ProcessorPtr processor;
    int mask[4] = {1, 1, 1, 1};
    // The order counts: the channel mask goes into the processor, the view curve is applied next
    // and the checker comes last. The curve is not linear, so mixing in the checker before it
    // would give other values.
    CColorIoControl::SetChannels(eCH_HSVAChecker, mask);
    CColorIoControl::UpdateColourSpaceTransform(processor, "sRGB", "sRGB", nullptr, 1.0f, mask);
    CColorIoControl::PerformTransform(processor, expected.data(), width, height);
    CColorIoControl::ReduceChannelData(expected.data(), width, height, 0, eCH_HSVAChecker);
    for (const bool eightWide : {true, false}) {
        SCOPED_TRACE(eightWide ? "eight wide allowed" : "four wide");
        CDisplayConversion::AllowEightWide(eightWide);
        // Builds the picture again after the switch; otherwise the second round would look at the
        // first round's pixels.
        Canvas().PerformMultiSliceRender(false, true, false);
        QImage shown;
        m_View.GetCanvasPreviewCopy(shown);
        // The loops read pixels by the data's size, so a smaller picture must stop the test here.
        ASSERT_EQ(shown.size(), QSize(width, height));
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const CCacheColour& e = expected[static_cast<size_t>(y) * width + x];
                const QRgb want = qRgb(Byte(e.r), Byte(e.g), Byte(e.b));
                // Counts each mismatch but reports only the first five; the counter moves only
                // when the pixels differ.
                if (shown.pixel(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << shown.pixel(x, y)
                                  << " instead of " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // The switch is static, so its value would carry over into later tests.
    CDisplayConversion::AllowEightWide(true);
}

} // namespace
