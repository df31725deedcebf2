/*
 * Checks slider rows from the arithmetic between value and pixel up to a whole set with labels,
 * edit boxes and mouse handling. Row and Track make single rows for the arithmetic. The fixture's
 * Build shows a set over m_rows and empties the call record; a test then works the mouse, a box or
 * the set itself and compares the calls from Take() with the exact sequence it expects. Many
 * numbers rest on one geometry, a 316-pixel set whose track area starts at x = 170 and spans
 * pixels 2 to 142. The last tests cover the handler that emits signals and the widget around a
 * single row.
 */
#include "KitTestSupport.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSingleSlider.h"
#include "kit/CSlider.h"
#include "kit/CSliderHandler.h"
#include "kit/CSliderSet.h"
#include "kit/ISliderSetHandler.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every callback as a short line: "undo 0", "changed 3 1", "start", "stop".
class RecordingHandler final : public ISliderSetHandler
{
public:
    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override
    {
        // The originator is written as its number. In the expected calls below, 2 goes with edits
        // in the box, 3 with a press or drag and 6 with a release.
        m_calls.push_back("changed " + std::to_string(originator) + (flag ? " 1" : " 0"));
    }
    void SliderInitialiseUndo(eUndoType type) override
    {
        m_calls.push_back("undo " + std::to_string(type));
    }
    void StartRefresh() override { m_calls.push_back("start"); }
    void StopRefresh() override { m_calls.push_back("stop"); }
    void UpdateSiblingControl(unsigned, int) override { m_calls.push_back("sibling"); }
    void FocusLost() override { m_calls.push_back("focus"); }

    // Hands out the calls and leaves the record empty, so each check sees only what came since the
    // last one. Tests also call it just to drop calls they do not care about.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(m_calls);
        return calls;
    }

    std::vector<std::string> m_calls;
};

using Calls = std::vector<std::string>;

// With split set, the first half of the track runs from min to max and the second half from max to
// upper; otherwise upper plays no part in the expected values below. The value is also the row's
// default, which a double click brings back.
CSlider Row(float value, float min, float max, bool split, float upper, int decimals = 2,
            float step = 1.0f, const char* label = "Intensity", const char* toolTip = "Tip")
{
    CSlider row{};
    // An arbitrary id, which the construction test expects to find unchanged after a set has laid
    // out the row.
    row.m_nId = 7;
    row.m_fCurrentValue = value;
    row.m_fDefaultValue = value;
    row.m_fMinValue = min;
    row.m_fMaxValue = max;
    row.m_bSplitRange = split;
    row.m_fUpperValue = upper;
    row.m_nDecimals = decimals;
    row.m_fStepSize = step;
    row.m_bPropertyChangeFlag = true;
    row.m_pszToolTip = toolTip;
    row.m_pszLabel = label;
    return row;
}

// A track from 2 to 142, as a set lays it out for a 146-pixel track space.
CSlider Track(CSlider row)
{
    row.m_nHandleWidth = 4;
    row.m_nHandleHeight = 11;
    // The track runs from 2 to the space less 4, here 146 - 4 = 142, so it is 140 pixels long.
    row.ScaleSliderToSpace(146);
    return row;
}

