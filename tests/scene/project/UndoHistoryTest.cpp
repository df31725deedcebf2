/*
 * Drives the undo history of CLightCore and compares the node list, the results and the reported
 * calls with what they should be. Run turns a short script into core calls, and ListText gives the
 * resulting list as letters, so a table row can hold a whole case. Steps are opened with
 * InitialiseNewStateToUndo and closed by FinaliseNewStateToUndo with the same kind; the direct
 * tests look at what happens when that order is broken or a node has gone. WholeCommandTest wraps
 * scripts in BeginWholeCommand and either rolls back or commits, comparing project and history
 * text around it.
 */
#include "CoreFakes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class UndoHistoryTest : public ::testing::Test
{
protected:
    UndoHistoryTest()
    {
        // The tests hand this timer to the core whenever a step opens, so it is tied to the core
        // before the first one.
        m_Timer.m_pCore = &m_Core;
    }

    // Takes the current place in the list, not the letter: after "move 0 2" on A B C, position 0
    // is C. A place outside the list throws, so a wrong script fails the test.
    CLightNodeBase* At(size_t position) { return m_Project.GetLightNodes().at(position); }

    // Nodes are lettered by the order in which their ids were taken: A for the first of the test.
    std::string Letter(uint32_t id) const { return std::string(1, char('A' + (id - m_nFirstId))); }

    std::string ListText()
    {
        std::string text;
        for (const CLightNodeBase* node : m_Project.GetLightNodes())
            text += (text.empty() ? "" : " ") + Letter(node->m_nNodeId);
        return text;
    }

    // Opens a node change on the node, moves it and closes the step.
    void Edit(CLightNodeBase& node, float longitude)
    {
        // Opened before the move, so that the step holds the old position for undo to return to.
        m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
        node.UpdatePosition(longitude, node.GetLatitude());
        m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, &node);
    }

    // Moves the node at position from to position to as one node-order step.
    void Move(int from, int to)
    {
        // Looked up before the swap, since another node stands at this position afterwards and the
        // step has to be closed with the node it was opened on.
        CLightNodeBase* node = At(static_cast<size_t>(from));
        m_Core.InitialiseNewStateToUndo(UT_NODE_ORDER, node, m_Timer);
        m_Core.SwapLightNodeItemsOrder(from, to);
        m_Core.FinaliseNewStateToUndo(UT_NODE_ORDER, node);
    }

    // Runs a script of blank-separated steps; undo and redo add 1 or 0 to the returned text.
    std::string Run(const std::string& script)
    {
        std::istringstream in(script);
        std::string results;
        std::string step;
        while (in >> step) {
            // Positions are read by the steps that take them, straight from the same stream: one
            // for clone, del and edit, two for move.
            int a = 0;
            int b = 0;
            if (step == "new") {
                m_Core.CreateNode(eLNT_SuperLight, m_Timer);
            } else if (step == "clone") {
                in >> a;
                m_Core.CloneNode(*At(a), m_Timer, L"");
            } else if (step == "del") {
                in >> a;
                m_Core.DeleteNode(*At(a), m_Timer);
            } else if (step == "edit") {
                in >> a;
                // Relative to the present longitude, so that repeated edits keep changing the node
                // and their undo can be told apart.
                Edit(*At(a), At(a)->GetLongitude() + 0.25f);
            } else if (step == "move") {
                in >> a >> b;
                Move(a, b);
            } else if (step == "undo") {
                results += m_Core.RollBackUndo(m_History) ? "1" : "0";
            } else if (step == "redo") {
                results += m_Core.RollForwardUndo(m_History) ? "1" : "0";
            } else if (step == "clear") {
                // As a load begins: no history, no lights, settings of their own.
                m_Core.DeleteUndoHistory();
                // The history has gone by now, so no step is left that names these lights. Within
                // a whole command all of this still has to be reversible.
                m_Project.DeleteAllLightNodes();
                m_Project.Reset(RUZOrAvaruziVazoridu::eRF_All);
                m_Project.RetireDeletedNodes(1);
                // A setting outside the node list, which makes the project text differ from the
                // one before the command even apart from the lights.
                m_Project.m_strGlowvexModel = "/models/other.obj";
            } else {
                // Does not stop the script, but the test fails, so a mistyped step cannot pass
                // unnoticed.
                ADD_FAILURE() << "unknown step " << step;
            }
        }
        return results;
    }

    // Counts the linked entries whatever their state, including a step that is still open; an
    // empty history gives 0.
    size_t HistoryLength() const
    {
        size_t count = 0;
        for (const CUndoEntry* entry = m_Core.GetUndoHistory(); entry; entry = entry->m_pNext)
            ++count;
        return count;
    }

    CTestCore m_Test;
    // Declared after m_Test, so it is read once the core exists and ids taken while building it do
    // not shift the letters. The counter is static and goes on from test to test: if it stands at
    // 7 here, ids 7 and 8 are A and B.
    const uint32_t m_nFirstId = RUZOrAvaruziVazoridu::sm_nUniqueLightCount;
    // This and m_Project refer into m_Test, which therefore has to stay declared before them.
    CLightCore& m_Core = m_Test.m_Core;
    RUZOrAvaruziVazoridu& m_Project = m_Core.GetProjectSettings();
    CFakeRefreshTimer m_Timer;
    CFakeGuiHistory m_History;
};

