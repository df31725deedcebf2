/*
 * Checks three projection panels whose rows show a node's angles and sizes in other units than the
 * node uses. Setters take node values, convert them and hold them in the row's range; getters
 * convert back. Edits by key, drag or double click must reach the fake controller within one
 * closed undo step, whereas setters must cause no call at all. The fixture starts, shows and
 * activates the panels and then clears the fake, and the tests compare row values, node values,
 * handle positions and the call log.
 */
#include "FakeController.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "panels/CSLPatchProjectionProps.h"
#include "panels/CSLPolarProjectionProps.h"
#include "panels/CSLWorldProjectionProps.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A float, so that expressions such as 3 * kPi / 2 are worked out in the same precision as the
// values the getters return.
constexpr float kPi = 3.14159265358979f;

// Sends real key strokes, so the field's own handling of the text is tested too. Selecting
// everything first makes the typed text replace the old number instead of being inserted into it,
// and Return confirms the edit.
void Type(CSliderSet& set, unsigned row, const QString& text)
{
    CFloatingPointEditBox& box = *set.m_ppEditBoxes[row];
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}

// Gives a point on the row's handle in the slider set's own coordinates. Rows are taken as 25
// pixels high with the middle at 12, so row 4 is aimed at y = 25 * 4 + 12 = 112. It suits a handle
// on its track; a value held past the track has m_nScreenX beyond the drawn end.
QPoint HandleOf(const CSliderSet& set, unsigned row)
{
    const CSlider& slider = set.m_pSliders[row];
    return QPoint(set.m_nTrackLeft + slider.m_nScreenX + 1, 25 * static_cast<int>(row) + 12);
}

// A move with the left button held (QTest's moves carry no buttons).
void DragTo(QWidget& widget, const QPoint& position)
{
    // A move is not caused by a button, hence Qt::NoButton for the event's own button; the held
    // left button goes in the next argument, the set of buttons that are down. sendEvent delivers
    // at once, so the event can live on the stack.
    QMouseEvent move(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Casting before dividing keeps the fraction that whole-number division would drop. The result is
// not held to 1, as m_nScreenX may lie past m_nTrackEnd.
double HandleFraction(const CSlider& row)
{
    return double(row.m_nScreenX) / double(row.m_nTrackEnd - row.m_nTrackStart);
}

// Collects the labels in row order, so one comparison checks the number of rows, their texts and
// their order.
std::vector<std::string> Labels(const CSliderSet& set)
{
    std::vector<std::string> labels;
    for (unsigned i = 0; i < set.m_nSliderCount; ++i)
        labels.push_back(set.m_ppLabels[i]->text().toStdString());
    return labels;
}

// The three panels started, shown and active, as the properties panel leaves them.
class ProjectionPropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_World.Startup());
        ASSERT_TRUE(m_Patch.Startup());
        ASSERT_TRUE(m_Polar.Startup());
        for (QWidget* panel : {static_cast<QWidget*>(&m_World), static_cast<QWidget*>(&m_Patch),
                               static_cast<QWidget*>(&m_Polar)}) {
            panel->resize(420, 200);
            panel->show();
        }
        m_World.SetActive(true);
        // The two dolly sets take their visibility and active state from this call, and the tests
        // that type into them or drag them need both.
        m_World.ShowAreaLightSettings(true);
        m_Patch.SetActive(true);
        m_Polar.SetActive(true);
        // Lets pending show and layout events run before a test reads handle positions, and before
        // Reset, so that anything they log is dropped as well.
        QApplication::processEvents();
        Reset();
    }
    // Must run between the cases of a loop, because the number of closed undo steps adds up and is
    // compared with 1 each time.
    void Reset()
    {
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
    }
    // Exactly one closed undo step with the reports of one typed edit.
    void ExpectOneTypedStep()
    {
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
        const std::vector<std::string> reports = m_Fake.CallsOf({"SliderPropertyChanged"});
        // Without this check an edit that reported nothing would pass, since the loop below would
        // have nothing to compare. The number of reports is left open; each must be of the typed
        // kind.
        ASSERT_FALSE(reports.empty());
        for (const std::string& report : reports)
            EXPECT_EQ(report, "SliderPropertyChanged(2,0)");
    }