TEST(SliderTest, ValueToPixelAndBack)
{
    struct Case
    {
        const char* name;
        CSlider row;
        float value;
        int pixel;
        float placed;
    };
    // A linear value of 50 in 0..100 lies at 2 + 140 x 0.5 = 72. In the split rows 20 sits in the
    // middle at 72; 10.5 is half of 1..20 and lies at 2 + 35 = 37, and 60 is half of 20..100 and
    // lies at 72 + 35 = 107. Values outside the range are placed at the nearer end.
    const Case cases[] = {
        {"linear middle", Row(0, 0, 100, false, 0), 50, 72, 50},
        {"linear start", Row(0, 0, 100, false, 0), 0, 2, 0},
        {"linear end", Row(0, 0, 100, false, 0), 100, 142, 100},
        {"linear below minimum", Row(0, 0, 100, false, 0), -5, 2, 0},
        {"linear above maximum", Row(0, 0, 100, false, 0), 150, 142, 100},
        {"split maximum at the middle", Row(1, 1, 20, true, 100), 20, 72, 20},
        {"split boost range", Row(1, 1, 20, true, 100), 60, 107, 60},
        {"split fine range", Row(1, 1, 20, true, 100), 10.5f, 37, 10.5f},
        {"split upper end", Row(1, 1, 20, true, 100), 100, 142, 100},
        {"split above upper", Row(1, 1, 20, true, 100), 180, 142, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlider row = Track(c.row);
        EXPECT_EQ(row.m_nTrackStart, 2);
        EXPECT_EQ(row.m_nTrackEnd, 142);
        row.UpdateCurrentValueAndScreenPosition(c.value);
        EXPECT_EQ(row.m_nScreenX, c.pixel);
        EXPECT_FLOAT_EQ(row.GetCurrentValue(), c.placed);
        row.Initialise(-1);
        // Reads the value back from the position left by the placing, so the two directions must
        // agree, at the ends and at the middle where the scale changes.
        row.UpdateCurrentValueViaCurrentScreenPos();
        EXPECT_FLOAT_EQ(row.GetCurrentValue(), c.placed);
    }
}

TEST(SliderTest, ReadingPastTheEndExtrapolates)
{
    struct Case
    {
        const char* name;
        CSlider row;
        int pixel;
        float value;
    };
    // Pixel 156 is 14 past the end, a tenth of the track's 140. A split row gets steeper there:
    // 800 / 140, about 5.7 a pixel, against 80 / 70, about 1.14, on its upper half. A linear row
    // keeps its slope.
    const Case cases[] = {
        // 100 + 0.1 * 80 * 10
        {"split row past the end", Row(1, 1, 20, true, 100), 156, 180},
        // 0 + 100 * 154 / 140
        {"linear row past the end", Row(0, 0, 100, false, 0), 156, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlider row = Track(c.row);
        // Set directly, because placing a value would stop at the end of the track.
        row.m_nScreenX = c.pixel;
        row.UpdateCurrentValueViaCurrentScreenPos();
        EXPECT_FLOAT_EQ(row.GetCurrentValue(), c.value);
    }
}

TEST(SliderTest, EmptyRangesAndTracksGiveNoNaN)
{
    // Minimum and maximum are equal, so a plain division by the range would be 0 / 0; the handle
    // goes to the start instead.
    CSlider flat = Track(Row(5, 5, 5, false, 0));
    flat.UpdateCurrentValueAndScreenPosition(5);
    EXPECT_EQ(flat.m_nScreenX, 2);
    CSlider narrow = Row(3, 0, 10, false, 0);
    narrow.m_nHandleWidth = 4;
    // A space of 6 leaves a track from 2 to 2, with no length to divide by; reading it gives the
    // minimum.
    narrow.ScaleSliderToSpace(6);
    EXPECT_EQ(narrow.m_nTrackStart, narrow.m_nTrackEnd);
    narrow.m_nScreenX = narrow.m_nTrackStart;
    narrow.UpdateCurrentValueViaCurrentScreenPos();
    EXPECT_FLOAT_EQ(narrow.GetCurrentValue(), 0);
}

// A set with edit boxes on the left: tracks begin at x = 170, and a width of 316 gives them
// the 2..142 track. A row's band is hit at local y = 25 * row + 12.
class SliderSetFixture : public ::testing::Test
{
protected:
    void Build(std::vector<CSlider> rows, bool editBoxes = true, bool onLeft = true,
               int width = 316)
    {
        // The set works on this array in place, and tests read positions back from it. The vector
        // must therefore not grow or shrink while the set is in use.
        m_rows = std::move(rows);
        m_set = std::make_unique<CSliderSet>(nullptr, QPoint(3, 4), m_rows.data(),
                                             static_cast<unsigned>(m_rows.size()), editBoxes,
                                             QColor(50, 60, 70), m_handler, onLeft);
        // Each row is 25 pixels high.
        m_set->resize(width, 25 * static_cast<int>(m_rows.size()));
        m_set->show();
        // A set that is not active draws no handles and ignores the mouse.
        m_set->SetActive(true);
        QApplication::processEvents();
        // Drops calls made while the set was built and shown, so tests start from an empty record.
        m_handler.Take();
    }

    // Local position of track pixel p in a row.
    QPoint At(int p, unsigned row = 0) const
    {
        // A press at local x counts as track pixel x - m_nTrackLeft - 1: with the track area at
        // 170, pixel 72 is hit at x = 243. The height is 12 for the first row and 37 for the
        // second, inside the bands.
        return QPoint(m_set->m_nTrackLeft + p + 1, 25 * static_cast<int>(row) + 12);
    }
    // Only for sets built with edit boxes; without them the array is null.
    CFloatingPointEditBox* Box(unsigned row) const { return m_set->m_ppEditBoxes[row]; }

    RecordingHandler m_handler;
    std::vector<CSlider> m_rows;
    // Declared last and so destroyed first, while the rows and the handler it refers to still
    // exist.
    std::unique_ptr<CSliderSet> m_set;
};

TEST_F(SliderSetFixture, ConstructionLaysOutLabelsBoxesAndRowGeometry)
{
    Build({Row(10, 0, 100, false, 0, 2, 1, "Width", "Width tip"),
           Row(20, 1, 20, true, 100, 3, 0.5f, "Boost", nullptr)});
    EXPECT_EQ(m_set->pos(), QPoint(3, 4));
    EXPECT_EQ(m_set->m_nTrackLeft, 170);
    // Two rows of 25 pixels, and the last label 5 pixels below its band.
    EXPECT_EQ(m_set->minimumHeight(), 55);
    EXPECT_EQ(m_set->minimumWidth(), 190);
    EXPECT_EQ(m_set->focusPolicy(), Qt::NoFocus);
    for (unsigned k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const CSlider& row = m_rows[k];
        EXPECT_EQ(row.m_nScreenY, 25 * static_cast<int>(k) + 4);
        EXPECT_EQ(row.m_nHandleWidth, 4);
        EXPECT_EQ(row.m_nHandleHeight, 11);
        EXPECT_EQ(row.m_nTrackStart, 2);
        EXPECT_EQ(row.m_nTrackEnd, 142);
        EXPECT_EQ(row.m_nId, 7);
        QLabel* label = m_set->m_ppLabels[k];
        // 20 pixels high under the row's top 5, or higher upwards where its font needs it.
        EXPECT_EQ(label->x(), 0);
        // QRect::bottom() is the last pixel inside: 5 + 20 - 1 = 24 for the first row.
        EXPECT_EQ(label->geometry().bottom(), 25 * static_cast<int>(k) + 24);
        EXPECT_EQ(label->height(), std::max(20, QFontMetrics(label->font()).height()));
        EXPECT_EQ(label->width(), 91);
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(Box(k)->pos(), QPoint(100, 25 * static_cast<int>(k)));
    }
    EXPECT_EQ(m_set->m_ppLabels[0]->text(), "Width");
    EXPECT_EQ(Box(0)->toolTip(), "Width tip");
    EXPECT_DOUBLE_EQ(Box(0)->maximum(), 100);
    EXPECT_DOUBLE_EQ(Box(1)->minimum(), 1);
    // The box of a split row reaches to the upper value 100, not just to the maximum 20 at the
    // middle of the track.
    EXPECT_DOUBLE_EQ(Box(1)->maximum(), 100);
    EXPECT_EQ(Box(1)->decimals(), 3);
    EXPECT_DOUBLE_EQ(Box(1)->singleStep(), 0.5);
    EXPECT_FLOAT_EQ(Box(1)->GetValue(), 20);
    EXPECT_FALSE(Box(0)->wrapping());
    m_set->SetEditControlToWrap(0);
    EXPECT_TRUE(Box(0)->wrapping());
    m_set->SetWrappingEditbox(0, false);
    EXPECT_FALSE(Box(0)->wrapping());
    EXPECT_TRUE(m_handler.m_calls.empty());
}

TEST_F(SliderSetFixture, EditBoxesOnTheRightFollowTheWidth)
{
    Build({Row(50, 0, 100, false, 0)}, true, false, 400);
    EXPECT_EQ(m_set->m_nTrackLeft, 100);
    // The box takes the last 70 pixels, 400 - 70 = 330, and the track area starts right after the
    // 100-pixel label column.
    EXPECT_EQ(Box(0)->pos(), QPoint(330, 0));
    EXPECT_EQ(m_rows[0].m_nTrackEnd, 400 - 70 - 100 - 4);
    // x = 335 lies in the box's column and has the set's own background, while x = 95, just left
    // of the track area, already has the dark colour drawn behind the track.
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(335, 22)), QColor(50, 60, 70));
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(95, 22)), QColor(30, 30, 30));
}

