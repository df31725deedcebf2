/*
 * Checks the numeric colour matcher: its static conversion between RGB, HSV, XYZ and L*a*b*, and
 * the dialog that shows one colour in boxes for those four forms. The conversion test needs no
 * dialog; the others start a fresh one per test on fake settings and a fake controller. They set
 * boxes or the whole colour, read back the other forms, the range marks and the packed colour, and
 * look in the controller for what was sent. An edit stays inside the dialog until the Apply button
 * sends the colour on.
 */
#include "ColourPickerTestFakes.h"

#include "colour/CColourMatcherNumericDlg.h"
#include "colour/CColourSwatch.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsClose.h"
#include "kit/CFloatingPointEditBox.h"
#include "scene/shading/CieColourSystem.h"

#include <gtest/gtest.h>

#include <Imath/ImathColorAlgo.h>

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <random>

namespace {

// The tolerance is absolute and holds for each component on its own, so 0 asks for exact equality.
void ExpectV3(const Imath::V3f& actual, const Imath::V3f& expected, float tolerance,
              const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class NumericDlgFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = std::make_unique<CColourMatcherNumericDlg>("MW_CPCP_N", nullptr, m_settings,
                                                              m_controller);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a dialog
        // that did not start.
        ASSERT_TRUE(m_dialog->Startup());
    }

    // A user edit of one box: the box reports it as typed values do.
    void Type(int box, float value) { m_dialog->GetBox(box)->setValue(value); }
    // Values are in the units of the box: 0 to 255 for RGB, degrees for hue, percent for
    // saturation and value.
    float Box(int box) { return m_dialog->GetBox(box)->GetValue(); }

    // Declared ahead of m_dialog, so both fakes outlive the dialog that was given them.
    CFakeController m_settings;
    FakeMatcherController m_controller;
    std::unique_ptr<CColourMatcherNumericDlg> m_dialog;
};

} // namespace

TEST(NumericConversions, RoundTripsAgreeWithImathAndThePublishedMatrix)
{
    Imath::V3f rgb, hsv, xyz, lab, back, unused;
    // Rec. 709 red with D65 white: the first column of the published matrix; L* of Y 0.2126.
    CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_RGB, Imath::V3f(1, 0, 0), rgb,
                                      hsv, xyz, lab);
    ExpectV3(xyz, Imath::V3f(0.4124f, 0.2126f, 0.0193f), 5e-4f, "red in XYZ");
    // L* is 116 times the cube root of Y, less 16: the cube root of 0.2126 is about 0.597, which
    // gives about 53.2.
    EXPECT_NEAR(lab.x, 53.24f, 0.02f);
    ExpectV3(hsv, Imath::V3f(0, 1, 1), 0, "red in HSV");

    // The fixed seed repeats the same colours on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    for (int i = 0; i < 50; ++i) {
        const Imath::V3f colour(channel(random), channel(random), channel(random));
        CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_RGB, colour, rgb, hsv, xyz,
                                          lab);
        ExpectV3(hsv, Imath::rgb2hsv(colour), 1e-6f, "HSV as Imath gives it");
        // The way back writes to back and unused, which leaves lab and hsv from the forward call
        // intact as inputs for the next two conversions.
        CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_XYZ, xyz, back, unused,
                                          unused, unused);
        ExpectV3(back, colour, 1e-4f, "RGB to XYZ and back");
        CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_LAB, lab, back, unused,
                                          unused, unused);
        ExpectV3(back, colour, 1e-3f, "RGB to L*a*b* and back");
        CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_HSV, hsv, back, unused,
                                          unused, unused);
        ExpectV3(back, colour, 1e-5f, "RGB to HSV and back");
    }
    // Grey keeps its luminance: half grey has Y 0.5, not 0.25.
    CColourMatcherNumericDlg::Convert(CColourMatcherNumericDlg::CS_RGB, Imath::V3f(0.5f), rgb, hsv,
                                      xyz, lab);
    // RGB is taken as linear, without a gamma curve, and the Y row of the matrix sums to 1, so
    // equal components keep their value.
    EXPECT_NEAR(xyz.y, 0.5f, 1e-5f);
}

