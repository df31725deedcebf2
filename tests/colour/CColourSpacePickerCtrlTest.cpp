/*
 * Drives CColourSpacePickerCtrl with synthetic mouse and key events and checks what it displays,
 * what it holds and what it passes to a fake colour source. In the gamut a press starts a drag,
 * moves update a hover colour and the readout, and the release makes the pick, which the source
 * records as a packed colour with a flag. ColourSelected and UpdateColour feed colours in without
 * the mouse, while RefreshFromSource pulls one from the source. The zoom sets the step between
 * neighbours in a grid around a centre colour. Mouse positions are pixels of the control, so the
 * tests depend on its layout.
 */
#include "ColourPickerTestFakes.h"
#include "ImageTestSupport.h"

#include "colour/CColourSpacePickerCtrl.h"
#include "colour/CGamutZoomStrip.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsOK.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <Imath/ImathColorAlgo.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Each channel is scaled by 255 and cut, not rounded, so 0.1 gives 25. The results are compared
// exactly with the recorded changes, so a difference of one level in the control's own conversion
// fails a test.
unsigned long Packed(const Imath::V3f& hsv)
{
    const Imath::V3f rgb = Imath::hsv2rgb(hsv);
    // The clamp keeps a channel outside 0 to 1 from spilling into its neighbour's bits when it is
    // shifted.
    auto byte = [](float c) { return static_cast<unsigned long>(std::clamp(c * 255.0f, 0.0f, 255.0f)); };
    return 0xFF000000ul | byte(rgb.x) << 16 | byte(rgb.y) << 8 | byte(rgb.z);
}

// Compares component by component without wrapping the hue, so 0 and 1 count as different although
// both are red.
void ExpectHsv(const Imath::V3f& actual, const Imath::V3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class GamutCtrlFixture : public ::testing::Test
{
protected:
    // Tests start from mid grey, with hue 0 and saturation 0. grab() runs the paint code without
    // showing a window, so the control has been painted once before the first event.
    void SetUp() override
    {
        FillCachedColours(m_fake);
        m_ctrl = std::make_unique<CColourSpacePickerCtrl>(nullptr, QPoint(0, 0), m_fake,
                                                          CColourSpacePickerCtrl::DB_NONE);
        ASSERT_TRUE(m_ctrl->Startup());
        m_source.m_nSolid = 0xFF808080ul;
        m_ctrl->RefreshFromSource(m_source);
        m_ctrl->grab();
    }

    // Presses take the event position less (1, 3); moves and releases take it as it is.
    void Press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendMouse(m_ctrl.get(), QEvent::MouseButtonPress, {x + 1, y + 3}, Qt::LeftButton, modifiers);
    }
    void Drag(int x, int y) { SendDragMove(m_ctrl.get(), {x, y}); }
    void Hover(int x, int y) { SendMouse(m_ctrl.get(), QEvent::MouseMove, {x, y}); }
    void Release(int x, int y) { SendMouse(m_ctrl.get(), QEvent::MouseButtonRelease, {x, y}); }
    // The colour whose gamut position is (x, y), at the current value.
    Imath::V3f GamutColour(int x, int y)
    {
        // The gamut is 180 pixels square from (10, 10), hue running right and saturation falling
        // from 1 to 0 downwards: (100, 50) gives hue 90 / 180 = 0.5 and saturation 1 - 40 / 180 =
        // 0.778. The value is read at the time of the call, so build the expectation after any
        // change of value.
        return Imath::V3f((x - 10) / 180.0f, 1.0f - (y - 10) / 180.0f, m_ctrl->GetCurrentColour().z);
    }

    CFakeController m_fake;
    FakeColourSource m_source;
    // Declared last and therefore destroyed first, while the controller and source it was given
    // still exist.
    std::unique_ptr<CColourSpacePickerCtrl> m_ctrl;
};

} // namespace