public:
    // Public because the lambdas in the typed-value test reach these members through a
    // ProjectionPropsTest reference, which protected access from the derived test class would not
    // allow. The fake comes first, so it exists before the panels that take it and outlives them.
    CFakeController m_Fake;
    CSLWorldProjectionProps m_World{m_Fake, nullptr};
    CSLPatchProjectionProps m_Patch{m_Fake};
    CSLPolarProjectionProps m_Polar{m_Fake, nullptr};
};

} // namespace

// Before Startup the getters answer fixed values, 0 and a scaler of 1, and the setters can be
// called without harm. The latitude answer is a plain 0 and not the pi / 2 that a row standing at
// 0 degrees converts to. Startup itself then leaves the panels hidden, their sets inactive and the
// controller uncalled.
TEST(ProjectionPropsStartup, GettersAnswerNothingBeforeAndPanelsStartHiddenAndInactive)
{
    CFakeController fake;
    CSLWorldProjectionProps world(fake, nullptr);
    CSLPolarProjectionProps polar(fake, nullptr);
    CSLPatchProjectionProps patch(fake);
    // The polar panel derives from the world panel, so one loop checks both through the base type.
    const CSLWorldProjectionProps* panels[] = {&world, &polar};
    for (const CSLWorldProjectionProps* panel : panels) {
        EXPECT_EQ(panel->GetLatitude(), 0.0f);
        EXPECT_EQ(panel->GetLongtitude(), 0.0f);
        EXPECT_EQ(panel->GetWidth(), 0.0f);
        EXPECT_EQ(panel->GetRotation(), 0.0f);
        EXPECT_EQ(panel->GetDolly(), 0.0f);
        EXPECT_EQ(panel->GetDAScaler(), 1.0f);
    }
    world.SetLocation(1.0f, 1.0f);
    world.SetDAScaler(5.0f);
    world.ShowAreaLightSettings(true);
    patch.SetSize(1.0f, 1.0f);
    EXPECT_EQ(patch.GetHeight(), 0.0f);
    EXPECT_EQ(world.pos(), QPoint(0, 0));
    EXPECT_EQ(world.focusPolicy(), Qt::NoFocus);

    ASSERT_TRUE(world.Startup());
    ASSERT_TRUE(polar.Startup());
    ASSERT_TRUE(patch.Startup());
    EXPECT_TRUE(world.isHidden());
    EXPECT_TRUE(patch.isHidden());
    EXPECT_FALSE(world.GetMainSet()->m_bActive);
    EXPECT_FALSE(polar.GetMainSet()->m_bActive);
    EXPECT_FALSE(patch.GetSliderSet()->m_bActive);
    // The background must stay the same in the inactive and disabled colour groups, which Qt uses
    // when the window loses focus or the panel is disabled.
    EXPECT_EQ(world.palette().color(QPalette::Inactive, QPalette::Window), QColor(30, 30, 30));
    EXPECT_EQ(patch.palette().color(QPalette::Disabled, QPalette::Window), QColor(30, 30, 30));
    EXPECT_TRUE(fake.m_vecCalls.empty());
}

