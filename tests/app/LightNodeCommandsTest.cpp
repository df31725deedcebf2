// Light-node commands through the controller, each undone and redone, with the canvas and the
// property panel replaced by fakes.
#include "NodeControllerFixture.h"

#include "app/CNodeModifierLock.h"

#include <functional>

namespace
{
struct CCommandCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* m_szName;
    // Lights created before the first snapshot. The last one created starts out as the current
    // node and stands in the top row, so with 3 lights the command acts on index 2 unless the case
    // selects another row.
    int m_nLights;
    // Prepares the dialogs or the selection, then runs the command.
    std::function<void(CMainUI&, CFakeNodeDialogs&, CLightNodeListBox&)> m_fnCommand;
    // What the command did, seen from the states before and after.
    std::function<void(const std::vector<CNodeState>&, const std::vector<CNodeState>&)>
        m_fnExpect;
};

class NodeCommandUndoTest : public NodeControllerTest,
                            public ::testing::WithParamInterface<CCommandCase>
{
};

// Cuts each wide character down to one char, which keeps the text intact for ASCII names such as
// those compared here.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Clicks the row that many rows from the top.
void SelectRow(CMainUI& ui, CLightNodeListBox& list, size_t fromTop)
{
    // Rows run from the last node of the project down to the first: with 3 lights, fromTop 2 is
    // the node at index 0. The index is not checked here, so it has to stay below the number of
    // rows. The list is set before the event is raised, so it already shows the new row when the
    // controller handles it.
    list.ForceSelection(static_cast<int>(list.GetNodesFromTop()[fromTop]->m_nNodeId));
    ui.slotListBoxEventRaised(4096, 0);
}