TEST_F(GamutCtrlFixture, StartsAtZoomFourWithTheSourceColour)
{
    EXPECT_EQ(m_ctrl->size(), QSize(430, 300));
    EXPECT_EQ(m_ctrl->GetZoomStrip()->geometry(), QRect(391, 1, 38, 184));
    // Strip items count from 0 in the order x1, x2, x4, x8, x16, so x4 is item 2.
    EXPECT_EQ(m_ctrl->GetZoomStrip()->GetStrip()->m_nCurrentItem, 2);
    EXPECT_FLOAT_EQ(m_ctrl->GetGridStep(), 4.0f / 180.0f);
    EXPECT_TRUE(m_ctrl->GetOkButton()->isHidden());
    EXPECT_TRUE(m_ctrl->GetCloseButton()->isHidden());
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(0, 0, 128 / 255.0f));
    EXPECT_EQ(m_ctrl->ReadoutText(2), QStringLiteral("v: 0.502"));
    EXPECT_TRUE(m_source.m_vecChanges.empty()) << "reading the source changes nothing";
}

TEST_F(GamutCtrlFixture, GamutDragReachesTheSourceOnceAtTheRelease)
{
    Press(10, 10);
    EXPECT_TRUE(m_source.m_vecChanges.empty());
    Drag(100, 50);
    // Live: the readout follows the pointer, the source and the current colour do not.
    EXPECT_TRUE(m_ctrl->IsHoverValid());
    ExpectHsv(m_ctrl->GetHoverColour(), GamutColour(100, 50));
    EXPECT_EQ(m_ctrl->ReadoutText(0), QStringLiteral("h: 0.500"));
    EXPECT_TRUE(m_source.m_vecChanges.empty());
    Drag(150, 70);
    Release(150, 70);
    ASSERT_EQ(m_source.m_vecChanges.size(), 1u);
    // True marks a finished pick; a live UpdateColour is recorded with false.
    EXPECT_TRUE(m_source.m_vecChanges[0].second);
    EXPECT_EQ(m_source.m_vecChanges[0].first, Packed(GamutColour(150, 70)));
    ExpectHsv(m_ctrl->GetCurrentColour(), GamutColour(150, 70));
    ExpectHsv(m_ctrl->GetCentreColour(), GamutColour(150, 70));

    // A press at (11, 13) is the gamut's corner: hue 0, saturation 1.
    Press(10, 10);
    Release(10, 10);
    // The value is compared with itself, so this checks hue and saturation alone.
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(0, 1, m_ctrl->GetCurrentColour().z));
    EXPECT_EQ(m_source.m_vecChanges.size(), 2u);
}

TEST_F(GamutCtrlFixture, DragsKeepToTheAreaTheyStartedIn)
{
    // From the gamut onto the value strip: the colour stays on the gamut's bottom edge.
    Press(100, 100);
    Drag(60, 215);
    EXPECT_FALSE(m_ctrl->IsHoverValid());
    // y 215 is held at 190, where the saturation is 1 - 180 / 180 = 0; the hue still follows x, 50
    // / 180 = 0.278. The hover colour keeps this result even though the pointer has left the gamut
    // and the hover is no longer valid.
    ExpectHsv(m_ctrl->GetHoverColour(), GamutColour(60, 190));
    Release(60, 215);
    // At saturation 0 the colour is a grey, and a packed grey carries no hue. The check on hue
    // 0.278 therefore requires the control to keep its own HSV colour instead of reading it back
    // from the packed one.
    ExpectHsv(m_ctrl->GetCurrentColour(), GamutColour(60, 190));
    const Imath::V3f colour = m_ctrl->GetCurrentColour();

    // From the value strip across the gamut: only the value changes, kept to the strip's ends.
    Press(100, 215);
    Drag(300, 50);
    Release(300, 50);
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(colour.x, colour.y, 1.0f));
    Press(55, 212);
    Release(55, 212);
    // The strip shares the gamut's horizontal span: (55 - 10) / 180 = 0.25.
    EXPECT_NEAR(m_ctrl->GetCurrentColour().z, 0.25f, 1e-6f);
    EXPECT_EQ(m_source.m_vecChanges.size(), 3u);
}

