/*
 * Checks the colour swatches and the colour display control by painting them into images and
 * comparing pixels, and by sending real Qt mouse clicks. A settable source supplies the mode,
 * solid colour, gradient and peg colour; tests change its fields directly and grab the widget
 * again, so each grab shows what the source holds at that moment. Picker calls are read back from
 * the fake controller's log and its last opener and source. At the end, the display control and
 * the settable source are both run through the shared colour source contract tests.
 */
#include "ColourSourceContract.h"
#include "FakeController.h"

#include "colour/CColourDisplayCtrl.h"
#include "colour/CColourPickerSwatch.h"
#include "colour/CColourSwatch.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace
{
// A source whose mode, colours and gradient the test sets.
class CTestColourSource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return m_nMode; }
    unsigned long GetCurrentNodeSolidColour() override { return m_ulSolid; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return m_ulPeg; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long colour, bool) override { m_ulSolid = colour; }
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override
    {
        // Interim gradients are ignored and only a final one is kept, whereas the solid colour
        // setter above stores each change.
        if (final)
            m_Gradient = gradient;
    }

    int m_nMode = 0;
    unsigned long m_ulSolid = 0;
    unsigned long m_ulPeg = 0;
    CGradient m_Gradient;
};

QImage Grab(QWidget& widget)
{
    // Format_RGB32 reads back with alpha 0xFF, so pixels can be compared directly with qRgb
    // values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Black outside the inner rectangle (2-pixel frame), the colour inside.
void ExpectFramed(const QImage& image, QRgb inner)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // In a 20 by 14 image the frame is columns 0, 1, 18 and 19 and rows 0, 1, 12 and 13.
            const bool frame =
                x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            ASSERT_EQ(image.pixel(x, y), frame ? qRgb(0, 0, 0) : inner) << x << "," << y;
        }
}

bool Near(QRgb actual, int r, int g, int b)
{
    // Allows one level of difference per channel, which absorbs rounding in the interpolated ramp.
    return std::abs(qRed(actual) - r) <= 1 && std::abs(qGreen(actual) - g) <= 1 &&
           std::abs(qBlue(actual) - b) <= 1;
}
} // namespace

TEST(ColourSwatchTest, SolidColourInsideATwoPixelBlackFrameWhateverItsAlpha)
{
    CTestColourSource source;
    // The alpha byte is 0, yet the swatch is expected to paint the colour fully opaque.
    source.m_ulSolid = 0x00336699;
    // A QRect built from two points includes both corners, so the width is 24 - 5 + 1 = 20 and the
    // height 20 - 7 + 1 = 14.
    CColourSwatch swatch(nullptr, QRect(QPoint(5, 7), QPoint(24, 20)), source);
    EXPECT_EQ(swatch.pos(), QPoint(5, 7));
    EXPECT_EQ(swatch.size(), QSize(20, 14));
    ExpectFramed(Grab(swatch), qRgb(0x33, 0x66, 0x99));
}