// Indexes in the expectations count in project order, where the top row of the list is the last
// element. An ASSERT that fails in one of these lambdas leaves just the lambda; the test carries
// on with undo and redo.
const CCommandCase g_aCommandCases[] = {
    {"CreateSuperLight", 1,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuCreateNewSuperLight(); },
     [](const auto& before, const auto& after) { EXPECT_EQ(after.size(), before.size() + 1); }},
    {"CreateRoundLightPreset", 1,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuCreateNewRoundLight(); },
     [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), before.size() + 1);
         EXPECT_EQ(Narrow(after.back().m_strName), "Round Light");
         EXPECT_NEAR(after.back().m_fLongitude, 3.14159274f, 1e-5f);
         EXPECT_NEAR(after.back().m_fScaleX, 0.2f, 1e-6f);
     }},
    {"Duplicate", 2,
     [](CMainUI& ui, CFakeNodeDialogs& dialogs, CLightNodeListBox&) {
         dialogs.m_dqAnswers.push_back("Copy");
         ui.slotMenuEditDuplicate();
     },
     [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), 3u);
         // The clone sits right behind its source, the current (last) node.
         EXPECT_EQ(Narrow(after[2].m_strName), "Copy");
         EXPECT_EQ(after[1].m_nId, before[1].m_nId);
     }},
    {"Rename", 2,
     [](CMainUI& ui, CFakeNodeDialogs& dialogs, CLightNodeListBox&) {
         dialogs.m_dqAnswers.push_back("Key");
         ui.slotMenuEditRename();
     },
     [](const auto&, const auto& after) { EXPECT_EQ(Narrow(after[1].m_strName), "Key"); }},
    {"RenameByRowDoubleClick", 2,
     [](CMainUI& ui, CFakeNodeDialogs& dialogs, CLightNodeListBox&) {
         dialogs.m_dqAnswers.push_back("Fill");
         ui.slotListBoxEventRaised(4097, 0);
     },
     [](const auto&, const auto& after) { EXPECT_EQ(Narrow(after[1].m_strName), "Fill"); }},
    {"Delete", 3,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuEditDelete(); },
     [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), 2u);
         EXPECT_EQ(after[1].m_nId, before[1].m_nId);
     }},
    {"DeleteTheBottomRow", 3,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox& list) {
         SelectRow(ui, list, 2);
         ui.slotMenuEditDelete();
     },
     [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), 2u);
         // Row 2 of 3 is index 0, so removing it shifts the others down by one: before[1] is now
         // after[0].
         EXPECT_EQ(after[0].m_nId, before[1].m_nId);
     }},
    {"DeleteAMiddleRow", 3,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox& list) {
         SelectRow(ui, list, 1);
         ui.slotMenuEditDelete();
     },
     [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), 2u);
         EXPECT_EQ(after[1].m_nId, before[2].m_nId);
     }},
    {"DuplicateTheBottomRow", 2,
     [](CMainUI& ui, CFakeNodeDialogs& dialogs, CLightNodeListBox& list) {
         SelectRow(ui, list, 1);
         dialogs.m_dqAnswers.push_back("Copy");
         ui.slotMenuEditDuplicate();
     },
     [](const auto&, const auto& after) {
         ASSERT_EQ(after.size(), 3u);
         // Row 1 of 2 is index 0. The clone lands at index 1, between its source and the other
         // node, which shows that it follows its source and is not just appended.
         EXPECT_EQ(Narrow(after[1].m_strName), "Copy");
     }},
    {"ArrangeDown", 3,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuEditArrangeDown(); },
     [](const auto& before, const auto& after) {
         // Down in the list is towards the front of the project order: the current node goes from
         // index 2 to 1 and swaps with the node there.
         EXPECT_EQ(after[1].m_nId, before[2].m_nId);
         EXPECT_EQ(after[2].m_nId, before[1].m_nId);
     }},
    {"ShiftUp", 3,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox& list) {
         SelectRow(ui, list, 2);
         ui.slotNodelist_shift_node_up();
     },
     [](const auto& before, const auto& after) {
         EXPECT_EQ(after[1].m_nId, before[0].m_nId);
         EXPECT_EQ(after[0].m_nId, before[1].m_nId);
     }},
    {"LockFromMenu", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuEditLock(); },
     [](const auto&, const auto& after) { EXPECT_TRUE(after[1].m_bLocked); }},
    {"LockBox", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotListBoxEventRaised(4101, 0); },
     [](const auto&, const auto& after) { EXPECT_TRUE(after[1].m_bLocked); }},
    {"PickableBox", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotListBoxEventRaised(4100, 0); },
     [](const auto&, const auto& after) { EXPECT_FALSE(after[1].m_bPickable); }},
    {"SoloBox", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotListBoxEventRaised(4098, 0); },
     [](const auto&, const auto& after) {
         EXPECT_TRUE(after[1].m_bSolo);
         EXPECT_FALSE(after[0].m_bSolo);
     }},
    {"SoloMenu", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuEditSolo(); },
     [](const auto&, const auto& after) { EXPECT_TRUE(after[1].m_bSolo); }},
    {"OnOffBox", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotListBoxEventRaised(4099, 0); },
     [](const auto&, const auto& after) { EXPECT_FALSE(after[1].m_bOn); }},
    {"LightOffMenu", 2,
     [](CMainUI& ui, CFakeNodeDialogs&, CLightNodeListBox&) { ui.slotMenuEditLightOff(); },
     [](const auto&, const auto& after) { EXPECT_FALSE(after[1].m_bOn); }},
};

// Takes one command through do, undo, redo and a second undo. The snapshots are values, so a node
// that comes back from undo matches by its state, whether or not it is the same object.
TEST_P(NodeCommandUndoTest, UndoRestoresTheStateBeforeAndRedoTheStateAfter)
{
    const CCommandCase& command = GetParam();
    CreateLights(command.m_nLights);
    const std::vector<CNodeState> before = States();

    command.m_fnCommand(*m_controller, m_dialogs, *m_list);
    const std::vector<CNodeState> after = States();
    // A command that changed nothing would pass the undo and redo checks below without testing
    // them, so the run stops here.
    ASSERT_NE(after, before);
    command.m_fnExpect(before, after);
    EXPECT_TRUE(StepsClosed());
    ExpectListMirrorsProject();

    m_controller->slotMenuEditUndo();
    EXPECT_EQ(States(), before);
    ExpectListMirrorsProject();

    m_controller->slotMenuEditRedo();
    EXPECT_EQ(States(), after);
    ExpectListMirrorsProject();

    m_controller->slotMenuEditUndo();
    EXPECT_EQ(States(), before);
    ExpectListMirrorsProject();
    EXPECT_TRUE(m_dialogs.m_vErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, NodeCommandUndoTest, ::testing::ValuesIn(g_aCommandCases),
                         [](const ::testing::TestParamInfo<CCommandCase>& info) {
                             return std::string(info.param.m_szName);
                         });

} // namespace