TEST_F(SliderSetFixture, PressDragAndReleaseReportTheirOriginators)
{
    Build({Row(10, 0, 100, false, 0)});
    // A press on the track jumps the handle there and starts a drag.
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(72));
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "changed 3 1"}));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 50);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 50);
    // Points into the caller's array. It is set from press to release, and moves count only while
    // it is set.
    EXPECT_EQ(m_set->m_pDragSlider, &m_rows[0]);

    SendMouseMove(m_set.get(), At(86), Qt::LeftButton);
    EXPECT_EQ(m_handler.Take(), (Calls{"changed 3 1"}));
    // 100 x (86 - 2) / 140 = 60.
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 60);
    // Dragged past the end, a plain row stops at its maximum.
    SendMouseMove(m_set.get(), At(200), Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 100);
    EXPECT_EQ(m_rows[0].m_nScreenX, 142);
    m_handler.Take();

    // Released where the last move was: only the end of the interaction.
    QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(200));
    EXPECT_EQ(m_handler.Take(), (Calls{"stop"}));
    EXPECT_EQ(m_set->m_pDragSlider, nullptr);

    // Released elsewhere: the release value first.
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(30));
    QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(31));
    // The press reports pixel 30 with originator 3. No move came before the release at 31, so the
    // new value is reported then, with originator 6, ahead of the end.
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "changed 3 1", "changed 6 1", "stop"}));

    // Moves without a drag do nothing.
    SendMouseMove(m_set.get(), At(90));
    EXPECT_TRUE(m_handler.Take().empty());
}