TEST_F(NumericDlgFixture, StartsBlackWithTheLayoutOfTheImages)
{
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Numeric Color Input"));
    EXPECT_EQ(m_dialog->GetSwatch()->geometry(), QRect(QPoint(10, 10), QPoint(298, 59)));
    EXPECT_EQ(m_dialog->GetBox(CColourMatcherNumericDlg::BOX_X + 1)->pos(), QPoint(170, 125));
    EXPECT_EQ(m_dialog->GetApplyButton()->y(), m_dialog->GetCloseButton()->y());
    EXPECT_LT(m_dialog->GetApplyButton()->x(), m_dialog->GetCloseButton()->x());
    EXPECT_EQ(m_dialog->minimumSize(), m_dialog->maximumSize()) << "fixed size";
    EXPECT_FALSE(m_dialog->IsRangeWarningShown());
    // Sets are numbered RGB 0, HSV 1, XYZ 2 and L*a*b* 3; index is the component within the set.
    for (int set = 0; set < 4; ++set)
        for (int index = 0; index < 3; ++index)
            EXPECT_FALSE(m_dialog->IsMarkShown(set, index));
    EXPECT_EQ(m_dialog->GetCurrentNodeSolidColour(), 0xFF000000ul);
}

TEST_F(NumericDlgFixture, TypingOneFormUpdatesTheOthersButNotItself)
{
    // Green and blue are still 0 from the black start, so this one edit gives pure red.
    Type(CColourMatcherNumericDlg::BOX_R, 255);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H), 0);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H + 1), 100);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H + 2), 100);
    EXPECT_NEAR(Box(CColourMatcherNumericDlg::BOX_X), 0.412f, 0.0011f);
    EXPECT_NEAR(Box(CColourMatcherNumericDlg::BOX_X + 1), 0.213f, 0.0011f);
    EXPECT_NEAR(Box(CColourMatcherNumericDlg::BOX_X + 2), 0.019f, 0.0011f);
    // The unrounded L* is 53.24; this box holds it as a whole number.
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_L), 53);
    EXPECT_EQ(m_dialog->GetCurrentNodeSolidColour(), 0xFFFF0000ul);
    EXPECT_TRUE(m_controller.m_vecSelected.empty()) << "nothing reaches the picker before Apply";

    // Hue 120 from the HSV boxes: the edited box keeps what was typed.
    Type(CColourMatcherNumericDlg::BOX_H, 120);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H), 120);
    // Saturation and value are still 100 from the red, so turning the hue alone gives pure green.
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_R), 0);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_R + 1), 255);
    EXPECT_EQ(m_dialog->GetCurrentNodeSolidColour(), 0xFF00FF00ul);

    // L* 100, a* 0, b* 0 is white, within rounding, and in range.
    Type(CColourMatcherNumericDlg::BOX_L + 1, 0);
    Type(CColourMatcherNumericDlg::BOX_L + 2, 0);
    Type(CColourMatcherNumericDlg::BOX_L, 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Box(CColourMatcherNumericDlg::BOX_R + i), 255, 1);
    // White lies on the edge of the range, so a rounding error in the conversion must not raise
    // the warning.
    EXPECT_FALSE(m_dialog->IsRangeWarningShown());
    EXPECT_TRUE(m_controller.m_vecSelected.empty());
}

