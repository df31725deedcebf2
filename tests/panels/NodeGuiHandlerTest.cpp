/*
 * Tests the node GUI handler as the link between the super light panel, the current node and the
 * controller. A change enters with an originator, which decides whether the panel is copied into
 * the node or refreshed from it, and which redraw calls follow. Most expectations compare the
 * fake's whole call log, so the order of calls matters as much as their presence. Other tests
 * cover the dock, the openers of the picker tools and when the panel or colour picker may be
 * shown.
 */
#include "NodeGuiHandlerFixture.h"

#include "panels/CSLMasterVisibilitySliders.h"

#include <QDockWidget>
#include <QObject>
#include <QScrollArea>

#include <vector>

using Calls = std::vector<std::string>;

TEST_F(NodeGuiHandlerFixture, StartupDocksThePanelAtTheBottomAsLightProperties)
{
    QDockWidget* dock = m_pHandler->GetDockWindow();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Light Properties");
    EXPECT_EQ(m_Window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
    ASSERT_NE(scroll, nullptr);
    // The panel may sit at any depth inside the scrolled widget, so ancestry is checked, not
    // identity.
    EXPECT_TRUE(scroll->widget()->isAncestorOf(&Panel()));
    EXPECT_EQ(m_pHandler->GetGUISize(), Panel().geometry());
}

// Originator -> what the controller is asked, with and without the thumbnail flag. 1 and 4 and
// 7 only refresh the panel; 2, 3 and 5 redraw the canvas from what it holds; 6 and the rest
// re-render it; 5 never renders previews; a value outside 1 to 7 leaves the light camera alone.
TEST_F(NodeGuiHandlerFixture, ChangesAreRoutedByTheirOriginator)
{
    const std::string n = Id();
    const Calls thumbnails = {"UpdateNodePreview(" + n + ",0)",
                              "UpdateLightListNodeThumbnail(" + n + ")"};
    const Calls select = {"UpdateCurrentlySelectedNode(" + n + ")"};
    const Calls cam = {"UpdateLightCam(" + n + ")"};
    // Joins call lists in the given order, which must match the order the handler makes the calls.
    // For originator 6 with the flag this gives select, camera, UpdateCanvas and then the two
    // thumbnail calls, five in all.
    auto join = [](std::initializer_list<Calls> parts) {
        Calls all;
        for (const Calls& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case
    {
        int originator;
        Calls plain;
        Calls withFlag;
    };
    const Calls redraw = join({select, cam, {"RefreshCanvas()"}});
    const Calls rerender = join({select, cam, {"UpdateCanvas(0,0)"}});
    const Calls noCam = join({select, {"UpdateCanvas(0,0)"}});
    const std::vector<Case> cases = {
        {0, noCam, join({noCam, thumbnails})},
        {1, {}, {}},
        {2, redraw, join({redraw, thumbnails})},
        {3, redraw, join({redraw, thumbnails})},
        {4, cam, cam},
        {5, redraw, redraw},
        {6, rerender, join({rerender, thumbnails})},
        {7, {"UpdateCanvas(0,0)"}, {"UpdateCanvas(0,0)"}},
    };
    for (const Case& c : cases)
        for (const bool flag : {false, true}) {
            // Cleared for every pairing of originator and flag, so each comparison sees the calls
            // of one change.
            m_Fake.ClearLog();
            m_pHandler->PropertyChanged(static_cast<ePropChangeOriginator>(c.originator), flag);
            EXPECT_EQ(m_Fake.m_vecCalls, flag ? c.withFlag : c.plain)
                << "originator " << c.originator << " flag " << flag;
        }
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

TEST_F(NodeGuiHandlerFixture, OnlyPanelOriginatorsCopyThePanelIntoTheNode)
{
    CSLMasterVisibilitySliders& master = *Panel().GetMasterVisibilitySliders();
    // For these originators data flows from node to panel: the 3 written straight into the node
    // survives and the panel takes it over.
    for (const int originator : {1, 4, 7}) {
        m_pNode->m_RenderableNodeData.m_fValueMultiplier = 3.0f;
        m_pHandler->PropertyChanged(static_cast<ePropChangeOriginator>(originator), false);
        EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 3.0f) << originator;
        EXPECT_FLOAT_EQ(master.GetMasterValue(), 3.0f) << originator;
    }
    // Here data flows from panel to node. The two are given different values, 2 and 3, so a
    // missing copy would leave the 3 in place. Originator 0 copies too, although it lies outside 1
    // to 7.
    for (const int originator : {2, 3, 5, 6, 0}) {
        master.SetMasterValue(2.0f);
        m_pNode->m_RenderableNodeData.m_fValueMultiplier = 3.0f;
        m_pHandler->PropertyChanged(static_cast<ePropChangeOriginator>(originator), false);
        EXPECT_FLOAT_EQ(m_pNode->m_RenderableNodeData.m_fValueMultiplier, 2.0f) << originator;
    }
}

TEST_F(NodeGuiHandlerFixture, SliderEventsAreRoutedThenHandedToTheController)
{
    // The handler does its own routing first and passes the slider event on last, so the node is
    // already up to date when the controller hears of the release.
    m_pHandler->SliderPropertyChanged(PCO_SLIDER_RELEASE, true);
    ASSERT_FALSE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Fake.m_vecCalls.front(), "UpdateCurrentlySelectedNode(" + Id() + ")");
    EXPECT_EQ(m_Fake.m_vecCalls.back(), "SliderPropertyChanged(6,1)");
    m_Fake.ClearLog();
    // These calls pass through unchanged and in order. No FinaliseUndo is called here, yet the
    // step opened by SliderInitialiseUndo has been closed by the end of the sequence.
    m_pHandler->SliderInitialiseUndo(UT_NODE_CHANGE);
    m_pHandler->StartRefresh();
    m_pHandler->UpdateSiblingControl(3, 9);
    m_pHandler->FocusLost();
    m_pHandler->StopRefresh();
    EXPECT_EQ(m_Fake.m_vecCalls, (Calls{"SliderInitialiseUndo(0)", "StartRefresh()",
                                        "UpdateSiblingControl(3,9)", "FocusLost()",
                                        "StopRefresh()"}));
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
}

TEST_F(NodeGuiHandlerFixture, UndoBracketAndPanelEditsReachTheController)
{
    m_pHandler->InitialiseUndo(UT_NODE_CHANGE);
    // The depth is checked between the two calls because the bracket must stay open until
    // FinaliseUndo.
    EXPECT_EQ(m_Fake.m_nUndoDepth, 1);
    m_pHandler->FinaliseUndo(UT_NODE_CHANGE);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    m_pHandler->BrightnessChanged();
    EXPECT_EQ(m_Fake.m_vecCalls, (Calls{"CanvasInitialiseUndo(0)", "CanvasFinaliseUndo(0)",
                                        "UpdateLightList()"}));

    m_Fake.ClearLog();
    // The panel's own signal takes another path than PropertyChanged: the canvas is updated first,
    // the light list is included and the preview call gets a null node.
    emit Panel().itemSuperLightPropertyChanged(true);
    EXPECT_EQ(m_Fake.m_vecCalls,
              (Calls{"UpdateCanvas(0,1)", "UpdateCurrentlySelectedNode(" + Id() + ")",
                     "UpdateLightList()", "UpdateNodePreview(null,1)",
                     "UpdateLightCam(" + Id() + ")"}));
}

// The controller's picker operations store the openers; another current node hides the four
// tools and refuses every colour request until a tool is opened again.
TEST_F(NodeGuiHandlerFixture, InstigatorsAreKeptUntilAnotherNodeIsCurrent)
{
    // Separate objects show that the openers are kept apart; falloff serves as opener for both the
    // falloff and the value tool.
    QObject swatch, ramp, falloff, other;
    m_Fake.m_ulLastUsedGradientPegColour = 0x123456;
    m_pHandler->SetColourInstigator(&swatch);
    m_pHandler->SetGradientInstigator(&ramp);
    m_pHandler->SetFalloffInstigator(&falloff);
    m_pHandler->SetValueInstigator(&falloff);
    EXPECT_EQ(m_pHandler->GetLastUsedGradientPegColour(), 0x123456ul);
    // A second opener simply replaces the first.
    m_pHandler->SetColourInstigator(&other);
    EXPECT_EQ(m_pHandler->GetColourInstigator(), &other);

    m_pHandler->MovingToDifferentNodeHandler();
    EXPECT_EQ(m_Fake.m_vecCalls,
              (Calls{"HideColourGradientPicker()", "HideColourPicker()",
                     "HideCustomFalloffPicker()", "HideLuminosityPicker()"}));
    EXPECT_EQ(m_pHandler->GetColourInstigator(), nullptr);
    EXPECT_EQ(m_pHandler->GetValueInstigator(), nullptr);
    EXPECT_EQ(m_pHandler->GetGradientInstigator(), nullptr);
    EXPECT_EQ(m_pHandler->GetFalloffInstigator(), nullptr);
    // With the openers gone the answer is 0, no longer the 0x123456 returned above.
    EXPECT_EQ(m_pHandler->GetLastUsedGradientPegColour(), 0ul);
    // The scalar falls back to 1, which leaves a value unchanged when multiplied.
    EXPECT_FLOAT_EQ(m_pHandler->GetDisplayValueScalar(), 1.0f);
    // Two calls must give the same address: the returned reference has to name a lasting gradient
    // even when no tool is open.
    EXPECT_EQ(&m_pHandler->GetCurrentNodeGradient(), &m_pHandler->GetCurrentNodeGradient());
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

TEST_F(NodeGuiHandlerFixture, FalloffEditorIsUpdatedThenShownForItsOpener)
{
    QObject opener;
    m_pHandler->ShowCustomFalloffDlg(&opener);
    // The editor is filled before it is shown. The log writes the opener just as "obj", so its
    // identity is checked separately below.
    EXPECT_EQ(m_Fake.m_vecCalls,
              (Calls{"UpdateCustomFalloffPicker(obj)", "ShowCustomFalloffPicker(obj)"}));
    EXPECT_EQ(m_Fake.m_pLastOpener, &opener);
}

TEST_F(NodeGuiHandlerFixture, ColourPickerStaysOnlyForASuperLight)
{
    EXPECT_TRUE(m_pHandler->ShouldColourPickerBeVisible());
    // This node lives on the stack, so the core must stop pointing at it before the test returns;
    // setting the current node to null below does that.
    CTestLightNode other(m_Core.m_Notifier, m_Core.m_Controller);
    m_Core.m_Core.SetCurrentLightNode(&other);
    EXPECT_FALSE(m_pHandler->ShouldColourPickerBeVisible());
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    EXPECT_FALSE(m_pHandler->ShouldColourPickerBeVisible());
}

TEST_F(NodeGuiHandlerFixture, PanelShowsOnlyAnUnlockedSuperLight)
{
    // isHidden reads the widget's own state, so it works without showing the main window;
    // isVisible would also depend on the parents.
    EXPECT_FALSE(Panel().isHidden());
    // Changing the lock does not reach the panel by itself; UpdateProperties has to run before the
    // new state shows.
    m_pNode->m_bLocked = true;
    m_pHandler->UpdateProperties();
    EXPECT_TRUE(Panel().isHidden());
    m_pNode->m_bLocked = false;
    m_pHandler->UpdateProperties();
    EXPECT_FALSE(Panel().isHidden());
    m_Core.m_Core.SetCurrentLightNode(nullptr);
    m_pHandler->UpdateProperties();
    EXPECT_TRUE(Panel().isHidden());
    // Without a node nothing is pulled or written.
    m_pHandler->PropertyChanged(PCO_SLIDER_RELEASE, true);
    // A release normally copies the panel into the node, but with no current node it must return
    // without leaving an undo step open.
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