struct CScriptCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold no blanks or
    // punctuation.
    const char* m_szName;
    const char* m_szScript;
    const char* m_szList;    // the node list afterwards, by letter
    // One digit for each undo or redo, 1 when it succeeded: "110" means that the third one failed.
    // Other steps leave no digit.
    const char* m_szResults; // undo and redo results in order
};

// GoogleTest finds this through the namespace of the argument and prints the script, not the raw
// bytes of the struct.
void PrintTo(const CScriptCase& test, std::ostream* out)
{
    *out << test.m_szScript;
}

class UndoScriptTest : public UndoHistoryTest, public ::testing::WithParamInterface<CScriptCase>
{
};

TEST_P(UndoScriptTest, ListAndResults)
{
    const CScriptCase& test = GetParam();
    // Has to come before ListText, which reads the list that the script leaves behind.
    EXPECT_EQ(Run(test.m_szScript), test.m_szResults);
    EXPECT_EQ(ListText(), test.m_szList);
}

// Positions in a script refer to the list at that moment. In UndoDeleteThenMove, A B C becomes C B
// A, deleting position 1 leaves C A, the first undo gives C B A and the second A B C. Ids are not
// reused: in NewStepCutsRedoTail the undone B and C are dropped and the new node is D, with
// nothing left to redo.
const CScriptCase g_aScripts[] = {
    {"UndoCreateRemovesNode", "new new undo", "A", "1"},
    {"RedoCreateAppendsSameId", "new new new undo undo redo", "A B", "111"},
    {"UndoDeleteRestoresItsPlace", "new new new del 1 undo", "A B C", "1"},
    {"UndoDeleteOfTheFirstRestoresItsPlace", "new new new del 0 undo", "A B C", "1"},
    {"RedoDeleteRemovesRestoredNode", "new new new del 1 undo redo", "A C", "11"},
    {"CloneSitsBehindSource", "new new clone 0", "A C B", ""},
    {"UndoCloneThenRedoPutsItBehindItsSource", "new new clone 0 undo redo", "A C B", "11"},
    {"UndoMoveSwapsBack", "new new new move 0 2 undo", "A B C", "1"},
    {"RedoMoveSwapsAgain", "new new new move 0 2 undo redo", "C B A", "11"},
    {"UndoTwoMoves", "new new new move 0 2 move 1 0 undo undo", "A B C", "11"},
    // Positions recorded by moves stay right when a deletion between them is undone.
    {"UndoDeleteThenMove", "new new new move 0 2 del 1 undo undo", "A B C", "11"},
    // A node created last, undone and redone after an earlier node came back in its place.
    {"RedoCreateAfterUndoneDelete", "new new new del 0 new undo undo undo redo", "A B C",
     "1111"},
    {"UndoPastStartFails", "new new undo undo undo", "", "110"},
    {"RedoAfterUndoingAllRedoesOldest", "new new undo undo undo redo", "A", "1101"},
    {"NothingToRedo", "new redo", "A", "0"},
    {"NewStepCutsRedoTail", "new new new undo undo new redo", "A D", "110"},
    {"NewStepAfterUndoingAllDropsHistory", "new new undo undo new undo undo", "", "1110"},
    {"UndoEditOfRestoredNodeFindsItById", "new new edit 0 del 0 undo undo undo", "A", "111"},
    {"EditsLeaveListAlone", "new edit 0 edit 0 undo undo redo", "A", "111"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, UndoScriptTest, ::testing::ValuesIn(g_aScripts),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(UndoHistoryTest, UndoAndRedoOfEditRestoreStateAndReport)
{
    Run("new");
    // The reference stays good through undo and redo, because a change step writes to the node
    // that is there. Undoing a deletion, in contrast, makes a new object.
    CLightNodeBase& node = *At(0);
    // Set outside any step, so undo must return to the state in which the edit was opened and not
    // to that of the new node.
    node.UpdatePosition(1.0f, 0.5f);
    Edit(node, 2.0f);
    m_History.m_vecCalls.clear();

    ASSERT_TRUE(m_Core.RollBackUndo(m_History));
    EXPECT_FLOAT_EQ(node.GetLongitude(), 1.0f);
    ASSERT_TRUE(m_Core.RollForwardUndo(m_History));
    EXPECT_FLOAT_EQ(node.GetLongitude(), 2.0f);
    const std::string id = std::to_string(node.m_nNodeId);
    EXPECT_EQ(m_History.m_vecCalls,
              (std::vector<std::string>{"back change " + id, "complete", "forward change " + id,
                                        "complete"}));
}

TEST_F(UndoHistoryTest, DeletedNodeComesBackWithItsIdAndParameters)
{
    Run("new new");
    CLightNodeBase* node = At(0);
    node->UpdatePosition(1.5f, 0.75f);
    node->UpdateName(L"Key");
    const uint32_t id = node->m_nNodeId;
    m_Core.DeleteNode(*node, m_Timer);
    // As the removed object is still held, its address cannot be given to the restored one, which
    // makes the pointer comparison further down meaningful.
    ASSERT_EQ(m_Project.GetDeletedNodes().size(), 1u);
    EXPECT_EQ(m_Project.GetDeletedNodes()[0], node) << "the removed object stays for undo";

    ASSERT_TRUE(m_Core.RollBackUndo(m_History));
    CLightNodeBase* restored = m_Core.LocateNodeFromID(id);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, node) << "a new object takes its place";
    // The first place again, in front of the node that was never deleted, and not the end of the
    // list.
    EXPECT_EQ(m_Core.GetLightIndexInList(restored), 0);
    EXPECT_FLOAT_EQ(restored->GetLongitude(), 1.5f);
    EXPECT_FLOAT_EQ(restored->GetLatitude(), 0.75f);
    EXPECT_EQ(std::wstring(restored->GetName()), L"Key");
    EXPECT_EQ(m_History.m_vecCalls,
              (std::vector<std::string>{"back delete " + std::to_string(id), "complete"}));
}

TEST_F(UndoHistoryTest, NodeChangeOpeningsFoldIntoOneStep)
{
    Run("new");
    CLightNodeBase& node = *At(0);
    const size_t before = HistoryLength();
    m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
    node.UpdatePosition(1.0f, 1.0f);
    // The step for this node is still open, so a second opening adds no entry: the history goes
    // from 1, the creation, to 2.
    m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
    node.UpdatePosition(2.0f, 1.0f);
    EXPECT_TRUE(m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, &node));
    EXPECT_EQ(HistoryLength(), before + 1);
    EXPECT_FALSE(m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, &node))
        << "a second finalise finds no open step";
}

