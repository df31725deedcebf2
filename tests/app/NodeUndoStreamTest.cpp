// Streamed edits (sliders, geometry steps, nudges) become one undo step after the quiet time or
// at once when the edit ends; the quiet timer's timeout is run directly.
#include "NodeControllerFixture.h"

#include "scene/lightnode/CLNSuperLight.h"

#include "kit/CFloatingPointEditBox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace
{
constexpr float g_fTwoPi = 6.2831855f;
constexpr float g_fPi = 3.1415927f;

// Looks the timer up in Qt's object tree. findChild searches all descendants and answers null when
// there is none, so the first test asserts on it before reading it. A second QTimer under the
// controller could be returned instead.
QTimer* RefreshTimer(CMainUI& controller)
{
    return controller.findChild<QTimer*>();
}
} // namespace

TEST_F(NodeControllerTest, ThreeSliderMovesWithinTheQuietTimeUndoAsOneStep)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    const float width = node->GetScaleX();
    // Each move follows the order of a slider: the undo state is opened before the node changes,
    // then the change is reported, then the quiet time restarts. Opening it after UpdateDimensions
    // would record 0.3 as the old width instead of the original one.
    for (float value : {0.3f, 0.4f, 0.5f}) {
        m_controller->SliderInitialiseUndo(UT_NODE_CHANGE);
        node->UpdateDimensions(value, node->GetScaleY());
        m_controller->SliderPropertyChanged(static_cast<ePropChangeOriginator>(0), false);
        m_controller->StartRefresh();
    }
    ASSERT_NE(RefreshTimer(*m_controller), nullptr);
    EXPECT_TRUE(RefreshTimer(*m_controller)->isActive());
    EXPECT_EQ(RefreshTimer(*m_controller)->interval(), 2000);
    EXPECT_TRUE(RefreshTimer(*m_controller)->isSingleShot());
    EXPECT_TRUE(m_controller->DraggingMouse());
    EXPECT_FALSE(StepsClosed());

    // Runs the timeout's slot by hand, which spares the test the 2000 ms wait.
    m_controller->slotRefreshTimer();
    EXPECT_TRUE(StepsClosed());
    EXPECT_FALSE(m_controller->DraggingMouse());

    m_controller->slotMenuEditUndo();
    EXPECT_FLOAT_EQ(node->GetScaleX(), width);
    m_controller->slotMenuEditRedo();
    EXPECT_FLOAT_EQ(Nodes()[0]->GetScaleX(), 0.5f);
    m_controller->slotMenuEditUndo();
    // The undo before this one took the width back from 0.5 in one go. Had 0.3 and 0.4 been steps
    // of their own, this one would only change the width again and the light would still exist.
    m_controller->slotMenuEditUndo();
    EXPECT_TRUE(Nodes().empty()) << "the second undo reverses the creation";
}

TEST_F(NodeControllerTest, NudgeThenDeselectClosesTheStepAtOnce)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    const float longitude = node->GetLongitude();
    m_controller->slotCanvas_move_node_left();
    m_controller->slotCanvas_move_node_left();
    // Left adds to the longitude; both nudges gather in the same open step.
    EXPECT_NEAR(node->GetLongitude(), longitude + 2 * Across(), 1e-6f);
    EXPECT_TRUE(m_controller->DraggingMouse());
    EXPECT_FALSE(StepsClosed());

    m_controller->slotMenuEditDeselect();
    EXPECT_TRUE(StepsClosed());
    EXPECT_FALSE(m_controller->DraggingMouse());
    // The timer has to stop as well, or its timeout would come later for a step that is already
    // closed.
    EXPECT_FALSE(RefreshTimer(*m_controller)->isActive());
    EXPECT_EQ(m_list->GetCurrentItemNode(), nullptr);

    m_controller->slotMenuEditUndo();
    EXPECT_FLOAT_EQ(Nodes()[0]->GetLongitude(), longitude);
}

TEST_F(NodeControllerTest, NudgeThenSelectingAnotherNodeKeepsTheStepOpenForItsOwnNode)
{
    CreateLights(2);
    CLightNodeBase* first = Nodes()[0];
    CLightNodeBase* second = Nodes()[1];
    const float latitude = second->GetLatitude();
    // The nudge acts on the current node, which after CreateLights(2) is the second light.
    m_controller->slotCanvas_move_node_down();
    EXPECT_NEAR(second->GetLatitude(), latitude + Down(), 1e-6f);

    m_controller->CanvasLightNodeSelected(static_cast<int>(first->m_nNodeId));
    EXPECT_EQ(m_controller->GetCurrentNode(), first);
    EXPECT_FALSE(StepsClosed());
    m_controller->slotRefreshTimer();
    EXPECT_TRUE(StepsClosed());

    // Taken after the step has closed and before the undo, so the redo can be compared with the
    // complete state of both nodes.
    const std::vector<CNodeState> moved = States();
    m_controller->slotMenuEditUndo();
    EXPECT_FLOAT_EQ(Nodes()[1]->GetLatitude(), latitude);
    // The first light is current by now, yet the undo must leave it alone: the step belongs to the
    // node that was nudged.
    EXPECT_EQ(Nodes()[0]->GetLatitude(), moved[0].m_fLatitude);
    m_controller->slotMenuEditRedo();
    EXPECT_EQ(States(), moved);
}