TEST(ColourSwatchTest, GradientIsARampOfOneLinePerRowFromPositionZeroDown)
{
    CTestColourSource source;
    source.m_nMode = 1;
    // White appears nowhere in the ramp, so painting the solid colour by mistake would fail the
    // checks.
    source.m_ulSolid = 0x00FFFFFF;
    source.m_Gradient = CGradient(0xFF0000, 0x0000FF);
    source.m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
    CColourSwatch swatch(nullptr, QRect(0, 0, 12, 40), source);
    const QImage image = Grab(swatch);
    // Rows 2 to 37 are 36 lines for positions 0, 1/36, ..., 35/36 of a red to blue ramp.
    for (int row = 2; row <= 37; ++row) {
        // Row 20 gives p = 0.5 and an expected (127, 0, 127). The last row, 37, gives 35/36 and
        // (7, 0, 247), so the ramp stops one step short of pure blue.
        const double p = (row - 2) / 36.0;
        const QRgb pixel = image.pixel(6, row);
        EXPECT_TRUE(Near(pixel, static_cast<int>(255 * (1 - p)), 0, static_cast<int>(255 * p)))
            << "row " << row << ": " << qRed(pixel) << "," << qGreen(pixel) << ","
            << qBlue(pixel);
        EXPECT_EQ(image.pixel(1, row), qRgb(0, 0, 0));
        // With a width of 12, the right-hand frame is columns 10 and 11.
        EXPECT_EQ(image.pixel(10, row), qRgb(0, 0, 0));
    }
    EXPECT_EQ(image.pixel(6, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(6, 38), qRgb(0, 0, 0));
}

TEST(ColourSwatchTest, UnknownModePaintsOnlyBlack)
{
    CTestColourSource source;
    source.m_nMode = 2;
    // White would show up at once if an unknown mode fell back to the solid colour.
    source.m_ulSolid = 0xFFFFFF;
    CColourSwatch swatch(nullptr, QRect(0, 0, 10, 10), source);
    ExpectFramed(Grab(swatch), qRgb(0, 0, 0));
}

TEST(ColourSwatchTest, LeftClicksOnAnEnabledSwatchAreReported)
{
    CTestColourSource source;
    CColourSwatch swatch(nullptr, QRect(0, 0, 20, 20), source);
    QSignalSpy clicks(&swatch, &CColourSwatch::itemEventRaised);
    QTest::mouseClick(&swatch, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&swatch, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    // The count has to stay at 1 after this, so a click on an inactive swatch raises nothing.
    swatch.SetActive(false);
    QTest::mouseClick(&swatch, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
}

class PickerSwatchFixture : public ::testing::Test
{
protected:
    PickerSwatchFixture()
        : m_Swatch(nullptr, QRect(3, 4, 16, 12), m_Source, m_Fake)
    {
    }

    // The swatch is constructed with references to the fake and the source, so both are declared
    // before it: they are built first and destroyed last.
    CFakeController m_Fake;
    CTestColourSource m_Source;
    CColourPickerSwatch m_Swatch;
};

TEST_F(PickerSwatchFixture, GradientSourceShowsAndOpensWithTheSelectedPegColour)
{
    ASSERT_TRUE(m_Swatch.Startup());
    EXPECT_EQ(m_Swatch.size(), QSize(16, 12));
    m_Source.m_ulSolid = 0xFF0000;
    // The peg differs from the solid colour, so the painted pixels tell which of the two the mode
    // selected.
    m_Source.m_ulPeg = 0x00204080;
    m_Source.m_nMode = 1;
    ExpectFramed(Grab(m_Swatch), qRgb(0x20, 0x40, 0x80));
    m_Source.m_nMode = 0;
    ExpectFramed(Grab(m_Swatch), qRgb(0xFF, 0, 0));

    QTest::mouseClick(&m_Swatch, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    QTest::mouseClick(&m_Swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"ShowColourPicker(obj,obj)"});
    EXPECT_EQ(m_Fake.m_pLastOpener, &m_Swatch);
    EXPECT_EQ(m_Fake.m_pLastSource, &m_Source);
}

TEST_F(PickerSwatchFixture, DialogInstigatorOpensAndUpdatesThePickerInsteadOfTheSwatch)
{
    ASSERT_TRUE(m_Swatch.Startup());
    QObject dialog;
    // From here on the dialog, not the swatch, is named as opener in picker calls, until the
    // instigator is set back to null.
    m_Swatch.SetCurrentDlgInstigator(&dialog);
    m_Swatch.ShowPicker(QColor());
    EXPECT_EQ(m_Fake.m_pLastOpener, &dialog);
    // With false the refresh must leave the picker alone; with true it must send an update that
    // names the opener and passes a null source.
    m_Swatch.RefreshFromSource(false);
    EXPECT_EQ(m_Fake.Count("UpdateColourPicker"), 0);
    m_Swatch.RefreshFromSource(true);
    EXPECT_EQ(m_Fake.m_vecCalls.back(), "UpdateColourPicker(obj,null)");
    EXPECT_EQ(m_Fake.m_pLastOpener, &dialog);
    m_Swatch.SetCurrentDlgInstigator(nullptr);
    m_Swatch.RefreshFromSource(true);
    EXPECT_EQ(m_Fake.m_pLastOpener, &m_Swatch);
}

TEST(ColourDisplayCtrlTest, OffIsABlackBoxCrossedInRedWhateverTheColour)
{
    CColourDisplayCtrl display(nullptr, QRect(0, 0, 30, 20));
    // Starting with a colour does not switch the display on: the green must stay hidden until
    // ShowEnabled(true).
    ASSERT_TRUE(display.Startup(0xFF00FF00));
    QImage image = Grab(display);
    // The cross runs into the corners, so these pixels are red where a framed swatch would be
    // black.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(29, 19), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(29, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 10), qRgb(0, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(image.pixel(x, y) == qRgb(0, 0, 0) || qGreen(image.pixel(x, y)) == 0)
                << x << "," << y;

    display.ShowEnabled(true);
    ExpectFramed(Grab(display), qRgb(0, 255, 0));
    display.UpdateColour(0x00102030);
    ExpectFramed(Grab(display), qRgb(0x10, 0x20, 0x30));
    display.ShowEnabled(false);
    EXPECT_EQ(Grab(display).pixel(15, 2), qRgb(0, 0, 0));
}

namespace
{
// Adapts the display control to the contract tests. Both flags are false because it is declared as
// taking neither solid colour nor gradient changes.
struct CDisplayCtrlHarness
{
    static constexpr bool kAcceptsSolidColour = false;
    static constexpr bool kAcceptsGradient = false;
    CDisplayCtrlHarness()
        : m_Display(nullptr, QRect(0, 0, 10, 10))
    {
        // Done in the constructor, so the control is already started when Source() hands it out.
        m_Display.Startup(0xFF808080);
    }
    ICurrentNodeColourChange& Source() { return m_Display; }
    CColourDisplayCtrl m_Display;
};

// The settable source stores both kinds of change, a gradient only when it is final, and so
// declares both flags true.
struct CTestSourceHarness
{
    static constexpr bool kAcceptsSolidColour = true;
    static constexpr bool kAcceptsGradient = true;
    ICurrentNodeColourChange& Source() { return m_Source; }
    CTestColourSource m_Source;
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(DisplayCtrl, ColourSourceContract, CDisplayCtrlHarness);
INSTANTIATE_TYPED_TEST_SUITE_P(SolidAndRampSource, ColourSourceContract, CTestSourceHarness);
