// Light paint through the controller with a fake renderer trace, light selection by a click and
// the current node's switch keeping the views in line.
#include "NodeControllerFixture.h"

#include <cmath>

namespace
{
constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

// The trace position is arbitrary: SetTrace on the fake render view decides what lies under the
// mouse, so a test picks the kind and button here and the point there.
CLightPaintMouseEvent Event(uint32_t kind, uint32_t button)
{
    CLightPaintMouseEvent event;
    event.m_nKind = kind;
    event.m_nButton = button;
    event.m_nTraceX = 12;
    event.m_nTraceY = 34;
    return event;
}

// One paint mode with a hit or a miss. Reflection and illumination need a surface under the mouse,
// so a miss leaves the node where it was; rim works without a hit.
struct CPaintCase
{
    const char* m_szName;
    eLightPaintMode m_eMode;
    float m_fHitDistance;
    // The canvas point the node should land on; negative: it stays.
    Imath::V2f m_vExpectedUV;
};

class LightPaintModeTest : public NodeControllerTest,
                           public ::testing::WithParamInterface<CPaintCase>
{
};

const CPaintCase g_aPaintCases[] = {
    {"Reflection", eLPM_Reflection, 4.0f, {0.25f, 0.75f}},
    {"Illumination", eLPM_Illumination, 4.0f, {0.5f, 0.25f}},
    {"Rim", eLPM_Rim, 4.0f, {0.75f, 0.5f}},
    {"ReflectionMissing", eLPM_Reflection, -1.0f, {-1.0f, -1.0f}},
    {"IlluminationMissing", eLPM_Illumination, -1.0f, {-1.0f, -1.0f}},
    {"RimWithoutHit", eLPM_Rim, -1.0f, {0.75f, 0.5f}},
};

// A press opens the undo step and the release closes it, so the whole stroke is undone at once.
// The trace gives a different canvas point for each mode, so using the wrong one would put the
// node in the wrong place.
TEST_P(LightPaintModeTest, PressAndReleasePlaceTheCurrentNodeInOneUndoStep)
{
    const CPaintCase& paint = GetParam();
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    const float longitude = node->GetLongitude();
    const float latitude = node->GetLatitude();
    Project().m_eGlowvexLightPaintMode = paint.m_eMode;
    m_renderView.SetTrace(paint.m_fHitDistance, {0.25f, 0.75f}, {0.5f, 0.25f}, {0.75f, 0.5f});

    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::ePress,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_FALSE(StepsClosed());
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::eRelease,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_TRUE(StepsClosed());
    EXPECT_EQ(m_controller->GetLightPaintEventArray().size(), 2u);

    // A miss has no target point to compare with and no move to undo, so the test ends once both
    // angles are shown unchanged.
    if (paint.m_vExpectedUV.x < 0.0f) {
        EXPECT_FLOAT_EQ(node->GetLongitude(), longitude);
        EXPECT_FLOAT_EQ(node->GetLatitude(), latitude);
        return;
    }
    // Canvas u runs from 0 to 1 over 2 pi of longitude, and v is turned over for the latitude.
    // Reflection at (0.25, 0.75) gives 0.25 * 2 pi = 1.5708 and (1 - 0.75) * pi = 0.7854.
    EXPECT_NEAR(node->GetLongitude(), paint.m_vExpectedUV.x * g_fTwoPi, 1e-5f);
    EXPECT_NEAR(node->GetLatitude(), (1.0f - paint.m_vExpectedUV.y) * g_fPi, 1e-5f);
    EXPECT_EQ(node->GetLastUsedLightPaintMode(), paint.m_eMode);

    m_controller->slotMenuEditUndo();
    EXPECT_FLOAT_EQ(Nodes()[0]->GetLongitude(), longitude);
    EXPECT_FLOAT_EQ(Nodes()[0]->GetLatitude(), latitude);
}

INSTANTIATE_TEST_SUITE_P(Modes, LightPaintModeTest, ::testing::ValuesIn(g_aPaintCases),
                         [](const ::testing::TestParamInfo<CPaintCase>& info) {
                             return std::string(info.param.m_szName);
                         });

} // namespace

// The trace is a hit that would put the node at longitude 0.1 * 2 pi = 0.628 if painting were let
// through. Neither press is followed by a release, so a step opened for a node that cannot be
// painted would stay open and fail the last check.
TEST_F(NodeControllerTest, LockedOrMissingCurrentNodeIsNotPainted)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    const float longitude = node->GetLongitude();
    Project().m_eGlowvexLightPaintMode = eLPM_Rim;
    m_renderView.SetTrace(4.0f, {0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f});
    node->m_bLocked = true;
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::ePress,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_FLOAT_EQ(node->GetLongitude(), longitude);
    node->m_bLocked = false;
    m_controller->slotMenuEditDeselect();
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::ePress,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_FLOAT_EQ(node->GetLongitude(), longitude);
    EXPECT_TRUE(StepsClosed());
}