TEST_F(SliderSetFixture, PressesOutsideTracksAndBandsOnlyEndDrags)
{
    Build({Row(10, 0, 100, false, 0), Row(10, 0, 100, false, 0)});
    struct Case
    {
        const char* name;
        QPoint local;
        Qt::MouseButton button;
    };
    // The points miss by little. Pixels 1 and 143 lie one outside the track, and y = 7 is the edge
    // line, which does not belong to the band. x = 242 is track pixel 71, so there only the height
    // makes the press miss.
    const Case cases[] = {
        {"left of the track", At(1), Qt::LeftButton},
        {"right of the track", At(143), Qt::LeftButton},
        {"between bands", QPoint(242, 20), Qt::LeftButton},
        {"top edge of the band", QPoint(242, 7), Qt::LeftButton},
        {"right button", At(72), Qt::RightButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(m_set.get(), c.button, Qt::NoModifier, c.local);
        EXPECT_TRUE(m_handler.Take().empty());
        EXPECT_EQ(m_set->m_pDragSlider, nullptr);
        // A release with no drag under way must not report a "stop" that had no beginning.
        QTest::mouseRelease(m_set.get(), c.button, Qt::NoModifier, c.local);
        EXPECT_TRUE(m_handler.Take().empty());
    }
    // The second row's band.
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(72, 1));
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "changed 3 1"}));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(1), 50);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 10);
}

TEST_F(SliderSetFixture, OverMaxRowExtrapolatesAndDrawsATriangle)
{
    Build({Row(1, 1, 20, true, 100)});
    // Raises the limit of the row and its box from 100 to 1e8. The track itself still ends at 100.
    m_set->AllowOverMaxValues(0, 1e8f);
    EXPECT_DOUBLE_EQ(Box(0)->minimum(), 1);
    EXPECT_DOUBLE_EQ(Box(0)->maximum(), 1e8);
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(107));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 60);
    SendMouseMove(m_set.get(), At(156), Qt::LeftButton);
    // 14 pixels past the end at 800 / 140 each add 80 to the 100.
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 180);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 180);
    // Not below the start, though.
    SendMouseMove(m_set.get(), At(-30), Qt::LeftButton);
    EXPECT_EQ(m_rows[0].m_nScreenX, 2);
    SendMouseMove(m_set.get(), At(156), Qt::LeftButton);
    QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(156));

    // The triangle: corners (xl - 2, y - 1), (xl + 4, y + 5), (xl - 2, y + 11) with
    // xl = 142 - 2 + 170 and y = 4.
    const QColor handle(191, 92, 0);
    // Here the corners are (308, 3), (314, 9) and (308, 15). (309, 9) lies inside them. (313, 5)
    // lies outside, but an ordinary handle at the end would cover it, so the pair of checks tells
    // the two shapes apart.
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(309, 9)), handle);
    EXPECT_NE(ColourAt(m_set.get(), QPoint(313, 5)), handle);

    // Placed again, the value stays, with the handle where the drag had left it.
    m_set->Initialise(0, 60);
    // The step through 60 puts the handle back on the track first, so its position at 156 has to
    // be worked out anew from the value: 80 / (800 / 140) = 14 pixels past 142.
    m_set->Initialise(0, 180);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 180);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 180);
    EXPECT_EQ(m_rows[0].m_nScreenX, 156);
    // Infinity and NaN are no values to hold.
    m_set->Initialise(0, std::numeric_limits<float>::infinity());
    // Infinity ends at the top of the track, and NaN, which compares false with both limits, at
    // the minimum.
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 100);
    m_set->Initialise(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 1);
}

