/*
 * Drives the brightness and alpha rows with program calls, typed text and mouse drags, first as a
 * widget alone over the fake controller and then inside the node panel. The fake's call log shows
 * which originator each kind of edit reports, and its undo counters show that a gesture opens and
 * closes one step. Brightness is held as a multiplier but shown as a percentage, while alpha is
 * shown unscaled. The widget must be started before its values mean anything, and laid out before
 * a handle position can be used for the mouse.
 */
#include "FakeController.h"
#include "NodeGuiHandlerFixture.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "panels/CSLMasterVisibilitySliders.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace
{
// Local position of a row's handle in the set.
QPoint HandleOf(const CSliderSet& set, unsigned row)
{
    // Rows are 25 pixels high, so row 1 is hit at y = 25 + 12 = 37. The handle's m_nScreenX is
    // relative to the track's left edge, which is why m_nTrackLeft is added.
    const CSlider& slider = set.m_pSliders[row];
    return QPoint(set.m_nTrackLeft + slider.m_nScreenX + 1, 25 * static_cast<int>(row) + 12);
}

// A move with the left button held (QTest's moves carry no buttons).
void DragTo(QWidget& widget, const QPoint& position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event may live on the stack.
    QApplication::sendEvent(&widget, &move);
}

void Type(CFloatingPointEditBox& box, const QString& text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}
} // namespace

// Supplies a started, active and shown slider widget of fixed size, so the tests can read track
// positions and send input at once.
class MasterSlidersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Sliders.Startup());
        m_Sliders.resize(400, 60);
        m_Sliders.SetActive(true);
        m_Sliders.ShowPropertyPanel();
        QApplication::processEvents();
    }

    CSliderSet& Set() const { return *m_Sliders.GetSliderSet(); }

    // Declared before the sliders because they take a reference to it on construction; members are
    // destroyed in reverse order, so it also outlives them.
    CFakeController m_Fake;
    CSLMasterVisibilitySliders m_Sliders{m_Fake};
};