TEST_F(NodeControllerTest, NameOf31CharactersIsTakenAnd32ShowTheLengthErrorAndChangeNothing)
{
    CreateLights(1);
    const std::string name31(31, 'a');
    // 31 times b and one c make 32, one over the limit. The text differs from name31 throughout,
    // so a name cut to 31 characters and stored would be noticed.
    const std::string name32 = std::string(31, 'b') + "c";

    m_dialogs.m_dqAnswers.push_back(name31);
    m_controller->slotMenuEditRename();
    EXPECT_EQ(States()[0].m_strName, std::wstring(31, L'a'));

    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    m_dialogs.m_dqAnswers.push_back(name32);
    m_controller->slotMenuEditRename();
    m_dialogs.m_dqAnswers.push_back(name32);
    m_controller->slotMenuEditDuplicate();
    ASSERT_EQ(m_dialogs.m_vErrors.size(), 2u);
    EXPECT_EQ(m_dialogs.m_vErrors[0], "Node names must be limited to 31 characters.\nName entered "
                                      "\n[" + name32 + "]\nhas length [32]\n");
    EXPECT_EQ(m_dialogs.m_vErrors[1], m_dialogs.m_vErrors[0]);
    EXPECT_EQ(States()[0].m_strName, std::wstring(31, L'a'));
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
    // Entry 0 is the accepted rename. Entry 1 is the refused one, and its last part is the text
    // the dialog offered, the name stored at that time.
    EXPECT_EQ(m_dialogs.m_vAsked[1],
              "Rename Light node|Enter new light name:|" + name31);
}

// The name is 23 characters long, so the limit of 31 plays no part. The closing nodename tag
// inside it gets it refused, as it would end the element early when the project is read.
TEST_F(NodeControllerTest, ANameAProjectCannotStoreShowsWhyAndChangesNothing)
{
    CreateLights(1);
    const auto before = States();
    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    const std::string name = "Sky</node>x</nodename>y";
    m_dialogs.m_dqAnswers.push_back(name);
    m_controller->slotMenuEditRename();
    m_dialogs.m_dqAnswers.push_back(name);
    m_controller->slotMenuEditDuplicate();
    ASSERT_EQ(m_dialogs.m_vErrors.size(), 2u);
    // Angle brackets and quotes come out as entities, in the fixed text as well as in the name, so
    // that a rich-text box shows the tags as plain text.
    EXPECT_EQ(m_dialogs.m_vErrors[0],
              "Node names cannot contain &quot;&lt;/nodename&gt;&quot;: a saved project could "
              "not read the name back.\nName entered \n[Sky&lt;/node&gt;x&lt;/nodename&gt;y]\n");
    EXPECT_EQ(m_dialogs.m_vErrors[1], m_dialogs.m_vErrors[0]);
    EXPECT_EQ(States(), before);
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
}

// With no answer queued, the fake dialog behaves as if cancelled. The count of 2 questions proves
// that both dialogs did open, so the commands had begun when they were given up.
TEST_F(NodeControllerTest, CancelledDialogsChangeNothingAndLeaveNoStepOpen)
{
    CreateLights(1);
    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    m_controller->slotMenuEditRename();
    m_controller->slotMenuEditDuplicate();
    EXPECT_EQ(m_dialogs.m_vAsked.size(), 2u);
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
    EXPECT_TRUE(StepsClosed());
    EXPECT_EQ(m_controller->GetNodeModifierCount(), 0);
}

// After a delete the current node is the next row down, which is one index lower in the project:
// deleting index 2 makes index 1 current. Below index 0 there is no row, so nothing is current
// then.
TEST_F(NodeControllerTest, DeletingMakesTheRowBelowCurrentAndTheBottomRowLeavesNone)
{
    CreateLights(3);
    std::vector<CLightNodeBase*> nodes = Nodes();
    m_controller->slotMenuEditDelete();
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[1]);

    m_list->ForceSelection(static_cast<int>(nodes[0]->m_nNodeId));
    m_controller->slotListBoxEventRaised(4096, 0);
    m_controller->slotMenuEditDelete();
    EXPECT_EQ(m_controller->GetCurrentNode(), nullptr);
    ASSERT_EQ(Nodes().size(), 1u);
    ExpectListMirrorsProject();
}