TEST_F(UndoHistoryTest, FinaliseWithoutOpenStep)
{
    // Tried with an empty history first, then with one whose newest step, the creation, is already
    // closed.
    EXPECT_FALSE(m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, nullptr));
    Run("new");
    EXPECT_FALSE(m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, At(0)));
}

TEST_F(UndoHistoryTest, MismatchedFinaliseKeepsStepOpenAndReportsTrue)
{
    Run("new");
    CLightNodeBase& node = *At(0);
    m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
    m_Core.SetProjectModified(false);
    // The kind differs from that of the open step. The call still returns true and marks the
    // project modified, but the step stays open until it is finalised with its own kind.
    EXPECT_TRUE(m_Core.FinaliseNewStateToUndo(UT_NODE_ORDER, &node));
    EXPECT_TRUE(m_Core.IsProjectModified());
    EXPECT_FALSE(m_Core.GetCurrentUndoNode()->m_bFinalised);
    EXPECT_FALSE(m_Core.RollBackUndo(m_History)) << "an open step cannot be undone";
    EXPECT_TRUE(m_Core.FinaliseNewStateToUndo(UT_NODE_CHANGE, &node));
    EXPECT_TRUE(m_Core.GetCurrentUndoNode()->m_bFinalised);
}

TEST_F(UndoHistoryTest, OtherStepFlushesOpenNodeChange)
{
    Run("new");
    CLightNodeBase& node = *At(0);
    m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
    node.UpdatePosition(2.0f, 1.0f);
    // Gives the fake timer a change to close when the core flushes it. Without this line the open
    // step would be dropped, as in the next test.
    m_Timer.m_pPending = &node;
    Run("new");
    EXPECT_EQ(m_Timer.m_nFlushes, 1);
    EXPECT_EQ(HistoryLength(), 3u) << "create, the flushed change, create";
    EXPECT_EQ(Run("undo undo"), "11");
    EXPECT_EQ(ListText(), "A");
    EXPECT_NE(node.GetLongitude(), 2.0f) << "the flushed change was undone";
}