// Three lights over the canvas centre: the first is switched off, the other two overlap.
class LightSelectionTest : public NodeControllerTest
{
protected:
    void SetUp() override
    {
        NodeControllerTest::SetUp();
        CreateLights(3);
        for (CLightNodeBase* node : Nodes()) {
            // Longitude pi and latitude pi / 2 are u = 0.5 and v = 0.5. Light 0 sits in the same
            // spot although it is off, so tests can tell that it is skipped for its switch and not
            // for its place.
            node->UpdatePosition(g_fPi, g_fPi / 2);
            node->UpdateDimensions(0.4f, 0.4f);
        }
        Nodes()[0]->SetToLightOn(false);
        m_controller->slotMenuEditDeselect();
    }
};

// Candidates are listed from the top, which is the last node in project order. Cancelling the
// dialog still selects: it falls back on the first candidate, and the call returns true.
TEST_F(LightSelectionTest, ClickOverSeveralLightsChoosesTheTopmostOnCancel)
{
    m_dialogs.m_eChoice = INodeDialogs::eC_Cancelled;
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    const std::vector<CLightNodeBase*> nodes = Nodes();
    ASSERT_EQ(m_dialogs.m_vCandidates.size(), 2u);
    EXPECT_EQ(m_dialogs.m_vCandidates[0], nodes[2]);
    EXPECT_EQ(m_dialogs.m_vCandidates[1], nodes[1]);
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[2]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[2]);
}

// The accepted light is nodes[1], not the topmost, so the result can be told from the fallback
// used on a cancel. A failed dialog differs from a cancelled one: nothing is selected and the call
// returns false.
TEST_F(LightSelectionTest, AcceptedChoiceIsSelectedAndAFailedDialogSelectsNothing)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    m_dialogs.m_eChoice = INodeDialogs::eC_Accepted;
    m_dialogs.m_pChoice = nodes[1];
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);

    m_controller->slotMenuEditDeselect();
    m_dialogs.m_eChoice = INodeDialogs::eC_Failed;
    EXPECT_FALSE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    EXPECT_EQ(m_controller->GetCurrentNode(), nullptr);
}

// A host's request never waits for a person: it takes the light drawn on top, with no dialog,
// even where the user's own click would ask.
TEST_F(LightSelectionTest, HostSelectionTakesTheTopmostWithoutTheDialog)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    // The fake is ready to answer with nodes[1], so asking it would end in a different light than
    // the topmost one expected.
    m_dialogs.m_eChoice = INodeDialogs::eC_Accepted;
    m_dialogs.m_pChoice = nodes[1];
    // Starts as an error, so that the ZARIM_OK read afterwards is sure to have been written by the
    // slot.
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    // The position is a fraction of the canvas here, where the click call takes radians: 0.5, 0.5
    // is the same centre as pi, pi / 2.
    m_controller->slotZARIM_MSG_SELECT_LIGHT(&code, 0.5f, 0.5f);
    EXPECT_EQ(code, ZARIM_OK);
    EXPECT_TRUE(m_dialogs.m_vCandidates.empty()) << "the dialog was asked";
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[2]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[2]);

    m_controller->slotMenuEditDeselect();
    code = ZARIM_CRITICAL_INTERNAL_ERR;
    m_controller->slotZARIM_MSG_SELECT_LIGHT(&code, 0.0f, 0.05f);
    EXPECT_EQ(code, ZARIM_NO_NODE_SELECTED);
    EXPECT_EQ(m_controller->GetCurrentNode(), nullptr);
}

// With nodes[0] off and nodes[2] unpickable, nodes[1] is the single candidate and is taken at
// once. When nodes[2] is pickable again and solo, nodes[1] drops out because it is not solo.
TEST_F(LightSelectionTest, UnpickableOffAndUnsoloedLightsAreNeverChosen)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    nodes[2]->m_bPickable = false;
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    EXPECT_TRUE(m_dialogs.m_vCandidates.empty()) << "one candidate needs no dialog";
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);

    nodes[2]->m_bPickable = true;
    nodes[2]->SetToSolo(true);
    m_controller->slotMenuEditDeselect();
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[2]);

    EXPECT_FALSE(m_controller->SelectCanvasLightUsingLightPaint(0.0f, 0.1f));
}