TEST_F(NodeControllerTest, NudgesWrapTheLongitudeAndClampTheLatitude)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    // Both angles start at their lower end. Right would make the longitude negative, so it wraps
    // to two pi less one step; up would make the latitude negative, so it stays at 0.
    node->UpdatePosition(0.0f, 0.0f);
    m_controller->NudgeItem(CMainUI::eKNN_Right);
    EXPECT_NEAR(node->GetLongitude(), g_fTwoPi - Across(), 1e-5f);
    m_controller->NudgeItem(CMainUI::eKNN_Up);
    EXPECT_FLOAT_EQ(node->GetLatitude(), 0.0f);
    // The other end of the latitude is pi, where a nudge down has no effect.
    node->UpdatePosition(1.0f, g_fPi);
    m_controller->NudgeItem(CMainUI::eKNN_Down);
    EXPECT_FLOAT_EQ(node->GetLatitude(), g_fPi);
    m_controller->ChangesComplete();
    EXPECT_TRUE(StepsClosed());
}

TEST_F(NodeControllerTest, GeometryStepsKeepTheirLimits)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    node->UpdateDimensions(10.0f, 5.0f);
    // The width is already at its maximum of 10, so the height must not grow either, or the 2:1
    // aspect would be lost.
    m_controller->ScaleAspectLockedStep(1);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 10.0f);
    EXPECT_FLOAT_EQ(node->GetScaleY(), 5.0f);
    m_controller->ScaleWidthStep(1);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 10.0f);
    // Two steps of 0.005 take the width to 9.99. The height follows in proportion, 5 * 9.99 / 10 =
    // 4.995.
    m_controller->ScaleAspectLockedStep(-2);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 9.99f);
    EXPECT_FLOAT_EQ(node->GetScaleY(), 5.0f - 0.005f);

    node->UpdateDimensions(0.012f, 0.5f);
    // A full step would give 0.012 - 0.005 = 0.007, so the width stops at its minimum of 0.01.
    m_controller->ScaleWidthStep(-1);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 0.01f);
    m_controller->ScaleAspectLockedStep(-1);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 0.01f);
    // Four steps of 0.005 on 0.5 make 0.52, which also shows that the locked step at the minimum
    // width left the height unchanged.
    m_controller->ScaleHeightStep(4);
    EXPECT_FLOAT_EQ(node->GetScaleY(), 0.52f);

    node->UpdateDAScaler(0.012f);
    m_controller->SmartDollyStep(-1);
    EXPECT_FLOAT_EQ(node->GetDAScaler(), 0.01f);

    // The Light Controls' brightness drag stops at the Brightness row's minimum, 0.
    auto* light = dynamic_cast<CLNSuperLight*>(node);
    ASSERT_NE(light, nullptr);
    light->m_RenderableNodeData.m_fValueMultiplier = 1.0f;
    // The two steps further down add 0.01, or 0.005 each. At that rate 300 steps down from 1 would
    // end at -0.5, hence the stop at 0.
    m_panel->slotLuminosityStep(-300);
    EXPECT_FLOAT_EQ(light->m_RenderableNodeData.m_fValueMultiplier, 0.0f);
    m_panel->slotLuminosityStep(2);
    EXPECT_FLOAT_EQ(light->m_RenderableNodeData.m_fValueMultiplier, 0.01f);

    EXPECT_FALSE(StepsClosed());
    m_controller->ResetRotations();
    EXPECT_TRUE(StepsClosed()) << "resetting the rotations closes the step at once";
}

TEST_F(NodeControllerTest, UndoWithNothingToUndoChangesNothingAndShowsNothing)
{
    m_controller->slotMenuEditUndo();
    m_controller->slotMenuEditRedo();
    EXPECT_TRUE(m_dialogs.m_vErrors.empty());
    // With no step open there is nothing to finalise, and the call says so by returning false.
    EXPECT_FALSE(m_controller->FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE));
}

TEST_F(NodeControllerTest, StopRefreshWaitWithoutACurrentNodeClearsTheFlags)
{
    m_controller->SliderPropertyChanged(static_cast<ePropChangeOriginator>(0), false);
    m_controller->SetDraggingNodeOnCanvas(true);
    // Ends the slider's wait but not the canvas drag. DraggingMouse covers both, so it stays true
    // until the canvas flag is cleared too.
    m_controller->StopRefreshWait();
    EXPECT_TRUE(m_controller->DraggingMouse());
    m_controller->SetDraggingNodeOnCanvas(false);
    EXPECT_FALSE(m_controller->DraggingMouse());
}

TEST_F(NodeControllerTest, SelectNextStepsAFocusedNumericBoxInsteadOfTheSelection)
{
    CreateLights(2);
    CLightNodeBase* current = m_controller->GetCurrentNode();
    QWidget window;
    auto* box = new CFloatingPointEditBox(&window, QPoint(0, 0), 0.0f, 10.0f, 2, 0.5f, "", false);
    box->Startup(5.0f);
    window.show();
    // Qt reports a focus widget only for the active window, so the window is shown and activated
    // before the box takes the focus.
    QApplication::setActiveWindow(&window);
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    int edits = 0;
    QObject::connect(box, &CFloatingPointEditBox::itemEditBoxUpdated, [&edits] { ++edits; });

    // Next lowers the value by the box's step of 0.5 and previous raises it: 5.0, 4.5, 5.0, 5.5.
    // Each of the three steps signals one edit.
    m_controller->slotNodelist_select_next();
    EXPECT_FLOAT_EQ(box->GetValue(), 4.5f);
    m_controller->slotNodelist_select_previous();
    m_controller->slotNodelist_select_previous();
    EXPECT_FLOAT_EQ(box->GetValue(), 5.5f);
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(m_controller->GetCurrentNode(), current);

    // Once the box has lost the focus, the same slot moves the selection again.
    box->clearFocus();
    window.hide();
    m_controller->slotNodelist_select_next();
    EXPECT_EQ(m_controller->GetCurrentNode(), Nodes()[0]);
}