TEST_F(UndoHistoryTest, StepLeftOpenByItsCallerIsDropped)
{
    Run("new");
    CLightNodeBase& node = *At(0);
    m_Core.InitialiseNewStateToUndo(UT_NODE_CHANGE, &node, m_Timer);
    // No pending node was set on the timer, so the flush leaves the change open and the new step
    // replaces it. That leaves the two creations, which is why the third undo fails.
    Run("new");
    EXPECT_EQ(m_Timer.m_nFlushes, 1);
    EXPECT_EQ(HistoryLength(), 2u);
    EXPECT_EQ(Run("undo undo undo"), "110") << "the steps before the open one stay reachable";
    EXPECT_EQ(ListText(), "");
}

TEST_F(UndoHistoryTest, StepsOfOtherKindsNeedANode)
{
    // A null node leaves no entry behind for any of these four kinds, not even an open one.
    for (eUndoType kind : {UT_NODE_CHANGE, UT_NODE_CREATED, UT_NODE_DELETED, UT_NODE_ORDER})
        m_Core.InitialiseNewStateToUndo(kind, nullptr, m_Timer);
    EXPECT_EQ(m_Core.GetUndoHistory(), nullptr);
}

TEST_F(UndoHistoryTest, ClosedStepsUndoAndRedoMarkProjectModified)
{
    Run("new");
    // The order matters, as the undo needs the edit and the redo needs the undo. The mark is
    // cleared before each, so that each has to set it by itself.
    for (const char* step : {"edit 0", "undo", "redo"}) {
        m_Core.SetProjectModified(false);
        Run(step);
        EXPECT_TRUE(m_Core.IsProjectModified()) << step;
    }
}

TEST_F(UndoHistoryTest, DeleteUndoHistoryEmptiesIt)
{
    // Leaves one step done and one undone, so there is something to drop in both directions.
    Run("new new undo");
    m_Core.DeleteUndoHistory();
    EXPECT_EQ(m_Core.GetUndoHistory(), nullptr);
    EXPECT_EQ(m_Core.GetCurrentUndoNode(), nullptr);
    EXPECT_EQ(Run("undo redo"), "00");
}