TEST_F(GamutCtrlFixture, ShiftKeepsSaturationAndControlKeepsHue)
{
    Press(40, 40);
    Release(40, 40);
    const Imath::V3f start = m_ctrl->GetCurrentColour();
    Press(40, 40, Qt::ShiftModifier);
    Drag(120, 150);
    Release(120, 150);
    // Hue moves to 110 / 180 = 0.611, while the saturation stays at the 0.833 picked at y 40
    // although the pointer went down to y 150.
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(GamutColour(120, 150).x, start.y, start.z));
    // Shift came in as a modifier of the mouse press, without a key press. Sending the key release
    // ends it before the Control gesture, which must keep the hue and let the saturation change.
    QTest::keyRelease(m_ctrl.get(), Qt::Key_Shift);

    const Imath::V3f middle = m_ctrl->GetCurrentColour();
    Press(120, 40, Qt::ControlModifier);
    Drag(20, 100);
    Release(20, 100);
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(middle.x, GamutColour(20, 100).y, middle.z));
    QTest::keyRelease(m_ctrl.get(), Qt::Key_Control);

    // Shift pressed and then any other key: the flag goes again.
    QTest::keyPress(m_ctrl.get(), Qt::Key_Shift);
    QTest::keyPress(m_ctrl.get(), Qt::Key_A);
    Press(30, 30);
    Release(30, 30);
    ExpectHsv(m_ctrl->GetCurrentColour(), GamutColour(30, 30));
}

TEST_F(GamutCtrlFixture, ZoomSixteenCrossesOutSaturationsBeyondOneStep)
{
    // At x16 a step is 16 / 180 = 0.089, so one row up from 0.95 would be 1.039 and is held at 1.
    // Two and three rows up give 1.128 and 1.217, which are left above 1 and mark cells that
    // cannot be picked.
    m_ctrl->ColourSelected(Imath::V3f(0.5f, 0.95f, 1.0f));
    m_ctrl->slotZoom16();
    m_ctrl->grab();
    EXPECT_EQ(m_ctrl->GetZoomStrip()->GetStrip()->m_nCurrentItem, 4);
    EXPECT_GT(m_ctrl->GetQuantisationValue(0, -3).y, 1.0f);
    EXPECT_GT(m_ctrl->GetQuantisationValue(0, -2).y, 1.0f);
    EXPECT_FLOAT_EQ(m_ctrl->GetQuantisationValue(0, -1).y, 1.0f);
    EXPECT_FLOAT_EQ(m_ctrl->GetQuantisationValue(0, 0).y, 0.95f);
    // A crossed-out cell is filled grey and crossed; a press on it picks nothing.
    const QImage image = m_ctrl->grab().toImage();
    // Cells are 27 pixels apart from (200, 10), and offset (0, 0) sits in column 3, row 3, so this
    // is cell (0, -3). The point 9 across and 5 down shows the fill; the next one, 5 across and 5
    // down, lies on the diagonal of the cross.
    EXPECT_EQ(image.pixelColor(200 + 27 * 3 + 9, 10 + 5), QColor(61, 61, 61));
    EXPECT_EQ(image.pixelColor(200 + 27 * 3 + 5, 10 + 5), QColor(100, 100, 100));
    const size_t changes = m_source.m_vecChanges.size();
    Press(200 + 27 * 3 + 9, 10 + 9);
    Release(200 + 27 * 3 + 9, 10 + 9);
    EXPECT_EQ(m_source.m_vecChanges.size(), changes);
}