TEST_F(LightSelectionTest, RightButtonSelectsWhateverTheModeAndReleasesPaint)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    nodes[2]->m_bPickable = false;
    Project().m_eGlowvexLightPaintMode = eLPM_Rim;
    m_renderView.SetTrace(-1.0f, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f});
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::ePress,
                                            CLightPaintMouseEvent::eRight));
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);
    EXPECT_FLOAT_EQ(nodes[1]->GetLongitude(), g_fPi) << "a selection moves nothing";

    // In the selection mode a release goes to the current node like a paint event.
    Project().m_nGlowvexViewOpMode = 1;
    // The left press leaves the node at pi although the trace now points to u = 0.25; the release
    // then moves it to 0.25 * 2 pi = 1.5708.
    m_renderView.SetTrace(-1.0f, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.5f});
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::ePress,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_FLOAT_EQ(nodes[1]->GetLongitude(), g_fPi);
    m_controller->LightPaintOperation(Event(CLightPaintMouseEvent::eRelease,
                                            CLightPaintMouseEvent::eLeft));
    EXPECT_NEAR(nodes[1]->GetLongitude(), 0.25f * g_fTwoPi, 1e-5f);
    EXPECT_TRUE(StepsClosed());
}

// Creating lights with the mode off gives 0 camera moves and selecting a node with it on gives 1.
// Nudging or placing a light after it is switched off leaves the count at 1.
TEST_F(NodeControllerTest, LightCamFollowsTheCurrentNodeOnlyWhenOn)
{
    CreateLights(2);
    EXPECT_EQ(m_renderView.m_nMoves, 0);
    Project().m_nGlowvexLightCamMode = 1;
    m_controller->CanvasLightNodeSelected(static_cast<int>(Nodes()[0]->m_nNodeId));
    ASSERT_EQ(m_renderView.m_nMoves, 1);
    ASSERT_EQ(m_renderView.m_vCamera.size(), 21u);
    EXPECT_FLOAT_EQ(m_renderView.m_vCamera[16], 1.41732f);
    EXPECT_FLOAT_EQ(m_renderView.m_vCamera[20], 0.0f);

    Project().m_nGlowvexLightCamMode = 0;
    m_controller->NudgeItem(CMainUI::eKNN_Left);
    m_controller->PositionLightUsingLightPaint(*Nodes()[0], 1.0f, 1.0f, true);
    EXPECT_EQ(m_renderView.m_nMoves, 1);
}