// Steps whose node left the project outside the history report an error and change nothing.
TEST_F(UndoHistoryTest, UndoOfChangeToMissingNodeFails)
{
    Run("new new edit 0");
    CLightNodeBase* node = At(0);
    const CUndoEntry* current = m_Core.GetCurrentUndoNode();
    // Goes to the project and not to the core, so the node leaves without a step being recorded.
    m_Project.DeleteNode(*node);
    EXPECT_FALSE(m_Core.RollBackUndo(m_History));
    // A failed undo must not move the current step.
    EXPECT_EQ(m_Core.GetCurrentUndoNode(), current);
    ASSERT_EQ(m_History.m_vecCalls.size(), 1u);
    // Finding the text at position 0 is a test for the start of the string; what follows it is not
    // compared. The list has this one call, so no completion is reported after an error.
    EXPECT_EQ(m_History.m_vecCalls[0].rfind("back error ", 0), 0u);
}

TEST_F(UndoHistoryTest, UndoOfCreateOfMissingNodeFails)
{
    Run("new");
    // Undoing a creation removes the node, so it has nothing to work on once the node has gone.
    m_Project.DeleteNode(*At(0));
    EXPECT_FALSE(m_Core.RollBackUndo(m_History));
    ASSERT_EQ(m_History.m_vecCalls.size(), 1u);
    EXPECT_EQ(m_History.m_vecCalls[0].rfind("back error ", 0), 0u);
}

TEST_F(UndoHistoryTest, RedoOfDeleteAndChangeOfMissingNodeFail)
{
    Run("new new del 0 undo");
    m_Project.DeleteNode(*At(0)); // the restored node, back in its place
    EXPECT_FALSE(m_Core.RollForwardUndo(m_History));
    EXPECT_EQ(ListText(), "B");

    // B is now at position 0. The new edit cuts off the deletion that could not be redone, so the
    // redo below is that of the change.
    Run("edit 0 undo");
    m_Project.DeleteNode(*At(0));
    // The undos and the failed redo above have left calls of their own, which would upset the
    // count.
    m_History.m_vecCalls.clear();
    EXPECT_FALSE(m_Core.RollForwardUndo(m_History));
    ASSERT_EQ(m_History.m_vecCalls.size(), 1u);
    EXPECT_EQ(m_History.m_vecCalls[0].rfind("forward error ", 0), 0u);
}

TEST_F(UndoHistoryTest, MoveWithPositionsNoLongerInListFails)
{
    Run("new new new move 0 2");
    // The list is C B A after the move. Without A it has two places, so position 2 of the recorded
    // move no longer exists and undo must leave C B as it is.
    m_Project.DeleteNode(*At(2));
    EXPECT_FALSE(m_Core.RollBackUndo(m_History));
    EXPECT_EQ(ListText(), "C B");
    Run("undo");
}

} // namespace

// A whole command's way back: whatever the command did, the project's text (its lights, ids
// and settings), the history (each step, the current one and those undone) and the modified
// mark are those before it, and the history still undoes and redoes as before.
struct CWholeCase
{
    const char* m_szName;
    const char* m_szBefore;
    // Runs after BeginWholeCommand, while m_szBefore builds the state that a rollback has to
    // return to.
    const char* m_szCommand;
};

void PrintTo(const CWholeCase& test, std::ostream* out)
{
    *out << test.m_szBefore << " / " << test.m_szCommand;
}

class WholeCommandTest : public UndoHistoryTest, public ::testing::WithParamInterface<CWholeCase>
{
protected:
    std::string ProjectText()
    {
        std::string text;
        EXPECT_TRUE(m_Project.WriteProjectText(text));
        return text;
    }

    // An entry is its serial number behind a star if it is the current one, or a blank if not,
    // with "u" added when m_bUndonePastStart is set. Serials 4 and 5 with the second current give
    // " 4*5". Using serials shows a step that was replaced by another, which a mere count would
    // miss.
    std::string HistoryText() const
    {
        std::string text;
        for (const CUndoEntry* entry = m_Core.GetUndoHistory(); entry; entry = entry->m_pNext)
            text += std::string(entry == m_Core.GetCurrentUndoNode() ? "*" : " ") +
                    std::to_string(entry->m_nSerial) + (entry->m_bUndonePastStart ? "u" : "");
        return text;
    }
};