// Names need not be unique and their case is ignored, so the name matches both index 0 and index
// 2. The top row wins, so index 2 goes and index 0 stays.
TEST_F(NodeControllerTest, DeleteByNameIgnoresCaseAndTakesTheTopRowOfDuplicates)
{
    CreateLights(3);
    std::vector<CLightNodeBase*> nodes = Nodes();
    nodes[0]->UpdateName(L"Key");
    nodes[2]->UpdateName(L"KEY");
    m_controller->DeleteNode("key");
    ASSERT_EQ(Nodes().size(), 2u);
    EXPECT_EQ(Nodes()[0], nodes[0]);
    m_controller->DeleteNode("missing");
    // The cast picks the overload that takes a name, since a bare nullptr would fit the one that
    // takes a node pointer as well.
    m_controller->DeleteNode(static_cast<const char*>(nullptr));
    EXPECT_EQ(Nodes().size(), 2u);
    ExpectListMirrorsProject();
}

TEST_F(NodeControllerTest, DeleteOffLightsAndDeleteAllEmptyTheProject)
{
    CreateLights(3);
    Nodes()[1]->SetToLightOn(false);
    m_controller->slotMenuEditDeleteOffLights();
    EXPECT_EQ(Nodes().size(), 2u);
    m_controller->slotMenuEditLightOffAll();
    m_controller->slotMenuEditDeleteOffLights();
    EXPECT_TRUE(Nodes().empty());

    CreateLights(2);
    m_controller->slotMenuEditDeleteAll();
    EXPECT_TRUE(Nodes().empty());
    EXPECT_TRUE(m_list->GetNodesFromTop().empty());
    EXPECT_EQ(m_controller->GetCurrentNode(), nullptr);
}

// Moving to the bottom is made of single moves with an undo step each. From index 2 to 0 takes
// two, so the first undo brings the node to index 1 and the second back to 2.
TEST_F(NodeControllerTest, ArrangeBottomMovesOneStepAtATime)
{
    CreateLights(3);
    const std::vector<CNodeState> before = States();
    m_controller->slotMenuEditArrangeBottom();
    EXPECT_EQ(States()[0].m_nId, before[2].m_nId);
    ExpectListMirrorsProject();
    m_controller->slotMenuEditUndo();
    EXPECT_EQ(States()[1].m_nId, before[2].m_nId);
    m_controller->slotMenuEditUndo();
    EXPECT_EQ(States(), before);
    ExpectListMirrorsProject();
}

// The current node is already in the top row after CreateLights. Moves that change nothing must
// not record a step, or an undo would seem to have no effect.
TEST_F(NodeControllerTest, TopRowDoesNotMoveUp)
{
    CreateLights(2);
    const std::vector<CNodeState> before = States();
    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    EXPECT_FALSE(m_controller->MoveCurrentListItemUp());
    m_controller->slotMenuEditArrangeTop();
    EXPECT_EQ(States(), before);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
}

// Both menu entries flip the flag and neither sets a fixed value, so unlock on an unlocked node
// locks it. A locked current node also turns the property controls off.
TEST_F(NodeControllerTest, LockAndUnlockInTheMenuBothInvert)
{
    CreateLights(1);
    m_controller->slotMenuEditLock();
    EXPECT_TRUE(Nodes()[0]->m_bLocked);
    EXPECT_FALSE(ControlsActive());
    m_controller->slotMenuEditLock();
    EXPECT_FALSE(Nodes()[0]->m_bLocked);
    m_controller->slotMenuEditUnlock();
    EXPECT_TRUE(Nodes()[0]->m_bLocked);
}

TEST_F(NodeControllerTest, RowDoubleClickOnALockedNodeOpensNoDialog)
{
    CreateLights(1);
    Nodes()[0]->m_bLocked = true;
    m_controller->slotListBoxEventRaised(4097, 0);
    EXPECT_TRUE(m_dialogs.m_vAsked.empty());
}