TEST(MasterSlidersTest, NothingBeforeStartupAndHiddenAndInactiveAfter)
{
    CFakeController fake;
    CSLMasterVisibilitySliders sliders(fake);
    EXPECT_FLOAT_EQ(sliders.GetMasterValue(), 0.0f);
    EXPECT_FLOAT_EQ(sliders.GetMasterAlpha(), 0.0f);
    // Activation before Startup has no effect: the focus policy stays NoFocus, and the slider set
    // is still inactive once Startup has run.
    sliders.SetActive(true);
    EXPECT_EQ(sliders.focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(sliders.Startup());
    EXPECT_TRUE(sliders.isHidden());
    EXPECT_FALSE(sliders.GetSliderSet()->m_bActive);
    // Startup moves both values from 0 to the neutral multiplier 1.
    EXPECT_FLOAT_EQ(sliders.GetMasterValue(), 1.0f);
    EXPECT_FLOAT_EQ(sliders.GetMasterAlpha(), 1.0f);
    EXPECT_EQ(sliders.palette().color(QPalette::Window), QColor(30, 30, 30));
    EXPECT_TRUE(fake.m_vecCalls.empty());
}

// Brightness is shown in percent on a split track: 100 in the middle, 2000 at the right end.
TEST_F(MasterSlidersFixture, ValuesSetByTheProgramMoveTheHandlesWithoutAReport)
{
    const CSlider& brightness = Set().m_pSliders[0];
    m_Sliders.SetMasterValue(1.0f);
    EXPECT_FLOAT_EQ(brightness.m_fCurrentValue, 100.0f);
    const int middle =
        brightness.m_nTrackStart + (brightness.m_nTrackEnd - brightness.m_nTrackStart) / 2;
    // One pixel of tolerance absorbs the rounding of the integer halving.
    EXPECT_NEAR(brightness.m_nScreenX, middle, 1);
    m_Sliders.SetMasterValue(20.0f);
    EXPECT_EQ(brightness.m_nScreenX, brightness.m_nTrackEnd);
    EXPECT_FLOAT_EQ(m_Sliders.GetMasterValue(), 20.0f);
    // Above the track the value stays and the field shows it; the handle stands past the end.
    m_Sliders.SetMasterValue(1000.0f);
    EXPECT_FLOAT_EQ(m_Sliders.GetMasterValue(), 1000.0f);
    // The field shows percent: 1000 times 100 is 100000, far above the 2000 at the track's end.
    EXPECT_EQ(Set().m_ppEditBoxes[0]->text(), "100000");
    EXPECT_GT(brightness.m_nScreenX, brightness.m_nTrackEnd);
    m_Sliders.SetMasterAlpha(0.25f);
    EXPECT_FLOAT_EQ(m_Sliders.GetMasterAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(Set().m_ppEditBoxes[1]->GetValue(), 0.25f);
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

TEST_F(MasterSlidersFixture, RowsReportWithTheKitOriginatorsAndTheRefreshFlag)
{
    // Starting at 0.5 leaves the handle room to travel left. Its position must be read after this
    // call, since setting the value moves it.
    m_Sliders.SetMasterAlpha(0.5f);
    const QPoint handle = HandleOf(Set(), 1);
    QTest::mousePress(&Set(), Qt::LeftButton, Qt::NoModifier, handle);
    DragTo(Set(), handle - QPoint(20, 0));
    QTest::mouseRelease(&Set(), Qt::LeftButton, Qt::NoModifier, handle - QPoint(30, 0));
    EXPECT_EQ(m_Fake.m_vecCalls.front(), "SliderInitialiseUndo(0)");
    // The arguments are the originator and the refresh flag. The first report of the drag carries
    // 3 and the last carries 6; the undo step is opened before either.
    EXPECT_EQ(m_Fake.m_vecCalls[1], "SliderPropertyChanged(3,1)");
    EXPECT_EQ(m_Fake.CallsOf({"SliderPropertyChanged"}).back(), "SliderPropertyChanged(6,1)");
    EXPECT_EQ(m_Fake.m_vecCalls.back(), "StopRefresh()");
    EXPECT_LT(m_Sliders.GetMasterAlpha(), 0.5f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
}

// Typed brightness goes past the track's 2000 up to the field's limit.
TEST_F(MasterSlidersFixture, TypedBrightnessIsAcceptedBeyondTheTrack)
{
    Type(*Set().m_ppEditBoxes[0], "5000");
    // 5000 percent is stored as the multiplier 50.
    EXPECT_FLOAT_EQ(m_Sliders.GetMasterValue(), 50.0f);
    const std::vector<std::string> reports = m_Fake.CallsOf({"SliderPropertyChanged"});
    // Without this check an empty log would pass the loop below unnoticed.
    ASSERT_FALSE(reports.empty());
    for (const std::string& report : reports)
        EXPECT_EQ(report, "SliderPropertyChanged(2,1)");
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    // A new width lays the track out again; the value must not be recomputed from a handle that
    // cannot show 5000.
    m_Sliders.resize(300, 60);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(m_Sliders.GetMasterValue(), 50.0f);
}

// Through the panel: each row's edit writes the node's multiplier inside exactly one undo step.
TEST_F(NodeGuiHandlerFixture, MasterRowsWriteTheNodeInOneUndoStepEach)
{
    m_pNode->m_RenderableNodeData.m_fValueMultiplier = 2.5f;
    m_pNode->m_RenderableNodeData.m_fAlphaMultiplier = 0.5f;
    m_pHandler->UpdateProperties();
    CSLMasterVisibilitySliders& master = *Panel().GetMasterVisibilitySliders();
    // The node's 2.5 appears as 250 percent, and filling the rows must not call the controller.
    EXPECT_FLOAT_EQ(master.GetSliderSet()->GetSliderPos(0), 250.0f);
    EXPECT_FLOAT_EQ(master.GetSliderSet()->GetSliderPos(1), 0.5f);
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());

    // The panel needs a real layout before handle positions are used for the drag below.
    m_Window.resize(600, 400);
    m_Window.show();
    QApplication::processEvents();
    Type(*master.GetSliderSet()->m_ppEditBoxes[0], "5000");
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 50.0f);
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, 0.5f);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);

    Type(*master.GetSliderSet()->m_ppEditBoxes[1], "0.25");
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, 0.25f);
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 50.0f);
    // The counters are not reset between the edits, so the closed steps add up to 1, 2 and 3.
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 2);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);

    CSliderSet& set = *master.GetSliderSet();
    // Taken after alpha was typed as 0.25, so the press lands on the handle's new place.
    const QPoint handle = HandleOf(set, 1);
    QTest::mousePress(&set, Qt::LeftButton, Qt::NoModifier, handle);
    DragTo(set, handle + QPoint(15, 0));
    QTest::mouseRelease(&set, Qt::LeftButton, Qt::NoModifier, handle + QPoint(25, 0));
    EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, set.GetSliderPos(1));
    EXPECT_GT(m_pNode->m_RenderableNodeData.m_fAlphaMultiplier, 0.25f);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 3);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    // A maximum depth of 1 over all three edits shows that no step was opened inside another.
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 1);
}