// However a value above the track reaches an over-maximum row, the box shows it, the handle is
// the triangle at the end of the track, and an arrow step or a drag of that handle changes the
// value from there. On the 2..142 track of a split row from 20 to 100 a pixel past the end adds
// 80 x 10 / 140; 500 lies 70 pixels out.
TEST_F(SliderSetFixture, HeldValuesAboveTheTrackAreShownAndEditedFromThemselves)
{
    struct Case
    {
        const char* name;
        // Brings row 0 to 500. It needs a built set and is run twice for each case.
        std::function<void()> arrive;
    };
    const Case cases[] = {
        {"typed", [this] { Box(0)->setValue(500); }},
        {"placed by the owner", [this] { m_set->Initialise(0, 500); }},
        {"placed, then resized",
         [this] {
             m_set->Initialise(0, 500);
             // A resize changes the track's length and so the handle's pixel; the held value must
             // come through both changes.
             m_set->resize(500, 25);
             m_set->resize(316, 25);
         }},
        {"dragged past the end",
         [this] {
             QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(72));
             // 212 = 142 + 70, the pixel at which the scale past the end reaches 500.
             SendMouseMove(m_set.get(), At(212), Qt::LeftButton);
             QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(212));
         }},
    };
    const float pixel = 80.0f * 10.0f / 140.0f;
    const QColor handle(191, 92, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row does not allow values over its maximum and serves as the contrast at the
        // end of the loop.
        Build({Row(20, 1, 20, true, 100), Row(20, 1, 20, true, 100)});
        m_set->AllowOverMaxValues(0, 1e8f);
        c.arrive();
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500);
        EXPECT_FLOAT_EQ(Box(0)->GetValue(), 500);
        EXPECT_EQ(ColourAt(m_set.get(), QPoint(309, 9)), handle);
        EXPECT_NE(ColourAt(m_set.get(), QPoint(313, 5)), handle);
        m_handler.Take();

        // The handle, drawn at the end, is taken where it stands: no jump to the track's end.
        QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(142));
        // The handle is drawn at 142 but stands at 212. The press keeps this distance of 70 and
        // reports no change; taking the pixel as it is would drop the value to 100.
        EXPECT_EQ(m_handler.Take(), (Calls{"undo 0"}));
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500);
        SendMouseMove(m_set.get(), At(132), Qt::LeftButton);
        EXPECT_EQ(m_handler.Take(), (Calls{"changed 3 1"}));
        // Pointer 132 plus the distance of 70 is 202, ten pixels less than 212: about 500 - 57.14
        // = 442.86.
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500 - 10 * pixel);
        // The box shows two decimals.
        EXPECT_NEAR(Box(0)->GetValue(), 500 - 10 * pixel, 0.005);
        SendMouseMove(m_set.get(), At(152), Qt::LeftButton);
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500 + 10 * pixel);
        // Far enough back, the handle comes onto the track and reads it as ever.
        SendMouseMove(m_set.get(), At(37), Qt::LeftButton);
        // 37 + 70 = 107, which is on the track again and reads 60 by the normal scale.
        EXPECT_EQ(m_rows[0].m_nScreenX, 107);
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 60);
        QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(37));
        EXPECT_EQ(m_handler.Take(), (Calls{"changed 3 1", "changed 3 1", "stop"}));

        // An arrow step of the box goes from the value held.
        c.arrive();
        m_handler.Take();
        QTest::keyClick(Box(0), Qt::Key_Up);
        // No "stop" yet: an edit in the box stays open after the step.
        EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "start", "changed 2 1"}));
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 501);
        EXPECT_FLOAT_EQ(Box(0)->GetValue(), 501);
        QTest::keyClick(Box(0), Qt::Key_Down);
        QTest::keyClick(Box(0), Qt::Key_Down);
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 499);
        // 499 is still above 100, so stepping down must not pull the handle to the end of the
        // track.
        EXPECT_GT(m_rows[0].m_nScreenX, m_rows[0].m_nTrackEnd);

        // The row without over-maximum values still clamps.
        m_set->Initialise(1, 500);
        EXPECT_FLOAT_EQ(m_set->GetSliderPos(1), 100);
        EXPECT_FLOAT_EQ(Box(1)->GetValue(), 100);
        EXPECT_EQ(m_rows[1].m_nScreenX, 142);
    }
}

// Held farther out than a handle can stand (2^24 pixels past the end), a value is still shown
// and drawn at the end; a drag from it starts at that farthest position.
TEST_F(SliderSetFixture, HugeHeldValuesKeepTheHandleBounded)
{
    Build({Row(20, 1, 20, true, 100)});
    m_set->AllowOverMaxValues(0, std::numeric_limits<float>::max());
    m_set->Initialise(0, 1e30f);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 1e30f);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 1e30f);
    // At 800 / 140 a pixel, 1e30 would lie about 1.75e29 pixels out, far more than an int can
    // hold, so the position stops at 2^24 past the end.
    EXPECT_EQ(m_rows[0].m_nScreenX, 142 + 16777216);
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(309, 9)), QColor(191, 92, 0));
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(142));
    // One pixel back from the drawn handle moves the bounded position to 16777215 past the end;
    // the drag does not start from 1e30.
    SendMouseMove(m_set.get(), At(141), Qt::LeftButton);
    QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(141));
    // 100 + (16777215 pixels) x 80 x 10 / 140, to single precision.
    EXPECT_NEAR(m_set->GetSliderPos(0), 100.0 + 16777215.0 * 800.0 / 140.0, 20.0);
}