TEST_F(ProjectionPropsTest, RowsReadInTheirOrder)
{
    EXPECT_EQ(Labels(*m_World.GetMainSet()),
              (std::vector<std::string>{"Latitude", "Longitude", "Width", "Height", "Rotation"}));
    EXPECT_EQ(Labels(*m_World.GetSmartDollySet()), std::vector<std::string>{"Smart Dolly"});
    EXPECT_EQ(Labels(*m_World.GetDollySet()), std::vector<std::string>{"Dolly Multiplier"});
    EXPECT_LT(m_World.GetSmartDollySet()->y(), m_World.GetDollySet()->y());
    EXPECT_GT(m_World.GetSmartDollySet()->y(), m_World.GetMainSet()->y());
    EXPECT_EQ(Labels(*m_Polar.GetMainSet()),
              (std::vector<std::string>{"Latitude", "Longitude", "Width", "Height", "Rotation"}));
    EXPECT_EQ(m_Polar.GetMainSet()->m_pSliders[4].m_nId, 5);
    // The polar panel has no dolly set, so the pointer is null and must be checked before use. The
    // two dolly getters still answer, with 0 and 1.
    EXPECT_EQ(m_Polar.GetDollySet(), nullptr);
    EXPECT_EQ(m_Polar.GetDolly(), 0.0f);
    EXPECT_EQ(m_Polar.GetDAScaler(), 1.0f);
    EXPECT_EQ(Labels(*m_Patch.GetSliderSet()),
              (std::vector<std::string>{"Latitude", "Longitude", "Width", "Height"}));
}