TEST_F(NodeControllerTest, PositioningSkipsLockedNodesAndIsOneStep)
{
    CreateLights(1);
    CLightNodeBase* node = Nodes()[0];
    const float longitude = node->GetLongitude();
    m_controller->PositionLightUsingLightPaint(*node, 1.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(node->GetLongitude(), 1.0f);
    EXPECT_TRUE(StepsClosed());
    m_controller->slotMenuEditUndo();
    EXPECT_FLOAT_EQ(Nodes()[0]->GetLongitude(), longitude);

    // Fetched again, because after an undo the project need not hold the same object. From here on
    // the node is locked, so neither the overload with a mode nor the light camera may move it.
    node = Nodes()[0];
    node->m_bLocked = true;
    m_controller->PositionLightUsingLightPaint(*node, 2.0f, 0.5f, eLPM_Rim, true,
                                               Imath::V3f(0.0f), Imath::V3f(0.0f));
    EXPECT_FALSE(m_controller->PositionCurrentNodeUsingLightCam());
    EXPECT_FLOAT_EQ(node->GetLongitude(), longitude);
}

// The expected angles come from the negated look direction. Latitude is the angle from the +Z
// pole: acos(0.7071) is pi / 4 in the second case. The results do not depend on where the node
// was, so the second case can start from where the first left it.
TEST_F(NodeControllerTest, LightCamPlacesTheCurrentNodeOppositeTheCameraLook)
{
    CreateLights(1);
    const struct {
        Imath::V3f look;
        float longitude; // by hand from the reversed look direction
        float latitude;
    } cases[] = {
        // Looking along world -Z puts the light on the +Z pole, whose azimuth is pi.
        {Imath::V3f(0.0f, 0.0f, -1.0f), g_fPi, 0.0f},
        // Reversed: (0.5, 0.5, 0.7071), 45 degrees from the pole; azimuth -atan(1) + 2 pi.
        {Imath::V3f(-0.5f, -0.5f, -0.70710678f), 1.75f * g_fPi, 0.25f * g_fPi},
    };
    for (const auto& c : cases) {
        m_renderView.m_vLook = c.look;
        ASSERT_TRUE(m_controller->PositionCurrentNodeUsingLightCam());
        EXPECT_NEAR(Nodes()[0]->GetLongitude(), c.longitude, 1e-5f);
        EXPECT_NEAR(Nodes()[0]->GetLatitude(), c.latitude, 1e-5f);
        EXPECT_TRUE(StepsClosed());
    }
}

TEST_F(NodeControllerTest, SwitchingTheCurrentNodeRefreshesEveryView)
{
    CreateLights(2);
    const std::vector<CLightNodeBase*> nodes = Nodes();
    EXPECT_EQ(Canvas().GetCurrentlySelectedNode(), nodes[1]);
    const int renders = m_previewRenders.m_nRenders;
    const int updates = m_handler->m_nUpdates;
    QObject opener;
    m_handler->SetColourInstigator(&opener);

    m_controller->UpdateCurrentlySelectedNode(nodes[0]);
    EXPECT_EQ(Canvas().GetCurrentlySelectedNode(), nodes[0]);
    EXPECT_EQ(PreviewNode(), nodes[0]);
    EXPECT_EQ(m_previewRenders.m_nRenders, renders + 1);
    EXPECT_EQ(m_handler->GetColourInstigator(), nullptr) << "the colour tools are forgotten";
    EXPECT_GT(m_handler->m_nUpdates, updates);
    EXPECT_TRUE(ControlsActive());
    EXPECT_TRUE(Canvas().AreUpdatesEnabled());

    // A call with the node that is already current skips the render and keeps the colour tools,
    // but it still refreshes the controls: a lock set in between turns them off.
    m_handler->SetColourInstigator(&opener);
    m_controller->UpdateCurrentlySelectedNode(nodes[0]);
    EXPECT_EQ(m_previewRenders.m_nRenders, renders + 1) << "the same node is not rendered again";
    EXPECT_EQ(m_handler->GetColourInstigator(), &opener);

    nodes[0]->m_bLocked = true;
    m_controller->UpdateCurrentlySelectedNode(nodes[0]);
    EXPECT_FALSE(ControlsActive());

    // Previous goes one row up, which is one index higher in project order: from nodes[0] to
    // nodes[1].
    m_controller->slotNodelist_select_previous();
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[1]);
    m_controller->slotNodelist_select_next();
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[0]);

    m_controller->UpdateCurrentlySelectedNode(nullptr);
    EXPECT_EQ(Canvas().GetCurrentlySelectedNode(), nullptr);
    EXPECT_FALSE(ControlsActive());
}

TEST_F(NodeControllerTest, HighlightingColourCacheAndAccessors)
{
    CreateLights(2);
    const std::vector<CLightNodeBase*> nodes = Nodes();
    m_controller->StartHighlightNode(nodes[0]);
    m_controller->HighlightSingleNode(nodes[1]);
    EXPECT_FALSE(nodes[0]->m_bHighlight);
    EXPECT_TRUE(nodes[1]->m_bHighlight);
    m_controller->StopAllHighlighting();
    EXPECT_FALSE(nodes[1]->m_bHighlight);
    m_controller->StartHighlightNode(nullptr);

    m_controller->SetCachedColour(19, Imath::V3f(0.1f, 0.2f, 0.3f));
    // The cache takes indexes up to 19. A write to 20 is dropped, a read of it gives null, and
    // slot 19 next to it keeps its colour.
    m_controller->SetCachedColour(20, Imath::V3f(9.0f));
    ASSERT_NE(m_controller->GetCachedColour(19), nullptr);
    EXPECT_EQ(*m_controller->GetCachedColour(19), Imath::V3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(Project().m_aCachedColours[19], Imath::V3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(m_controller->GetCachedColour(20), nullptr);

    int id = -1;
    EXPECT_TRUE(m_controller->GetNodeId(1, id));
    EXPECT_EQ(id, static_cast<int>(nodes[1]->m_nNodeId));
    // With two lights, 2 is one past the last index. The failed call has to leave id alone, as the
    // lookups below still use it for nodes[1].
    EXPECT_FALSE(m_controller->GetNodeId(2, id));
    std::string name;
    nodes[1]->UpdateName(L"Rim");
    EXPECT_TRUE(m_controller->GetNodeName(id, name));
    EXPECT_EQ(name, "Rim");
    EXPECT_FALSE(m_controller->GetNodeName(9999, name));
    unsigned long colour = 7;
    EXPECT_FALSE(m_controller->GetNodeColour(0, colour));
    EXPECT_EQ(colour, 7ul);
    EXPECT_EQ(m_controller->GetNode(id), nodes[1]);
    EXPECT_FLOAT_EQ(m_controller->GetDisplayValueScalar(), 2.5f);
}