TEST_F(SliderSetFixture, DoubleClickOnTheLabelColumnRestoresTheDefault)
{
    Build({Row(10, 0, 100, false, 0), Row(30, 0, 100, false, 0)});
    // Moves both rows off their defaults of 10 and 30; placing a value leaves the default as it
    // was.
    m_set->Initialise(0, 70);
    m_set->Initialise(1, 80);
    m_handler.Take();
    // On the track: nothing.
    QTest::mouseDClick(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(72, 1));
    EXPECT_TRUE(m_handler.Take().empty());
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(1), 80);
    // Through the row's label, which passes the click on to the set.
    QLabel* label = m_set->m_ppLabels[1];
    // The label starts 5 pixels below its row's top when it is 20 high, so this point is at y = 37
    // in the set, in the second row's band.
    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 7));
    // Reported like a complete drag, from undo to stop, so the handler sees a closed interaction.
    // The first row stays untouched.
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "changed 3 1", "changed 6 1", "stop"}));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(1), 30);
    EXPECT_FLOAT_EQ(Box(1)->GetValue(), 30);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 70);
}

TEST_F(SliderSetFixture, TypedValuesCountFromTheDecimalsThreshold)
{
    Build({Row(10, 0, 100, false, 0, 2)});
    // The row holds 10.004 while the box, with two decimals, shows 10.00. The row's finer value
    // must not be lost to the rounding of its own box.
    m_set->Initialise(0, 10.004f);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 10);
    m_handler.Take();
    // A user edit of the box: 0.006 away from the row's value is no change.
    Box(0)->setValue(10.01);
    EXPECT_TRUE(m_handler.Take().empty());
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 10.004f);
    // 0.016 away from the held 10.004, so this one is a real change and opens an edit.
    Box(0)->setValue(10.02);
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "start", "changed 2 1"}));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 10.02f);
    // The cast cuts off the fraction: 140 x 0.1002 is about 14.03, which gives pixel 16.
    EXPECT_EQ(m_rows[0].m_nScreenX, 2 + static_cast<int>(140.0f * (10.02f / 100.0f)));

    QTest::keyClick(Box(0), Qt::Key_Return);
    // Return closes the edit that the first change opened.
    EXPECT_EQ(m_handler.Take(), (Calls{"stop"}));
}

// Past the track a typed value is kept up to the row's limit, also through a resize; the box
// reporting the same value again is no new edit.
TEST_F(SliderSetFixture, TypedValuesAboveTheTrackAreKeptUpToTheRowsLimit)
{
    Build({Row(50, 1, 20, true, 100), Row(50, 1, 20, true, 100)});
    m_set->AllowOverMaxValues(0, 1e8f);
    Box(0)->setValue(500);
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "start", "changed 2 1"}));
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500);
    EXPECT_GT(m_rows[0].m_nScreenX, m_rows[0].m_nTrackEnd);
    // The row already holds 500, so neither this nor the Return reports another change; only the
    // "stop" comes.
    Box(0)->setValue(500);
    QTest::keyClick(Box(0), Qt::Key_Return);
    EXPECT_EQ(m_handler.Take(), (Calls{"stop"}));
    // The narrower set has a shorter track, so the handle is placed anew while the value stays.
    m_set->resize(250, 50);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 500);

    // Without over-maximum values the box stops at the track's end.
    Box(1)->setValue(500);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(1), 100);
}

TEST_F(SliderSetFixture, DynamicStepFollowsTheValue)
{
    Build({Row(10, 0, 1000, false, 0, 2, 1.0f)});
    m_set->SetStepSizeToBeDynamic(0);
    struct Case
    {
        float typed;
        double step;
    };
    // The step is a hundredth of the value but not less than the row's own step of 1: 50 would
    // give 0.5 and stays at 1, while 500 gives 5. Going down to 250 afterwards shows that the step
    // shrinks again too.
    for (const Case& c : {Case{50, 1}, Case{500, 5}, Case{250, 2.5}}) {
        SCOPED_TRACE(c.typed);
        Box(0)->setValue(c.typed);
        EXPECT_DOUBLE_EQ(Box(0)->singleStep(), c.step);
    }
    // A value placed by the owner sets the step as well, not just one entered in the box.
    m_set->Initialise(0, 800);
    EXPECT_DOUBLE_EQ(Box(0)->singleStep(), 8);
}