TEST_F(GamutCtrlFixture, GridWrapsHueAndTheZoomAreaSplitsAtTheEdge)
{
    m_ctrl->ColourSelected(Imath::V3f(0.99f, 0.5f, 1.0f));
    const QImage image = m_ctrl->grab().toImage();
    // Three steps of 4 / 180 to the right make 1.057, which wraps to 0.057; to the left 0.923
    // needs no wrap.
    EXPECT_NEAR(m_ctrl->GetQuantisationValue(3, 0).x, 0.99f + 3 * 4 / 180.0f - 1.0f, 1e-6f);
    EXPECT_NEAR(m_ctrl->GetQuantisationValue(-3, 0).x, 0.99f - 3 * 4 / 180.0f, 1e-6f);
    // Gamut x 188, zoom square 28: from 174 to 189 on the right, from 10 to 22 on the left.
    EXPECT_EQ(image.pixelColor(174, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(175, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(22, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(21, 100), QColor(Qt::white));
    // Saturation 0.5 puts the centre at y 100, and half of the 28 pixel square above it is the top
    // edge at 86. The square is 7 cells of 4 pixels, one pixel of the gamut for each 1 / 180.
    EXPECT_EQ(image.pixelColor(10, 86), QColor(Qt::black));
}

TEST_F(GamutCtrlFixture, NeighbourClickPicksOnceAndKeepsTheGridCentred)
{
    m_ctrl->ColourSelected(Imath::V3f(0.3f, 0.5f, 0.8f));
    // Drops the change recorded for ColourSelected, so the count below belongs to the click.
    m_source.m_vecChanges.clear();
    m_ctrl->grab();
    const Imath::V3f cell = m_ctrl->GetQuantisationValue(2, -1);
    // Offset (2, -1) is column 3 + 2 and row 3 - 1, a colour two hue steps on and one saturation
    // step up.
    Press(200 + 27 * 5 + 9, 10 + 27 * 2 + 9);
    Release(200 + 27 * 5 + 9, 10 + 27 * 2 + 9);
    ASSERT_EQ(m_source.m_vecChanges.size(), 1u);
    EXPECT_EQ(m_source.m_vecChanges[0], std::make_pair(Packed(cell), true));
    // Unlike a gamut pick, a grid pick leaves the centre alone. Recentring would slide the
    // neighbours under the pointer and turn the chosen cell into (0, 0).
    ExpectHsv(m_ctrl->GetCentreColour(), Imath::V3f(0.3f, 0.5f, 0.8f));
    EXPECT_EQ(m_ctrl->GetSelectedCell(), QPoint(2, -1));
    // The source answering with a refresh of the picker moves neither the grid nor the choice.
    m_ctrl->grab();
    EXPECT_NEAR(m_ctrl->GetQuantisationValue(0, 0).x, 0.3f, 1e-6f);
}

TEST_F(GamutCtrlFixture, GridColourDroppedOnASavedSlotIsStored)
{
    m_ctrl->ColourSelected(Imath::V3f(0.6f, 0.7f, 0.9f));
    m_ctrl->grab();
    m_source.m_vecChanges.clear();
    const Imath::V3f cell = m_ctrl->GetQuantisationValue(-1, 1);
    Press(200 + 27 * 2 + 9, 10 + 27 * 4 + 9);
    // Counted after the press, so the comparison covers just the drag and the drop.
    const size_t picks = m_source.m_vecChanges.size();
    // Slot 13: second row, fourth cell.
    Drag(10 + 27 * 3 + 9, 272 + 9);
    EXPECT_FALSE(m_ctrl->IsHoverValid());
    Release(10 + 27 * 3 + 9, 272 + 9);
    ExpectHsv(m_fake.m_aCachedColours[13], cell);
    EXPECT_EQ(m_fake.Count("SetCachedColour(13)"), 1);
    EXPECT_EQ(m_source.m_vecChanges.size(), picks) << "the drop does not change the source";

    // A saved colour clicked becomes the colour.
    Press(10 + 27 * 3 + 9, 272 + 9);
    Release(10 + 27 * 3 + 9, 272 + 9);
    ExpectHsv(m_ctrl->GetCurrentColour(), cell);
    EXPECT_EQ(m_source.m_vecChanges.back(), std::make_pair(Packed(cell), true));
}

TEST_F(GamutCtrlFixture, HoverShowsGridAndSavedColours)
{
    Hover(10 + 27 * 2 + 5, 245 + 5);
    EXPECT_TRUE(m_ctrl->IsHoverValid());
    ExpectHsv(m_ctrl->GetHoverColour(), m_fake.m_aCachedColours[2]);
    EXPECT_EQ(m_ctrl->ReadoutText(0), QStringLiteral("h: 0.100"));
    Hover(400, 270);
    EXPECT_FALSE(m_ctrl->IsHoverValid());
    EXPECT_EQ(m_ctrl->ReadoutText(0), QStringLiteral("h: 0.000")) << "the current colour again";
}

TEST_F(GamutCtrlFixture, GamutLimitsHideUnusedBins)
{
    // Red used by 10 pixels at value 2, green by 1 pixel at value 0.1.
    std::vector<float> coverage(180 * 180, 0.0f), brightest(180 * 180, 0.0f);
    coverage[static_cast<size_t>(CHSVUsage::Index(0, 0))] = 10.0f;
    brightest[static_cast<size_t>(CHSVUsage::Index(0, 0))] = 2.0f;
    // Bins are found by scaling hue to 0..179 and cutting: 59.67 gives bin 59. The picture's green
    // is column 60, since 60 / 180 is a third, and it has to look up this same bin.
    const int green = static_cast<int>(1.0f / 3.0f * 179.0f);
    coverage[static_cast<size_t>(CHSVUsage::Index(green, 0))] = 1.0f;
    brightest[static_cast<size_t>(CHSVUsage::Index(green, 0))] = 0.1f;
    CHSVUsage usage;
    usage.Replace(coverage, brightest, 10.0f);

    // The picture is rebuilt before it is sampled, so a new limit shows. The coordinates are the
    // picture's own, without the 10 pixel offset of the gamut in the control.
    auto shown = [&](int x, int y) {
        m_ctrl->CreateHsGamut();
        return m_ctrl->GetHsGamutPicture().toImage().pixelColor(x, y);
    };
    m_ctrl->LimitGamut(usage, GV_USED, 0.0f);
    EXPECT_EQ(shown(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown(60, 0), QColor(0, 255, 0));
    EXPECT_EQ(shown(120, 0), QColor(0, 0, 0));
    m_ctrl->LimitGamut(usage, GV_USED_BY_COVERAGE, 0.0f);
    // Green covers 1 against the maximum of 10 given to Replace, and 0.1 x 255 = 25.5 is cut to
    // 25.
    EXPECT_EQ(shown(60, 0), QColor(0, 25, 0));
    m_ctrl->LimitGamut(usage, GV_COVERAGE_THRESHOLD, 500.0f);
    EXPECT_EQ(shown(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown(60, 0), QColor(0, 0, 0));
    // A larger argument admits more: green, with a tenth of the top coverage, is hidden at 500 and
    // appears at 950.
    m_ctrl->UpdateGamut(950.0f);
    EXPECT_EQ(shown(60, 0), QColor(0, 255, 0));
    m_ctrl->LimitGamut(usage, GV_DOMINANCE_THRESHOLD, 200.0f);
    EXPECT_EQ(shown(0, 0), QColor(255, 0, 0)) << "2 x 1^2 is above 1";
    // By the same formula green scores 0.1 x 0.1^2 = 0.001, far below red's 2, and comes in only
    // near the top of the range.
    EXPECT_EQ(shown(60, 0), QColor(0, 0, 0));
    m_ctrl->UpdateGamut(996.0f);
    EXPECT_EQ(shown(60, 0), QColor(0, 255, 0));

    CHSVUsage empty;
    m_ctrl->LimitGamut(empty, GV_USED, 0.0f);
    EXPECT_EQ(m_ctrl->GetGamutView(), GV_DOMINANCE_THRESHOLD) << "a usage of another size";
    m_ctrl->ResetGamutLimit();
    EXPECT_EQ(m_ctrl->GetGamutView(), GV_FULL);
    EXPECT_EQ(shown(120, 0), QColor(0, 0, 255));
}

TEST_F(GamutCtrlFixture, SourcesInGradientModeShowTheirPeg)
{
    FakeColourSource gradient;
    gradient.m_nMode = 1;
    gradient.m_nSolid = 0xFFFFFFFFul;
    gradient.m_nPeg = 0x000000FFul;
    // Mode 1 makes the control read the peg instead of the solid white. The peg's top byte is 0,
    // yet it still loads as full blue, hue 2 / 3.
    m_ctrl->RefreshFromSource(gradient);
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(2.0f / 3.0f, 1, 1));

    // A read-only source keeps its colour; the control shows the pick.
    FakeColourSource readOnly;
    readOnly.m_bReadOnly = true;
    m_ctrl->RefreshFromSource(readOnly);
    m_ctrl->ColourSelected(0xFF00FF00ul);
    ExpectHsv(m_ctrl->GetCurrentColour(), Imath::V3f(1.0f / 3.0f, 1, 1));
    EXPECT_EQ(readOnly.m_nSolid, 0xFF000000ul);
    m_ctrl->UpdateColour(0xFFFF0000ul);
    // The fake records both the pick and the live update even though it refuses to store them, so
    // a count of changes does not show that a source took the colour.
    ASSERT_EQ(readOnly.m_vecChanges.size(), 2u);
    EXPECT_EQ(readOnly.m_vecChanges[1], std::make_pair(0xFFFF0000ul, false));
}

TEST(GamutCtrl, WithoutASourcePicksOnlyChangeTheDisplay)
{
    CFakeController fake;
    CColourSpacePickerCtrl ctrl(nullptr, QPoint(0, 0), fake, CColourSpacePickerCtrl::DB_CLOSE);
    ASSERT_TRUE(ctrl.Startup());
    EXPECT_FALSE(ctrl.GetCloseButton()->isHidden());
    // QRect::right() is the last pixel inside, so 419 in a width of 430 leaves a margin of 10.
    EXPECT_EQ(ctrl.GetCloseButton()->geometry().right(), 430 - 11);
    ctrl.RefreshFromSource();
    ctrl.ColourSelected(Imath::V3f(0.25f, 0.5f, 0.75f));
    ExpectHsv(ctrl.GetCurrentColour(), Imath::V3f(0.25f, 0.5f, 0.75f));
    QSignalSpy closed(&ctrl, &CColourSpacePickerCtrl::itemDialogClosed);
    QTest::mouseClick(ctrl.GetCloseButton(), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(GamutCtrlFixture, ZoomButtonsSetTheGridStep)
{
    m_ctrl->ColourSelected(Imath::V3f(0.4f, 0.4f, 0.4f));
    Press(100, 100);
    Release(100, 100);
    CSingleToggleButtonStrip* strip = m_ctrl->GetZoomStrip()->GetStrip();
    // The x1 button at (2, 18) of the strip; x16 at (2, 158).
    SendMouse(strip, QEvent::MouseButtonPress, {18, 18 + 12 + 3});
    EXPECT_FLOAT_EQ(m_ctrl->GetGridStep(), 1.0f / 180.0f);
    EXPECT_EQ(strip->m_nCurrentItem, 0);
    EXPECT_EQ(m_ctrl->GetCentreColour(), m_ctrl->GetCurrentColour());
    EXPECT_EQ(m_ctrl->GetSelectedCell(), QPoint(0, 0));
    SendMouse(strip, QEvent::MouseButtonPress, {18, 158 + 12 + 3});
    EXPECT_FLOAT_EQ(m_ctrl->GetGridStep(), 16.0f / 180.0f);
    m_ctrl->GetZoomStrip()->UpdateGfxToZoomLevel(5);
    EXPECT_EQ(strip->m_nCurrentItem, 4) << "levels past x16 are ignored";
    m_ctrl->UpdateQuantisation(9.0f);
    // The argument counts in 360ths while zoom levels count in 180ths, so x4 corresponds to 8
    // here.
    EXPECT_FLOAT_EQ(m_ctrl->GetGridStep(), 9.0f / 360.0f);
}

// After a hand pick the readout follows the colour however it changes next: a matcher's pick,
// a matcher's live colour or the source.
TEST_F(GamutCtrlFixture, TheReadoutFollowsEveryChangeOfTheColour)
{
    const struct
    {
        const char* name;
        std::function<void(CColourSpacePickerCtrl&, FakeColourSource&)> change;
        const char* hue;
    } cases[] = {
        {"picked", [](CColourSpacePickerCtrl& c, FakeColourSource&) { c.ColourSelected(0xFF00FF00ul); },
         "h: 0.333"},
        {"live", [](CColourSpacePickerCtrl& c,
                    FakeColourSource&) { c.UpdateColour(Imath::V3f(0.25f, 1.0f, 1.0f)); },
         "h: 0.250"},
        {"source",
         [](CColourSpacePickerCtrl& c, FakeColourSource& s) {
             s.m_nSolid = 0xFF0000FFul;
             c.RefreshFromSource();
         },
         "h: 0.667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The control is shared by the cases, so each one repeats the hand pick. The hover
        // afterwards leaves the readout on the hovered hue 0.5, which the change must replace
        // without another mouse event.
        Press(10, 10);
        Drag(100, 50);
        Release(100, 50);
        Hover(100, 50);
        ASSERT_EQ(m_ctrl->ReadoutText(0), QStringLiteral("h: 0.500"));
        c.change(*m_ctrl, m_source);
        EXPECT_EQ(m_ctrl->ReadoutText(0), QString::fromLatin1(c.hue));
    }
}