// The controller counts as busy while a CNodeModifierLock lives. The commands in the block have to
// return without touching the nodes, the undo history or the dialogs.
TEST_F(NodeControllerTest, BusyCounterBlocksDuplicateDeleteLockPickableUndoAndRedo)
{
    CreateLights(2);
    // Leaves a step for redo to repeat, so that a redo that got past the counter would show.
    m_controller->slotMenuEditUndo();
    const std::vector<CNodeState> before = States();
    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    {
        CNodeModifierLock busy(*m_controller);
        m_dialogs.m_dqAnswers.push_back("Copy");
        m_controller->slotMenuEditDuplicate();
        m_controller->slotMenuEditDelete();
        m_controller->DeleteNode("Node 1");
        m_controller->slotMenuEditDeleteAll();
        m_controller->slotMenuEditDeleteOffLights();
        m_controller->slotMenuEditLock();
        m_controller->slotListBoxEventRaised(4100, 0);
        m_controller->slotMenuEditSetLightNotPickable();
        m_controller->slotMenuEditUndo();
        m_controller->slotMenuEditRedo();
        EXPECT_EQ(m_controller->GetNodeModifierCount(), 1);
    }
    EXPECT_EQ(m_controller->GetNodeModifierCount(), 0);
    EXPECT_EQ(States(), before);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
    EXPECT_TRUE(m_dialogs.m_vAsked.empty());

    // The same call works once the lock is gone, and it also shows that the blocked commands did
    // not throw away the step waiting for redo.
    m_controller->slotMenuEditRedo();
    EXPECT_EQ(Nodes().size(), 2u);
}

// A node removed through the core can still be the one the controller last worked on. The commands
// have to notice that and do nothing, without asking for a name first.
TEST_F(NodeControllerTest, CommandsOnANodeGoneMeanwhileDoNothing)
{
    CreateLights(2);
    CLightNodeBase* gone = Nodes()[1];
    // The host takes the node away past the controller; its row lingers.
    m_controller->GetLightCore().DeleteNode(*gone, *m_controller);
    const CUndoEntry* lastStep = m_controller->GetLightCore().GetCurrentUndoNode();
    const std::vector<CNodeState> before = States();

    m_dialogs.m_dqAnswers.push_back("Copy");
    m_controller->slotMenuEditDuplicate();
    m_controller->slotMenuEditDelete();
    m_controller->slotMenuEditLock();
    m_controller->slotListBoxEventRaised(4098, 0);
    m_controller->slotListBoxEventRaised(4099, 0);
    m_controller->NudgeItem(CMainUI::eKNN_Left);
    m_controller->ScaleWidthStep(1);
    EXPECT_EQ(States(), before);
    EXPECT_EQ(m_controller->GetLightCore().GetCurrentUndoNode(), lastStep);
    EXPECT_EQ(m_controller->GetCurrentNode(), nullptr);
    EXPECT_TRUE(m_dialogs.m_vAsked.empty());
}

// Rename holds the busy counter while its dialog is open, so a delete in that time is refused and
// the new name lands on a live node. Duplicate lets the delete through during its dialog, so it
// has to find out afterwards that its source is gone.
TEST_F(NodeControllerTest, NodeDeletedWhileTheRenameDialogIsOpenIsLeftAlone)
{
    CreateLights(2);
    CLightNodeBase* node = Nodes()[1];
    m_dialogs.m_dqAnswers.push_back("Late");
    m_dialogs.m_fnWhileOpen = [this, node] {
        m_dialogs.m_fnWhileOpen = nullptr;
        m_controller->DeleteNode(node);
    };
    m_controller->slotListBoxEventRaised(4097, 0);
    EXPECT_EQ(Nodes().size(), 2u) << "the busy counter held the delete back";
    EXPECT_EQ(Narrow(States()[1].m_strName), "Late");

    m_dialogs.m_dqAnswers.push_back("Copy");
    m_dialogs.m_fnWhileOpen = [this, node] {
        m_dialogs.m_fnWhileOpen = nullptr;
        m_controller->DeleteNode(node);
    };
    m_controller->slotMenuEditDuplicate();
    // One of 2 nodes was deleted and no clone was added. A clone made in spite of it would bring
    // the count back to 2.
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_TRUE(StepsClosed());
    ExpectListMirrorsProject();
}