TEST_F(SliderSetFixture, InitialiseNeverCallsTheHandler)
{
    Build({Row(10, 0, 100, false, 0)});
    PaintCounter paints(m_set.get());
    m_set->Initialise(0, 10);
    m_set->Initialise(0, 40);
    // There is no row 3: the call is ignored, and the getters return 0 for such an index.
    m_set->Initialise(3, 40);
    QApplication::processEvents();
    EXPECT_TRUE(m_handler.m_calls.empty());
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 40);
    EXPECT_FLOAT_EQ(Box(0)->GetValue(), 40);
    // Qt merges pending updates into fewer paints, so only a lower bound can be expected.
    EXPECT_GE(paints.m_nPaints, 1);
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(3), 0);
    EXPECT_FLOAT_EQ(m_set->GetSliderMinValue(0), 0);
    EXPECT_FLOAT_EQ(m_set->GetSliderMaxValue(0), 100);
    EXPECT_FLOAT_EQ(m_set->GetSliderMaxValue(9), 0);
}

TEST_F(SliderSetFixture, InactiveSetDrawsBackgroundOnlyAndIgnoresTheMouse)
{
    Build({Row(50, 0, 100, false, 0)});
    const QColor handle(191, 92, 0);
    // Value 50 stands at pixel 72, and the handle is drawn from x = 72 - 2 + 170 = 240, so 242
    // lies on it.
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(242, 9)), handle);
    m_set->SetActive(false);
    EXPECT_FALSE(Box(0)->isEnabled());
    EXPECT_FALSE(m_set->m_ppLabels[0]->isEnabled());
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(242, 9)), QColor(30, 30, 30));
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(5, 22)), QColor(50, 60, 70));
    // In an active set this pair would report an undo, two changes and a stop.
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(30));
    QTest::mouseRelease(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(31));
    QTest::mouseDClick(m_set.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    EXPECT_TRUE(m_handler.m_calls.empty());
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 50);

    m_set->Show(false);
    EXPECT_FALSE(m_set->isVisible());
    m_set->Show(true);
    EXPECT_TRUE(m_set->isVisible());
    // Show(true) also makes the set active, although SetActive(false) came before it.
    EXPECT_TRUE(m_set->m_bActive);
}

TEST_F(SliderSetFixture, DisabledRowHasNoHandleAndTakesNoPresses)
{
    Build({Row(50, 0, 100, false, 0), Row(50, 0, 100, false, 0)});
    m_set->DisableSlider(0, true);
    EXPECT_FALSE(Box(0)->isEnabled());
    EXPECT_FALSE(m_set->m_ppLabels[0]->isEnabled());
    EXPECT_TRUE(Box(1)->isEnabled());
    const QColor handle(191, 92, 0);
    EXPECT_NE(ColourAt(m_set.get(), QPoint(242, 9)), handle);
    // The same point one row down, 9 + 25 = 34: disabling one row leaves the other drawn.
    EXPECT_EQ(ColourAt(m_set.get(), QPoint(242, 34)), handle);
    // Both presses must fail, this one where the handle would be and the next elsewhere on the
    // track.
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(72));
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(30));
    EXPECT_TRUE(m_handler.m_calls.empty());
    EXPECT_EQ(m_set->m_pDragSlider, nullptr);
    m_set->DisableSlider(0, false);
    EXPECT_TRUE(Box(0)->isEnabled());
}

TEST_F(SliderSetFixture, ToolTipsOnHandlesOnly)
{
    Build({Row(50, 0, 100, false, 0, 2, 1, "A", "First handle"),
           Row(10, 0, 100, false, 0, 2, 1, "B", "Second handle")});
    unsigned index = 0;
    // The handle test takes the point as it is: x - 170 + 2 must lie strictly between
    // 72 and 76.
    EXPECT_EQ(m_set->AccessCurrentItem(QPoint(241, 9), index), &m_rows[0]);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(m_set->AccessCurrentItem(QPoint(240, 9), index), nullptr);
    // Without a hit the index ends at the number of rows, which is no valid row.
    EXPECT_EQ(index, 2u);

    QHelpEvent onHandle(QEvent::ToolTip, QPoint(241, 9), m_set->mapToGlobal(QPoint(241, 9)));
    EXPECT_TRUE(QApplication::sendEvent(m_set.get(), &onHandle));
    EXPECT_TRUE(onHandle.isAccepted());
    EXPECT_EQ(QToolTip::text(), "First handle");
    QHelpEvent onTrack(QEvent::ToolTip, QPoint(200, 9), m_set->mapToGlobal(QPoint(200, 9)));
    EXPECT_TRUE(QApplication::sendEvent(m_set.get(), &onTrack));
    // The event counts as handled in both cases; only its accepted flag tells whether a handle
    // with a tooltip was under the point.
    EXPECT_FALSE(onTrack.isAccepted());
    EXPECT_TRUE(ToolTipHides());
}