TEST_F(NumericDlgFixture, OutOfGamutValuesAreClampedAndMarked)
{
    Type(CColourMatcherNumericDlg::BOX_X, 5);
    // X 5 alone is linear RGB (16.2, -4.85, 0.28): red and green out, blue in; saturation and
    // value above 1.
    EXPECT_TRUE(m_dialog->IsMarkShown(0, 0));
    EXPECT_TRUE(m_dialog->IsMarkShown(0, 1));
    EXPECT_FALSE(m_dialog->IsMarkShown(0, 2));
    // Saturation is (max - min) / max = (16.2 + 4.85) / 16.2, about 1.3, and value is the max,
    // 16.2.
    EXPECT_TRUE(m_dialog->IsMarkShown(1, 1));
    EXPECT_TRUE(m_dialog->IsMarkShown(1, 2));
    EXPECT_FALSE(m_dialog->IsMarkShown(2, 0));
    EXPECT_FALSE(m_dialog->IsMarkShown(3, 1)) << "a* and b* are never marked";
    EXPECT_TRUE(m_dialog->IsRangeWarningShown());
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_R), 255);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_R + 1), 0);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H + 2), 100);
    EXPECT_GT(m_dialog->GetStoredColour().x, 16.0f) << "the stored colour keeps its value";

    // Apply sends the colour clamped to bytes and rewrites every box.
    QTest::mouseClick(m_dialog->GetApplyButton(), Qt::LeftButton);
    ASSERT_EQ(m_controller.m_vecSelected.size(), 1u);
    const unsigned long sent = m_controller.m_vecSelected[0];
    EXPECT_EQ(sent & 0xFFFF0000ul, 0xFFFF0000ul);
    // Green was -4.85 and goes out as 0. Blue is in range and is left unchecked.
    EXPECT_EQ((sent >> 8) & 0xFF, 0u);

    // Apply has rewritten the XYZ boxes, so all three are typed again. Together they give linear
    // RGB of about (0.60, 0.47, 0.45), which is in range.
    Type(CColourMatcherNumericDlg::BOX_X, 0.5f);
    Type(CColourMatcherNumericDlg::BOX_X + 1, 0.5f);
    Type(CColourMatcherNumericDlg::BOX_X + 2, 0.5f);
    EXPECT_FALSE(m_dialog->IsMarkShown(0, 0));
}

TEST_F(NumericDlgFixture, SetColourPresetsEveryBoxAndReturnPressesNoButton)
{
    m_dialog->SetColour(Imath::V3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_R + 2), 255);
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H), 240);
    EXPECT_TRUE(m_controller.m_vecSelected.empty());

    m_dialog->show();
    CFloatingPointEditBox* box = m_dialog->GetBox(CColourMatcherNumericDlg::BOX_R + 1);
    box->setFocus();
    // Selecting the old content lets the typed digits replace it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, "128");
    QTest::keyClick(box, Qt::Key_Return);
    // Blue 255 and green 128 give 240 - 60 * 128 / 255 = 209.9 degrees, shown as 210.
    EXPECT_FLOAT_EQ(Box(CColourMatcherNumericDlg::BOX_H), 210);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_controller.m_nCloses, 0);
    EXPECT_TRUE(m_controller.m_vecSelected.empty());

    QTest::mouseClick(m_dialog->GetCloseButton(), Qt::LeftButton);
    EXPECT_EQ(m_controller.m_nCloses, 1);
}

TEST_F(NumericDlgFixture, AsAColourSourceItIsReadOnly)
{
    m_dialog->SetColour(Imath::V3f(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(m_dialog->GetCurrentNodeColourMode(), 0);
    // The components times 255 are 51, 102 and 153, or 33, 66 and 99 in hexadecimal.
    EXPECT_EQ(m_dialog->GetCurrentNodeSolidColour(), 0xFF336699ul);
    m_dialog->CurrentNodeSolidColourChange(0xFF000000ul, true);
    EXPECT_EQ(m_dialog->GetCurrentNodeSolidColour(), 0xFF336699ul);
    EXPECT_EQ(m_dialog->GetLastUsedGradientPegColour(), 0ul);
    EXPECT_EQ(&m_dialog->GetCurrentNodeGradient(), &m_dialog->AccessCurrentNodeGradient());
}
