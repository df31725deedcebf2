/*
 * Tests a helper that gives a widget a cursor for a mode and takes it away again, and a button
 * that turns horizontal dragging into whole steps. The cursor tests tell table entries apart by
 * their hot spots and check Qt's own-cursor attribute after each start and finish. The button
 * tests send press, move and release events at chosen positions and collect the emitted steps in a
 * vector. Both fixtures hold their widget inside a parent, since unsetting the cursor is visible
 * there.
 */
#include "LogCapture.h"
#include "kit/CDragButton.h"
#include "kit/CZarimCursorControl.h"
#include "kit/Kit3Resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

// eModeMissing is left out of the table on purpose to drive the failing look-up; its number 7 is
// what the log must show.
enum eTestMode
{
    eModeA = 1,
    eModeB = 2,
    eModeMissing = 7
};

// Hot spots tell the cursors apart; mode B is listed twice and the later entry counts.
const CZarimCursor<eTestMode> g_cTable[] = {
    {":res/Cursors/DragCursor.png", eModeA, 1, 1},
    {":res/Cursors/DragCursor.png", eModeB, 2, 2},
    {":res/Cursors/DragCursor.png", eModeB, 5, 6},
};

class CursorControlTest : public ::testing::Test
{
protected:
    CursorControlTest()
        : m_widget(&m_parent)
    {
        // The table names its images by resource path, so the resources must be registered before
        // a cursor is started, or its pixmap would be null.
        RegisterKit3Resources();
    }

    // Only a child widget drops its own cursor when unset; a window keeps the attribute.
    bool HasOwnCursor() const { return m_widget.testAttribute(Qt::WA_SetCursor); }

    // The parent must be declared before its child. Members are destroyed in reverse order, so the
    // child detaches first and the parent does not try to delete an object it does not own on the
    // heap.
    QWidget m_parent;
    QWidget m_widget;
    LogCapture m_log;
};

TEST_F(CursorControlTest, StartShowsTheModesCursorAndFinishRemovesIt)
{
    CZarimCursorControl<eTestMode> control(&m_widget, g_cTable, 3);
    EXPECT_TRUE(control.Start(eModeA));
    EXPECT_EQ(m_widget.cursor().hotSpot(), QPoint(1, 1));
    EXPECT_FALSE(m_widget.cursor().pixmap().isNull());
    // A mode may replace another without a finish in between. Hot spot (5, 6) rather than (2, 2)
    // shows that the later entry for mode B won.
    EXPECT_TRUE(control.Start(eModeB));
    EXPECT_EQ(m_widget.cursor().hotSpot(), QPoint(5, 6));
    EXPECT_TRUE(control.Finish());
    EXPECT_FALSE(HasOwnCursor());
    // A second finish has nothing to remove and says so by returning false.
    EXPECT_FALSE(control.Finish());
}

// A failed start also drops the cursor of the mode before it, so the widget is not left showing a
// mode that has ended. The following finish then has nothing to do.
TEST_F(CursorControlTest, MissingModeLogsItsNumberAndLeavesTheNormalCursor)
{
    CZarimCursorControl<eTestMode> control(&m_widget, g_cTable, 3);
    ASSERT_TRUE(control.Start(eModeA));
    m_log.Clear();
    EXPECT_FALSE(control.Start(eModeMissing));
    EXPECT_FALSE(HasOwnCursor());
    EXPECT_EQ(m_log.Text(), "CzarimCursorControl::Start - Cannot find ( 7 ) in cursor map");
    EXPECT_FALSE(control.Finish());
}

TEST_F(CursorControlTest, NullTableOrWidgetRefusesEverything)
{
    // The count of 3 does not match the null table, so the pointer has to be tested before the
    // count is used.
    CZarimCursorControl<unsigned int> noTable(&m_widget, nullptr, 3);
    EXPECT_FALSE(noTable.Start(0u));
    EXPECT_FALSE(HasOwnCursor());
    // Drops what the first control logged, leaving just the two messages for the null widget to
    // compare.
    m_log.Clear();
    CZarimCursorControl<eTestMode> noWidget(nullptr, g_cTable, 3);
    EXPECT_FALSE(noWidget.Start(eModeA));
    EXPECT_FALSE(noWidget.Finish());
    EXPECT_EQ(m_log.Text(),
              "CZarimCursorControl::Start - Not attached to parent\n"
              "CZarimCursorControl::Finish - Not attached to parent");
}

// A drag button 200 pixels wide, its steps recorded.
class DragButtonTest : public ::testing::Test
{
protected:
    DragButtonTest()
        : m_button("Drag", &m_parent)
    {
        m_button.resize(200, 24);
        QObject::connect(&m_button, &CDragButton::signalStep,
                         [this](int steps) { m_vecSteps.push_back(steps); });
    }