TEST_F(SliderSetFixture, SetWithoutEditBoxesStartsItsTrackAtZero)
{
    Build({Row(0.5f, 0, 1, false, 0)}, false, true, 146);
    // With neither labels nor boxes the track area fills the set, so a width of 146 gives the
    // usual 2..142 track.
    EXPECT_EQ(m_set->m_nTrackLeft, 0);
    EXPECT_EQ(m_set->m_ppEditBoxes, nullptr);
    EXPECT_EQ(m_set->m_ppLabels, nullptr);
    EXPECT_EQ(m_rows[0].m_nScreenX, 72);
    QTest::mousePress(m_set.get(), Qt::LeftButton, Qt::NoModifier, At(107));
    // (107 - 2) / 140 = 0.75 of the range 0..1.
    EXPECT_FLOAT_EQ(m_set->GetSliderPos(0), 0.75f);
    // Setting edit-box options on a set without boxes changes nothing.
    m_set->AllowOverMaxValues(0, 10);
    m_set->SetEditControlToWrap(0);
    m_set->UpdateEditControl(0);
}

TEST_F(SliderSetFixture, DestroyingTheSetWhileTypingCallsNoHandler)
{
    Build({Row(10, 0, 100, false, 0)});
    m_set->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_set.get()));
    Box(0)->setFocus();
    ASSERT_TRUE(Box(0)->hasFocus());
    Box(0)->setValue(20);
    EXPECT_EQ(m_handler.Take(), (Calls{"undo 0", "start", "changed 2 1"}));
    // The box has the focus and its edit is open, with a "start" but no "stop". A late callback
    // from the vanishing box would show up in the record here.
    m_set.reset();
    EXPECT_TRUE(m_handler.m_calls.empty());
}

TEST(SliderHandlerTest, TurnsCallbacksIntoSignals)
{
    CSlider row = Row(42, 0, 100, false, 0);
    CSliderHandler handler(row);
    QSignalSpy moved(&handler, &CSliderHandler::itemSliderMoved);
    QSignalSpy complete(&handler, &CSliderHandler::itemSliderMoveComplete);
    // The signal carries the row's current value, 42; neither the originator nor the flag appears
    // in it.
    handler.SliderPropertyChanged(PCO_SLIDER_RELEASE, false);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_FLOAT_EQ(moved.at(0).at(0).toFloat(), 42);
    handler.SliderInitialiseUndo(UT_NODE_CHANGE);
    handler.StartRefresh();
    handler.UpdateSiblingControl(1, 2);
    handler.FocusLost();
    // The other four callbacks emit neither signal; only StopRefresh reports the move as complete.
    EXPECT_EQ(complete.count(), 0);
    handler.StopRefresh();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(moved.count(), 1);
}

TEST(SingleSliderTest, LifecycleAndClamping)
{
    RecordingHandler handler;
    CSingleSlider slider(nullptr, handler);
    // Before Startup there is no set: reading gives 0, and activating or setting a value has no
    // effect and creates none.
    EXPECT_FLOAT_EQ(slider.GetValue(), 0);
    slider.SetActive(true);
    slider.SetValue(3);
    EXPECT_EQ(slider.m_pSliderSet, nullptr);

    ASSERT_TRUE(slider.Startup(0, 10, 4, true, 50, 1, 0.5f, true, "Gamma tip", "Gamma"));
    ASSERT_NE(slider.m_pSliderSet, nullptr);
    EXPECT_EQ(slider.m_pSliderSet->parentWidget(), &slider);
    // The SetActive(true) from before Startup is not remembered, so the owner has to activate the
    // slider afterwards.
    EXPECT_FALSE(slider.m_pSliderSet->m_bActive);
    EXPECT_EQ(slider.m_pSliderSet->m_nTrackLeft, 170);
    EXPECT_EQ(slider.m_pSliders->m_nId, 0);
    EXPECT_FLOAT_EQ(slider.m_pSliders->m_fDefaultValue, 4);
    EXPECT_FLOAT_EQ(slider.GetValue(), 4);

    slider.SetValue(80);
    // A split row clamps at its upper value 50, not at the maximum 10 that sits in the middle of
    // the track.
    EXPECT_FLOAT_EQ(slider.GetValue(), 50);
    slider.SetValue(-3);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0);
    EXPECT_TRUE(handler.m_calls.empty());

    slider.resize(316, 25);
    slider.show();
    QApplication::processEvents();
    // Inactive: the mouse does nothing.
    QTest::mouseDClick(slider.m_pSliderSet, Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    EXPECT_FLOAT_EQ(slider.GetValue(), 0);
    EXPECT_TRUE(handler.m_calls.empty());
    slider.SetActive(true);
    // (40, 12) lies in the label column, where a double click returns to the starting value 4. The
    // same click did nothing while the slider was inactive.
    QTest::mouseDClick(slider.m_pSliderSet, Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    EXPECT_FLOAT_EQ(slider.GetValue(), 4);
    EXPECT_EQ(handler.Take(), (Calls{"undo 0", "changed 3 1", "changed 6 1", "stop"}));
}

} // namespace