// Node values (radians, scales) pushed into the panels show as degrees and scaled sizes, and
// read back unchanged, without a report or an undo step.
TEST_F(ProjectionPropsTest, NodeValuesShowInDegreesAndScaledSizes)
{
    // SetLocation takes the longitude first, while row 0 is the latitude. The latitude pi / 4 is
    // 45 degrees from the node's zero and shows as 45 - 90 = -45; the longitude pi / 2 shows as
    // 90.
    m_World.SetLocation(kPi / 2, kPi / 4);
    m_World.SetSize(0.2f, 0.35f);
    m_World.SetOrientation(-kPi / 2);
    m_World.SetDolly(1.5f);
    m_World.SetDAScaler(12.0f);
    const CSlider* rows = m_World.GetMainSet()->m_pSliders;
    EXPECT_FLOAT_EQ(rows[0].m_fCurrentValue, -45.0f);
    EXPECT_FLOAT_EQ(rows[1].m_fCurrentValue, 90.0f);
    EXPECT_FLOAT_EQ(rows[2].m_fCurrentValue, 20.0f);
    EXPECT_FLOAT_EQ(rows[3].m_fCurrentValue, 35.0f);
    EXPECT_FLOAT_EQ(rows[4].m_fCurrentValue, -90.0f);
    EXPECT_FLOAT_EQ(m_World.GetLongtitude(), kPi / 2);
    EXPECT_FLOAT_EQ(m_World.GetLatitude(), kPi / 4);
    EXPECT_FLOAT_EQ(m_World.GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(m_World.GetHeight(), 0.35f);
    EXPECT_FLOAT_EQ(m_World.GetRotation(), -kPi / 2);
    EXPECT_FLOAT_EQ(m_World.GetDolly(), 1.5f);
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 12.0f);
    EXPECT_FLOAT_EQ(m_World.GetMainSet()->m_ppEditBoxes[1]->GetValue(), 90.0f);

    m_Polar.SetSize(1.0f, 0.3f);
    // The polar rotation row holds 270 as it is, whereas the world panel's rotation row runs from
    // -180 to 180.
    m_Polar.SetOrientation(3 * kPi / 2);
    EXPECT_FLOAT_EQ(m_Polar.GetMainSet()->m_pSliders[2].m_fCurrentValue, 100.0f);
    EXPECT_FLOAT_EQ(m_Polar.GetMainSet()->m_pSliders[4].m_fCurrentValue, 270.0f);
    EXPECT_FLOAT_EQ(m_Polar.GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(m_Polar.GetRotation(), 3 * kPi / 2);

    // The patch panel scales sizes by 10, so 1.5 shows as 15, where the world panel would show
    // 150.
    m_Patch.SetSize(1.5f, 3.0f);
    m_Patch.SetLocation(kPi, kPi);
    EXPECT_FLOAT_EQ(m_Patch.GetSliderSet()->m_pSliders[2].m_fCurrentValue, 15.0f);
    EXPECT_FLOAT_EQ(m_Patch.GetSliderSet()->m_pSliders[3].m_fCurrentValue, 30.0f);
    EXPECT_FLOAT_EQ(m_Patch.GetSliderSet()->m_pSliders[0].m_fCurrentValue, 90.0f);
    EXPECT_FLOAT_EQ(m_Patch.GetWidth(), 1.5f);
    EXPECT_FLOAT_EQ(m_Patch.GetLongtitude(), kPi);

    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    // The greatest depth tells that no step was opened at all; the current depth would read 0
    // again after a step was opened and closed.
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// Values outside a row's range show at its ends.
TEST_F(ProjectionPropsTest, NodeValuesOutsideARowShowAtItsEnds)
{
    // Pushed values stop at the ends and do not wrap: 2 pi is 360 degrees and shows as 359.99, not
    // 0. The latitude -0.5 is about -28.6 degrees, less 90 gives -118.6, and it shows as -90.
    m_World.SetLocation(2 * kPi, -0.5f);
    m_Polar.SetLocation(7.0f, 4.0f);
    m_Patch.SetLocation(2 * kPi, 0.0f);
    EXPECT_FLOAT_EQ(m_World.GetMainSet()->m_pSliders[1].m_fCurrentValue, 359.99f);
    EXPECT_FLOAT_EQ(m_World.GetMainSet()->m_pSliders[0].m_fCurrentValue, -90.0f);
    EXPECT_FLOAT_EQ(m_Polar.GetMainSet()->m_pSliders[1].m_fCurrentValue, 359.99f);
    EXPECT_FLOAT_EQ(m_Polar.GetMainSet()->m_pSliders[0].m_fCurrentValue, 90.0f);
    // The patch longitude ends at 359, not at 359.99 as on the other two panels.
    EXPECT_FLOAT_EQ(m_Patch.GetSliderSet()->m_pSliders[1].m_fCurrentValue, 359.0f);
    m_World.SetLocation(-1.0f, kPi / 2);
    EXPECT_FLOAT_EQ(m_World.GetLongtitude(), 0.0f);
    // A width of 0 is raised to the smallest the row allows, 0.01 there and so 0.0001 for the
    // node. The height 50 would be 5000 in the row and is cut to 1000, which reads back as 10.
    m_World.SetSize(0.0f, 50.0f);
    EXPECT_FLOAT_EQ(m_World.GetWidth(), 0.0001f);
    EXPECT_FLOAT_EQ(m_World.GetHeight(), 10.0f);
}

// Typed values, by hand: latitude -90/0/90 is the node angle 0/pi/2/pi; sizes divide by 100,
// or 10 on the planar panel; each is one closed undo step.
TEST_F(ProjectionPropsTest, TypedValuesGiveNodeValuesInOneUndoStepEach)
{
    struct Case
    {
        const char* m_szPanel;
        CSliderSet* m_pSet;
        unsigned m_nRow;
        const char* m_szTyped;
        float m_fExpected;
        // A plain function pointer is enough because the lambdas capture nothing; the running test
        // is passed in as the argument.
        float (*m_pGet)(ProjectionPropsTest&);
    };
    const Case cases[] = {
        {"3D", m_World.GetMainSet(), 0, "-90", 0.0f,
         [](ProjectionPropsTest& t) { return t.m_World.GetLatitude(); }},
        {"3D", m_World.GetMainSet(), 0, "0", kPi / 2,
         [](ProjectionPropsTest& t) { return t.m_World.GetLatitude(); }},
        {"3D", m_World.GetMainSet(), 0, "90", kPi,
         [](ProjectionPropsTest& t) { return t.m_World.GetLatitude(); }},
        {"3D", m_World.GetMainSet(), 1, "270", 3 * kPi / 2,
         [](ProjectionPropsTest& t) { return t.m_World.GetLongtitude(); }},
        {"3D", m_World.GetMainSet(), 2, "50", 0.5f,
         [](ProjectionPropsTest& t) { return t.m_World.GetWidth(); }},
        {"3D", m_World.GetMainSet(), 3, "400", 4.0f,
         [](ProjectionPropsTest& t) { return t.m_World.GetHeight(); }},
        {"3D", m_World.GetMainSet(), 4, "-45", -kPi / 4,
         [](ProjectionPropsTest& t) { return t.m_World.GetRotation(); }},
        {"3D", m_World.GetDollySet(), 0, "150", 150.0f,
         [](ProjectionPropsTest& t) { return t.m_World.GetDolly(); }},
        {"3D", m_World.GetSmartDollySet(), 0, "5000", 5000.0f,
         [](ProjectionPropsTest& t) { return t.m_World.GetDAScaler(); }},
        {"spherical", m_Polar.GetMainSet(), 3, "80", 0.8f,
         [](ProjectionPropsTest& t) { return t.m_Polar.GetHeight(); }},
        {"spherical", m_Polar.GetMainSet(), 4, "90", kPi / 2,
         [](ProjectionPropsTest& t) { return t.m_Polar.GetRotation(); }},
        {"planar", m_Patch.GetSliderSet(), 2, "50", 5.0f,
         [](ProjectionPropsTest& t) { return t.m_Patch.GetWidth(); }},
        {"planar", m_Patch.GetSliderSet(), 0, "45", 3 * kPi / 4,
         [](ProjectionPropsTest& t) { return t.m_Patch.GetLatitude(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_szPanel) + " row " + std::to_string(c.m_nRow) + " " +
                     c.m_szTyped);
        Reset();
        Type(*c.m_pSet, c.m_nRow, c.m_szTyped);
        // Near 150 and 5000 neighbouring floats lie further apart than this tolerance, so the two
        // dolly cases must match exactly. The others leave room for the conversion: 45 on the
        // patch latitude is 45 + 90 = 135 degrees, or 3 pi / 4.
        EXPECT_NEAR(c.m_pGet(*this), c.m_fExpected, 1e-5f);
        ExpectOneTypedStep();
    }
}

// Double-clicking a row restores its default as a press and a release in one undo step.
TEST_F(ProjectionPropsTest, DoubleClickRestoresTheDefault)
{
    // Moves the rows off their defaults first, so that the double click has something to restore.
    m_World.SetLocation(1.0f, 1.0f);
    m_World.SetSize(0.5f, 0.5f);
    m_World.SetDAScaler(3.0f);
    m_Polar.SetSize(0.3f, 0.3f);
    struct
    {
        CSliderSet* m_pSet;
        unsigned m_nRow;
        float m_fDefault;
    } const cases[] = {{m_World.GetMainSet(), 1, 180.0f},
                       {m_World.GetMainSet(), 2, 20.0f},
                       {m_World.GetSmartDollySet(), 0, 1000.0f},
                       {m_Polar.GetMainSet(), 2, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_fDefault);
        Reset();
        QTest::mouseDClick(c.m_pSet->m_ppLabels[c.m_nRow], Qt::LeftButton, Qt::NoModifier,
                           QPoint(20, 7));
        EXPECT_FLOAT_EQ(c.m_pSet->m_pSliders[c.m_nRow].m_fCurrentValue, c.m_fDefault);
        EXPECT_EQ(m_Fake.CallsOf({"SliderPropertyChanged"}),
                  (std::vector<std::string>{"SliderPropertyChanged(3,0)",
                                            "SliderPropertyChanged(6,0)"}));
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    }
    // The defaults above are in row units; these are the same defaults as the node sees them, 180
    // degrees as pi and 20 as 0.2. The polar width has a default of its own, 100, which is 1.
    EXPECT_FLOAT_EQ(m_World.GetLongtitude(), kPi);
    EXPECT_FLOAT_EQ(m_World.GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(m_Polar.GetWidth(), 1.0f);
}

// Stepping a wrapping field past its end comes round to its start; the planar longitude and
// the latitude stop at their ends.
TEST_F(ProjectionPropsTest, WrappingFieldsComeRound)
{
    struct
    {
        const char* m_szName;
        CSliderSet* m_pSet;
        unsigned m_nRow;
        float m_fStart;
        Qt::Key m_eKey;
        float m_fAfter;
    } const cases[] = {
        {"3D longitude", m_World.GetMainSet(), 1, 359.99f, Qt::Key_Up, 0.0f},
        {"3D rotation", m_World.GetMainSet(), 4, 180.0f, Qt::Key_Up, -180.0f},
        {"3D rotation down", m_World.GetMainSet(), 4, -180.0f, Qt::Key_Down, 180.0f},
        {"spherical rotation", m_Polar.GetMainSet(), 4, 359.99f, Qt::Key_Up, 0.0f},
        {"spherical longitude", m_Polar.GetMainSet(), 1, 0.0f, Qt::Key_Down, 359.99f},
        {"planar longitude", m_Patch.GetSliderSet(), 1, 359.0f, Qt::Key_Up, 359.0f},
        {"3D latitude", m_World.GetMainSet(), 0, 90.0f, Qt::Key_Up, 90.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szName);
        // Puts the start value straight into the row, in row units, so the panel's conversion
        // plays no part. One arrow key then steps past the end and Return confirms the result.
        c.m_pSet->Initialise(c.m_nRow, c.m_fStart);
        CFloatingPointEditBox& box = *c.m_pSet->m_ppEditBoxes[c.m_nRow];
        box.setFocus();
        QTest::keyClick(&box, c.m_eKey);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_NEAR(box.GetValue(), c.m_fAfter, 1e-3);
        // The field and the slider keep separate values, so both are checked after the wrap.
        EXPECT_NEAR(c.m_pSet->m_pSliders[c.m_nRow].m_fCurrentValue, c.m_fAfter, 1e-3);
    }
}

// Split tracks: the left half runs to the maximum, the right half to the over-maximum.
TEST_F(ProjectionPropsTest, SplitRowsReachTheirOverMaximumOnTheRightHalf)
{
    const CSlider& width = m_World.GetMainSet()->m_pSliders[2];
    // A width of 1 is 100 in the row, the maximum, and sits in the middle of the track. A width of
    // 10 is 1000, the over-maximum, and sits at the end.
    m_World.SetSize(1.0f, 0.2f);
    EXPECT_NEAR(HandleFraction(width), 0.5, 0.02);
    m_World.SetSize(10.0f, 0.2f);
    EXPECT_NEAR(HandleFraction(width), 1.0, 0.01);
    EXPECT_FLOAT_EQ(m_World.GetWidth(), 10.0f);
    m_Patch.SetSize(10.0f, 0.2f);
    EXPECT_FLOAT_EQ(m_Patch.GetWidth(), 10.0f);
    m_Patch.SetSize(11.0f, 0.2f);
    EXPECT_FLOAT_EQ(m_Patch.GetWidth(), 10.0f);
}

// Smart Dolly goes past its track: dragged beyond the end, typed, or pushed from the node,
// where a value above the track is kept so that the next write-back does not lose it and a
// drag goes on from it.
TEST_F(ProjectionPropsTest, SmartDollyGoesBeyondItsTrack)
{
    CSliderSet& set = *m_World.GetSmartDollySet();
    // Starts at 1000, the end of the track, so a drag to the right can only go beyond it.
    m_World.SetDAScaler(1000.0f);
    const QPoint handle = HandleOf(set, 0);
    QTest::mousePress(&set, Qt::LeftButton, Qt::NoModifier, handle);
    DragTo(set, handle + QPoint(40, 0));
    QTest::mouseRelease(&set, Qt::LeftButton, Qt::NoModifier, handle + QPoint(40, 0));
    EXPECT_GT(m_World.GetDAScaler(), 1000.0f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);

    Reset();
    m_World.SetDAScaler(250000.0f);
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 250000.0f);
    EXPECT_FLOAT_EQ(set.m_ppEditBoxes[0]->GetValue(), 250000.0f);
    m_World.SetDAScaler(2.0f);
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 2.0f);
    // Values that are not finite are not kept the way 250000 is: infinity becomes 1000, the end of
    // the track, and NaN becomes 0.01.
    m_World.SetDAScaler(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 1000.0f);
    m_World.SetDAScaler(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 0.01f);
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());

    // Held past the track, the handle is drawn at its end and a drag of it goes on from the
    // value: a pixel there is worth (1000 - 50) x 10 over the track's length.
    m_World.SetDAScaler(250000.0f);
    const CSlider& row = set.m_pSliders[0];
    EXPECT_GT(row.m_nScreenX, row.m_nTrackEnd);
    // Worked out from the track's end and not with HandleOf, because m_nScreenX now lies past the
    // track and would give a point away from the drawn handle.
    const QPoint end(set.m_nTrackLeft + row.m_nTrackEnd + 1, 12);
    QTest::mousePress(&set, Qt::LeftButton, Qt::NoModifier, end);
    // The press alone must not change the value. Taking it from the mouse position here would pull
    // 250000 down to about 1000.
    EXPECT_FLOAT_EQ(m_World.GetDAScaler(), 250000.0f);
    DragTo(set, end - QPoint(1, 0));
    QTest::mouseRelease(&set, Qt::LeftButton, Qt::NoModifier, end - QPoint(1, 0));
    // The right half covers 9500 in half the length under the usual split, but the drag rate used
    // here spreads it as stated above: on a track of 190 pixels one pixel would be worth 50.
    const float pixel = 9500.0f / static_cast<float>(row.m_nTrackEnd - row.m_nTrackStart);
    EXPECT_NEAR(m_World.GetDAScaler(), 250000.0f - pixel, pixel);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
}

TEST_F(ProjectionPropsTest, RowStatesFollowTheProperties)
{
    QWidget& world = m_World;
    // Hides both dolly sets and switches the dolly multiplier off; the call with true brings them
    // back active.
    m_World.ShowAreaLightSettings(false);
    EXPECT_FALSE(m_World.GetDollySet()->isVisibleTo(&world));
    EXPECT_FALSE(m_World.GetSmartDollySet()->isVisibleTo(&world));
    EXPECT_FALSE(m_World.GetDollySet()->m_bActive);
    m_World.ShowAreaLightSettings(true);
    EXPECT_TRUE(m_World.GetDollySet()->isVisibleTo(&world));
    EXPECT_TRUE(m_World.GetSmartDollySet()->m_bActive);

    CSliderSet& main = *m_World.GetMainSet();
    // Switches off the rotation row alone; the height field above it stays enabled. The drag that
    // follows must leave the rotation at 0, so the row has to refuse the mouse as well as the
    // keyboard.
    m_World.EnableBasicRotations(false);
    EXPECT_FALSE(main.m_ppEditBoxes[4]->isEnabled());
    EXPECT_TRUE(main.m_ppEditBoxes[3]->isEnabled());
    const QPoint handle = HandleOf(main, 4);
    QTest::mousePress(&main, Qt::LeftButton, Qt::NoModifier, handle);
    DragTo(main, handle + QPoint(30, 0));
    QTest::mouseRelease(&main, Qt::LeftButton, Qt::NoModifier, handle + QPoint(30, 0));
    EXPECT_EQ(m_World.GetRotation(), 0.0f);
    m_World.EnableBasicRotations(true);
    EXPECT_TRUE(main.m_ppEditBoxes[4]->isEnabled());

    m_World.SetActive(false);
    EXPECT_FALSE(main.m_bActive);
    // SetActive on the world panel reaches the main set but not the dolly set, whose state follows
    // ShowAreaLightSettings.
    EXPECT_TRUE(m_World.GetDollySet()->m_bActive);
    m_Patch.SetActive(false);
    EXPECT_FALSE(m_Patch.GetSliderSet()->m_ppEditBoxes[0]->isEnabled());
}