TEST_P(WholeCommandTest, RollBackReturnsToTheMark)
{
    const CWholeCase& test = GetParam();
    Run(test.m_szBefore);
    // Cleared so that the rollback has to bring the mark back to false after a command that may
    // set it.
    m_Core.SetProjectModified(false);
    const std::string text = ProjectText();
    const std::string history = HistoryText();
    m_Core.BeginWholeCommand();
    Run(test.m_szCommand);
    m_Core.RollBackWholeCommand();
    EXPECT_EQ(ProjectText(), text);
    EXPECT_EQ(HistoryText(), history);
    EXPECT_FALSE(m_Core.IsProjectModified());
    // The count and the list are asked for separately, so a rollback that brought back just one of
    // them is noticed.
    EXPECT_EQ(m_Project.GetNodeCount(), m_Project.GetLightNodes().size());
    // The steps before the command still reach the lights they name: undone and redone, the
    // project is the one before the command again.
    m_History.m_vecCalls.clear();
    const std::string results = Run("undo redo");
    for (const std::string& call : m_History.m_vecCalls) {
        EXPECT_EQ(call.find("error"), std::string::npos) << call;
    }
    // Where everything was undone beforehand, as in "new new undo undo", the undo fails and the
    // redo brings A back. That gives "01", and the project rightly differs from the text taken at
    // the mark.
    if (results == "11") {
        EXPECT_EQ(ProjectText(), text);
    }
}

TEST_P(WholeCommandTest, CommitKeepsWhatTheCommandDid)
{
    const CWholeCase& test = GetParam();
    Run(test.m_szBefore);
    m_Core.BeginWholeCommand();
    Run(test.m_szCommand);
    // Taken after the command and before the commit, so any difference below comes from the commit
    // itself.
    const std::string text = ProjectText();
    const std::string history = HistoryText();
    m_Core.CommitWholeCommand(1);
    EXPECT_EQ(ProjectText(), text);
    EXPECT_EQ(HistoryText(), history);
}

// In UndoThenNewStepCutsAStepBeforeTheCommand, the mark has A, with the creation of B undone. The
// command makes C, which cuts off B's step, undoes C and A, and makes D, which drops the rest. A
// rollback must return both old steps, the undone one included.
const CWholeCase g_aWholeCases[] = {
    {"Create", "new new", "new"},
    {"Clone", "new new", "clone 0"},
    {"Delete", "new new new", "del 1"},
    {"Edit", "new new", "edit 1"},
    {"EditTwice", "new new", "edit 1 edit 0 edit 1"},
    {"UndoAnEdit", "new edit 0", "undo"},
    {"RedoAnEdit", "new edit 0 undo", "redo"},
    {"UndoACreate", "new new", "undo"},
    {"UndoADelete", "new new del 0", "undo"},
    {"RedoADelete", "new new del 0 undo", "redo"},
    {"NewStepCutsTheRedoTail", "new new new undo undo", "new"},
    {"NewStepAfterEverythingUndone", "new new undo undo", "new"},
    {"UndoThenNewStepCutsAStepBeforeTheCommand", "new new undo", "new undo undo new"},
    {"Move", "new new new", "move 0 2"},
    {"ClearAndMakeAnother", "new new edit 0 undo", "clear new new edit 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WholeCommandTest, ::testing::ValuesIn(g_aWholeCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(UndoHistoryTest, AKeptLoadRetiresTheOldLightsOnlyOnceKept)
{
    Run("new new");
    m_Core.BeginWholeCommand();
    Run("clear");
    // The script's clear asks for the deleted nodes to be retired, but a rollback could still need
    // them, so the count stays 0 until the commit. Then A and B are retired together.
    EXPECT_EQ(m_Project.GetRetiredNodeCount(), 0u);
    m_Core.CommitWholeCommand(1);
    EXPECT_EQ(m_Project.GetRetiredNodeCount(), 2u);
}