    // Follows Qt's convention for mouse events: a move names no changed button, and the buttons
    // argument is the state after the event. A release of the last button therefore passes
    // NoButton.
    void Mouse(QEvent::Type type, float x, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button =
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, 10), m_button.mapToGlobal(QPoint(int(x), 10)), button,
                          buttons, modifiers);
        QApplication::sendEvent(&m_button, &event);
    }

    QWidget m_parent;
    CDragButton m_button;
    std::vector<int> m_vecSteps;
};

// One drag: the moves are positions that follow a press at 100, and the steps are the values the
// signal must carry, in order. A move that completes no step adds no entry.
struct StepCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* m_pszName;
    Qt::KeyboardModifiers m_eModifiers;
    bool m_bInvert;
    std::vector<float> m_vecMoves;
    std::vector<int> m_vecSteps;
};

class DragButtonSteps : public DragButtonTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(DragButtonSteps, EveryWholeStepOfTravelIsReported)
{
    const StepCase& c = GetParam();
    m_button.Startup(5.0f, c.m_bInvert);
    Mouse(QEvent::MouseButtonPress, 100.0f, Qt::LeftButton);
    for (float x : c.m_vecMoves)
        Mouse(QEvent::MouseMove, x, Qt::LeftButton, c.m_eModifiers);
    EXPECT_EQ(m_vecSteps, c.m_vecSteps);
}

// A step takes 5 pixels, 1 with Shift and 25 with Control, and unused travel carries over. Left:
// 93 is -7, giving -1 and keeping -2; 88 adds -5, and -7 gives -1 again. Control: 12 and 24 pixels
// give nothing, the 25th completes a step. Inverted: +12 gives -2 and keeps 2; moving to 88 adds
// -24, and -22 gives 4 after the sign change.
INSTANTIATE_TEST_SUITE_P(
    Moves, DragButtonSteps,
    ::testing::Values(
        // 12 pixels make 2 steps and keep 2; 3 more complete the third.
        StepCase{"RightKeepsTheRemainder", Qt::NoModifier, false, {112.0f, 115.0f}, {2, 1}},
        StepCase{"Left", Qt::NoModifier, false, {93.0f, 88.0f}, {-1, -1}},
        StepCase{"ShiftIsFiner", Qt::ShiftModifier, false, {112.0f}, {12}},
        StepCase{"ControlIsCoarser", Qt::ControlModifier, false, {112.0f, 124.0f, 125.0f}, {1}},
        StepCase{"SlowDragStillSteps", Qt::NoModifier, false, {102.0f, 104.0f, 106.0f}, {1}},
        StepCase{"InvertedRightIsNegative", Qt::NoModifier, true, {112.0f, 88.0f}, {-2, 4}}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The button does not go down on a press, so a drag cannot end in a click. The move to 150 after
// the release adds no step, which shows that the release ended the drag; the 10 pixels before it
// gave the single entry 2.
TEST_F(DragButtonTest, MovesWithoutAPressEmitNothingAndTheButtonIsNeverClicked)
{
    QSignalSpy clicked(&m_button, &QPushButton::clicked);
    QSignalSpy complete(&m_button, &CDragButton::signalChangesComplete);
    Mouse(QEvent::MouseMove, 150.0f, Qt::NoButton);
    EXPECT_TRUE(m_vecSteps.empty());
    Mouse(QEvent::MouseButtonPress, 100.0f, Qt::LeftButton);
    EXPECT_FALSE(m_button.isDown());
    Mouse(QEvent::MouseMove, 110.0f, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 110.0f, Qt::NoButton);
    Mouse(QEvent::MouseMove, 150.0f, Qt::NoButton);
    EXPECT_EQ(m_vecSteps, std::vector<int>{2});
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

// Sends the full sequence Qt delivers for a double click, where the second press arrives as
// MouseButtonDblClick. Both releases report completed changes, so a listener hears that signal
// twice beside the one reset.
TEST_F(DragButtonTest, DoubleClickAsksForAReset)
{
    QSignalSpy reset(&m_button, &CDragButton::signalReset);
    QSignalSpy complete(&m_button, &CDragButton::signalChangesComplete);
    Mouse(QEvent::MouseButtonPress, 50.0f, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 50.0f, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, 50.0f, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 50.0f, Qt::NoButton);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(complete.count(), 2);
}

TEST_F(DragButtonTest, DragCursorShowsOverTheButtonAndWhileDragging)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&m_button, &enter);
    EXPECT_TRUE(m_button.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(m_button.cursor().hotSpot(), QPoint(16, 16));
    EXPECT_FALSE(m_button.cursor().pixmap().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_button, &leave);
    EXPECT_FALSE(m_button.testAttribute(Qt::WA_SetCursor));
    // The pointer has left by now, so it is the press itself that brings the cursor back, and the
    // release takes it away.
    Mouse(QEvent::MouseButtonPress, 50.0f, Qt::LeftButton);
    EXPECT_TRUE(m_button.testAttribute(Qt::WA_SetCursor));
    Mouse(QEvent::MouseButtonRelease, 50.0f, Qt::NoButton);
    EXPECT_FALSE(m_button.testAttribute(Qt::WA_SetCursor));
}

} // namespace
