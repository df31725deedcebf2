// The undo history: a linear list of steps, each with the state before and after it.

#include "scene/project/CLightCore.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLightNodeBaseUndoEntryDataBlock.h"
#include "scene/lightnode/CNodeOrderEntry.h"
#include "scene/project/IGuiHistory.h"
#include "scene/project/IGuiRefreshTimer.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Each text goes to the history when a step cannot be applied. The function then returns false
// before it moves m_pCurrentUndoNode, so the step stays where it was.
const char* const g_szUndoMissingNode = "Cannot undo: the light node is no longer in the project";
const char* const g_szRedoMissingNode = "Cannot redo: the light node is no longer in the project";
const char* const g_szUndoMissingPosition =
    "Cannot undo: the light list no longer has the recorded positions";
const char* const g_szRedoMissingPosition =
    "Cannot redo: the light list no longer has the recorded positions";

// Null when the block is of another kind, such as a CNodeOrderDataBlock, so callers test the
// result before they read an id from it.
const CLightNodeBaseUndoEntryDataBlock* NodeState(const CBaseUndoEntryDataBlock& block)
{
    return dynamic_cast<const CLightNodeBaseUndoEntryDataBlock*>(&block);
}

// -1 means the block holds no position; RollForwardUndo refuses negative positions before it
// swaps.
int Position(const CBaseUndoEntryDataBlock& block)
{
    const auto* order = dynamic_cast<const CNodeOrderDataBlock*>(&block);
    return order ? order->m_nPosition : -1;
}

// A created or deleted node's state keeps where the node stands, so that it comes back there.
void KeepListPosition(CBaseUndoEntryDataBlock& block, int position)
{
    if (auto* state = dynamic_cast<CLightNodeBaseUndoEntryDataBlock*>(&block))
        state->m_nListPosition = position;
}

int ListPosition(const CBaseUndoEntryDataBlock& block)
{
    const CLightNodeBaseUndoEntryDataBlock* state = NodeState(block);
    return state ? state->m_nListPosition : -1;
}

} // namespace

// Opens a step by recording how things stand before a change. The caller then makes the change and
// closes the step with FinaliseNewStateToUndo and the same kind. A null node records nothing.
void CLightCore::InitialiseNewStateToUndo(eUndoType kind, const CLightNodeBase* node,
                                          IGuiRefreshTimer& timer)
{
    if (node == nullptr)
        return;
    std::unique_ptr<CUndoEntry> entry;
    switch (kind) {
    case UT_NODE_CHANGE:
        // This comes before the early return because a nested opening may concern another node,
        // whose state a whole command still needs for its way back.
        KeepNodeBeforeChange(*node);
        // Nested and repeated openings fold into the step already open.
        if (m_pCurrentUndoNode != nullptr && !m_pCurrentUndoNode->m_bFinalised)
            return;
        entry = node->CreateUndoEntry(kind);
        // The node still has its old values here; the state after the change is written when the
        // step is finalised.
        if (entry)
            node->WriteToUndoBuffer(entry->AccessInitialState(), node->m_nNodeId);
        break;
    case UT_NODE_CREATED:
    case UT_NODE_DELETED:
    case UT_NODE_ORDER:
        // The flush runs before the check below, so a change step that it finalises stays in the
        // history and one that is still open afterwards is deleted.
        if (m_pCurrentUndoNode != nullptr && !m_pCurrentUndoNode->m_bFinalised &&
            m_pCurrentUndoNode->m_eType == UT_NODE_CHANGE)
            timer.FlushUndoBuffer();
        // A step still open here was never closed by its caller: it cannot be undone, so it
        // goes rather than block the steps before it.
        if (m_pCurrentUndoNode != nullptr && !m_pCurrentUndoNode->m_bFinalised)
            DeleteEntriesFrom(m_pCurrentUndoNode);
        if (kind == UT_NODE_ORDER) {
            auto order = std::make_unique<CNodeOrderEntry>();
            // This is the position before the move. The one after it is read when the step is
            // finalised.
            order->m_InitialState.m_nPosition = GetLightIndexInList(node);
            entry = std::move(order);
        } else {
            // For a creation no state is written yet: the node's values and position are taken in
            // FinaliseNewStateToUndo.
            entry = node->CreateUndoEntry(kind);
            if (entry && kind == UT_NODE_DELETED) {
                // Values and position must both be taken while the node is still in the list,
                // since RollBackUndo rebuilds the deleted node from this block alone.
                node->WriteToUndoBuffer(entry->AccessInitialState(), node->m_nNodeId);
                KeepListPosition(entry->AccessInitialState(), GetLightIndexInList(node));
            }
        }
        break;
    }
    // From here the linked list owns the entry, and FreeEntries deletes it. Until then the
    // unique_ptr frees it if writing the state throws.
    if (entry)
        AppendUndoEntry(entry.release());
}

// Closes the open step by recording the state after the change. Returns false when no step is
// open, so a second call for the same step does nothing.
bool CLightCore::FinaliseNewStateToUndo(eUndoType kind, const CLightNodeBase* node)
{
    CUndoEntry* current = m_pCurrentUndoNode;
    if (current == nullptr || current->m_bFinalised)
        return false;
    switch (kind) {
    case UT_NODE_CHANGE:
    case UT_NODE_CREATED:
        if (node != nullptr && current->m_eType == kind) {
            node->WriteToUndoBuffer(current->AccessFinalState(), node->m_nNodeId);
            // By now the node stands in the list, so its index can be read; a redo inserts the
            // rebuilt node there.
            if (kind == UT_NODE_CREATED)
                KeepListPosition(current->AccessFinalState(), GetLightIndexInList(node));
            current->m_bFinalised = true;
        }
        break;
    case UT_NODE_DELETED:
        if (current->m_eType == kind) {
            // The node itself is not read, so the pointer may be null here. The id is copied from
            // the initial state because a redo finds the node to delete through the final state.
            auto* final = dynamic_cast<CLightNodeBaseUndoEntryDataBlock*>(
                &current->AccessFinalState());
            const CLightNodeBaseUndoEntryDataBlock* initial =
                NodeState(current->GetInitialState());
            if (final != nullptr && initial != nullptr)
                final->m_nNodeId = initial->m_nNodeId;
            current->m_bFinalised = true;
        }
        break;
    case UT_NODE_ORDER:
        if (node != nullptr && current->m_eType == kind) {
            if (auto* final = dynamic_cast<CNodeOrderDataBlock*>(&current->AccessFinalState()))
                final->m_nPosition = GetLightIndexInList(node);
            current->m_bFinalised = true;
        }
        break;
    default:
        return false;
    }
    m_bProjectModified = true;
    return true;
}

// Rewrites the final state of a creation step, so that a redo brings the node back as it is now.
// This applies while that step is the current one, finalised, not undone and about this same node.
void CLightCore::RecordCreatedState(const CLightNodeBase& node)
{
    CUndoEntry* current = m_pCurrentUndoNode;
    if (current == nullptr || current->m_eType != UT_NODE_CREATED || !current->m_bFinalised ||
        current->m_bUndonePastStart)
        return;
    const CLightNodeBaseUndoEntryDataBlock* state = NodeState(current->GetFinalState());
    if (state != nullptr && state->m_nNodeId == node.m_nNodeId)
        node.WriteToUndoBuffer(current->AccessFinalState(), node.m_nNodeId);
}

// Undoes the current step and then makes the one before it current. Each failure returns before
// that move, so the history still matches the project.
bool CLightCore::RollBackUndo(IGuiHistory& history)
{
    CUndoEntry* current = m_pCurrentUndoNode;
    if (current == nullptr || current->m_bUndonePastStart || !current->m_bFinalised)
        return false;
    const CBaseUndoEntryDataBlock& initial = current->GetInitialState();
    const CBaseUndoEntryDataBlock& final = current->GetFinalState();
    switch (current->m_eType) {
    case UT_NODE_CHANGE: {
        const CLightNodeBaseUndoEntryDataBlock* state = NodeState(initial);
        CLightNodeBase* node = state ? LocateNodeFromID(state->m_nNodeId) : nullptr;
        if (node == nullptr) {
            history.RollBackError(g_szUndoMissingNode);
            return false;
        }
        bool removed = false;
        bool added = false;
        KeepNodeBeforeChange(*node);
        // Asked before the copy, while the node still holds the state that is being left.
        node->GetAreaLightUndoStates(initial, removed, added);
        node->CopyFromUndoBuffer(initial, true);
        history.RolledBackNodeChange(static_cast<int>(state->m_nNodeId), removed, added);
        break;
    }
    case UT_NODE_CREATED: {
        const CLightNodeBaseUndoEntryDataBlock* state = NodeState(final);
        CLightNodeBase* created = state ? LocateNodeFromID(state->m_nNodeId) : nullptr;
        if (created == nullptr) {
            history.RollBackError(g_szUndoMissingNode);
            return false;
        }
        const CLightNodeBaseUndoEntryDataBlock* before = NodeState(initial);
        CLightNodeBase* other = before ? LocateNodeFromID(before->m_nNodeId) : nullptr;
        // The history receives a pointer to the node, so it has to be told before DeleteNode
        // removes it.
        history.RolledBackNodeAdd(created, other);
        m_ProjectSettings.DeleteNode(*created);
        break;
    }
    case UT_NODE_DELETED: {
        std::unique_ptr<CLightNodeBase> created = CreateRestoredNode(initial);
        // The plain pointer is taken first because the unique_ptr is empty after the move into
        // InsertNode.
        CLightNodeBase* restored = created.get();
        m_ProjectSettings.InsertNode(std::move(created), ListPosition(initial));
        history.RolledBackNodeDelete(restored);
        break;
    }
    case UT_NODE_ORDER:
        // A swap is its own reverse: for a step from position 2 to 5, undo and redo both call
        // SwapNodes(2, 5).
        if (!m_ProjectSettings.SwapNodes(Position(initial), Position(final))) {
            history.RollBackError(g_szUndoMissingPosition);
            return false;
        }
        history.RolledBackNodeSwap(Position(initial), Position(final));
        break;
    }
    // The first step has no step before it, so the pointer stays there and the flag says it is
    // undone. With steps A and B, one undo makes A current, the next sets the flag on A, and a
    // third returns false.
    if (current == m_pUndoHistory)
        current->m_bUndonePastStart = true;
    else
        m_pCurrentUndoNode = current->m_pPrevious;
    m_bProjectModified = true;
    history.RefreshHistoryChangeComplete();
    return true;
}

// Applies the step after the current one, or the current one itself when it was undone past the
// start. With A and B both undone, the first redo applies A and the second B.
bool CLightCore::RollForwardUndo(IGuiHistory& history)
{
    CUndoEntry* current = m_pCurrentUndoNode;
    if (current == nullptr || (current->m_pNext == nullptr && !current->m_bUndonePastStart) ||
        !current->m_bFinalised)
        return false;
    CUndoEntry* redo = current->m_bUndonePastStart ? current : current->m_pNext;
    // A step that is still open has no recorded state after the change to go to.
    if (!redo->m_bFinalised)
        return false;
    const CBaseUndoEntryDataBlock& initial = redo->GetInitialState();
    const CBaseUndoEntryDataBlock& final = redo->GetFinalState();
    switch (redo->m_eType) {
    case UT_NODE_CHANGE: {
        const CLightNodeBaseUndoEntryDataBlock* state = NodeState(final);
        CLightNodeBase* node = state ? LocateNodeFromID(state->m_nNodeId) : nullptr;
        if (node == nullptr) {
            history.RollForwardError(g_szRedoMissingNode);
            return false;
        }
        bool removed = false;
        bool added = false;
        KeepNodeBeforeChange(*node);
        node->GetAreaLightUndoStates(final, removed, added);
        node->CopyFromUndoBuffer(final, true);
        history.RolledForwardNodeChange(static_cast<int>(state->m_nNodeId), removed, added);
        break;
    }
    case UT_NODE_CREATED: {
        // The undo deleted the node, so a new object is built from the final state. Pointers to
        // the earlier object do not lead to this one.
        std::unique_ptr<CLightNodeBase> created = CreateRestoredNode(final);
        CLightNodeBase* restored = created.get();
        m_ProjectSettings.InsertNode(std::move(created), ListPosition(final));
        history.RolledForwardNodeAdd(restored);
        break;
    }
    case UT_NODE_DELETED: {
        const CLightNodeBaseUndoEntryDataBlock* state = NodeState(final);
        CLightNodeBase* node = state ? LocateNodeFromID(state->m_nNodeId) : nullptr;
        if (node == nullptr) {
            history.RollForwardError(g_szRedoMissingNode);
            return false;
        }
        // As with undoing a creation, the history gets the pointer before the node is deleted.
        history.RolledForwardNodeDelete(node);
        m_ProjectSettings.DeleteNode(*node);
        break;
    }
    case UT_NODE_ORDER: {
        const int first = Position(initial);
        const int second = Position(final);
        // Held to the end of the case, so that the count checked here still holds at the swap. The
        // mutex is recursive, so calls made from here may lock it again on this thread.
        std::lock_guard<std::recursive_mutex> lock(m_ProjectSettings.GetNodeListMutex());
        const size_t count = m_ProjectSettings.GetLightNodes().size();
        // Negative positions are ruled out before the cast, which would turn them into huge
        // numbers. With 4 nodes, positions 1 and 4 are refused because 4 is not below the count.
        if (first < 0 || second < 0 || static_cast<size_t>(std::max(first, second)) >= count) {
            history.RollForwardError(g_szRedoMissingPosition);
            return false;
        }
        // The history hears of the swap before it is made, which is why the positions are checked
        // first.
        history.RolledForwardNodeSwap(first, second);
        m_ProjectSettings.SwapNodes(first, second);
        break;
    }
    }
    m_pCurrentUndoNode = redo;
    history.RefreshHistoryChangeComplete();
    redo->m_bUndonePastStart = false;
    m_bProjectModified = true;
    return true;
}

void CLightCore::DeleteUndoHistory()
{
    // Going through DeleteEntriesFrom lets a running whole command keep the older steps for its
    // way back.
    if (m_pUndoHistory != nullptr)
        DeleteEntriesFrom(m_pUndoHistory);
    m_pUndoHistory = nullptr;
    m_pCurrentUndoNode = nullptr;
}

// Takes ownership of the entry, makes it current and drops the steps that could have been redone.
// With A, B and C where C is undone, adding D drops C and leaves A, B, D.
void CLightCore::AppendUndoEntry(CUndoEntry* entry)
{
    if (m_pCurrentUndoNode != nullptr) {
        if (m_pCurrentUndoNode->m_pNext != nullptr)
            DeleteEntriesFrom(m_pCurrentUndoNode->m_pNext);
        // Everything was undone: the old history goes as a whole.
        if (m_pCurrentUndoNode->m_bUndonePastStart)
            DeleteEntriesFrom(m_pCurrentUndoNode);
    }
    // When the whole history was dropped above, DeleteEntriesFrom has set the current pointer to
    // null, so the entry becomes the new head.
    entry->m_pPrevious = m_pCurrentUndoNode;
    entry->m_pNext = nullptr;
    if (m_pCurrentUndoNode != nullptr)
        m_pCurrentUndoNode->m_pNext = entry;
    else
        m_pUndoHistory = entry;
    entry->m_bInitialised = true;
    entry->m_bUndonePastStart = false;
    // Serials rise along the list, which lets a whole command tell its own steps from older ones
    // by one comparison.
    entry->m_nSerial = m_nNextUndoSerial++;
    m_pCurrentUndoNode = entry;
}

// Cuts the entry and all steps after it from the list, then frees them or sets them aside.
void CLightCore::DeleteEntriesFrom(CUndoEntry* entry)
{
    // Steps made before a whole command are kept aside until it is kept: the way back needs
    // them. Older steps come first, so the first step tells. Room first.
    const bool keep = m_bWholeCommand && entry->m_nSerial < m_nNextSerialAtMark;
    // Reserving before the list is touched means the push_back below cannot throw and lose a run
    // that is already cut off.
    if (keep)
        m_vecDroppedSteps.reserve(m_vecDroppedSteps.size() + 1);
    // The first step of the run keeps its m_pPrevious, by which ReturnUndoHistoryToMark finds
    // where to put it back.
    CUndoEntry* previous = entry->m_pPrevious;
    if (previous != nullptr)
        previous->m_pNext = nullptr;
    else
        m_pUndoHistory = nullptr;
    // If the current step lies in the run, the step before the run becomes current, or none when
    // the run began at the head.
    for (CUndoEntry* step = entry; step != nullptr; step = step->m_pNext)
        if (step == m_pCurrentUndoNode)
            m_pCurrentUndoNode = previous;
    if (keep)
        m_vecDroppedSteps.push_back(entry);
    else
        FreeEntries(entry);
}

void CLightCore::FreeEntries(CUndoEntry* entry) noexcept
{
    while (entry != nullptr) {
        // Read before the delete, as the entry's link is gone afterwards.
        CUndoEntry* next = entry->m_pNext;
        delete entry;
        entry = next;
    }
}

// Sets the mark to which RollBackWholeCommand returns; CommitWholeCommand gives it up instead.
void CLightCore::BeginWholeCommand()
{
    // One AppendUndoEntry can drop two runs: the steps after the current one, then the current one
    // if it was undone. This may throw, so it comes before any state is changed.
    m_vecDroppedSteps.reserve(2);
    m_ProjectSettings.MarkWayBack();
    m_bWholeCommand = true;
    m_bModifiedAtMark = m_bProjectModified;
    // Steps made from here on have this serial or a higher one. If it is 7, steps up to 6 are
    // older and the command's begin at 7.
    m_nNextSerialAtMark = m_nNextUndoSerial;
    m_nCurrentSerialAtMark = m_pCurrentUndoNode ? m_pCurrentUndoNode->m_nSerial : 0;
    m_bUndonePastStartAtMark = m_pCurrentUndoNode && m_pCurrentUndoNode->m_bUndonePastStart;
}

void CLightCore::CommitWholeCommand(unsigned firstLaterJob) noexcept
{
    m_bWholeCommand = false;
    // The command is kept, so nothing can need the runs set aside any more.
    for (CUndoEntry* steps : m_vecDroppedSteps)
        FreeEntries(steps);
    m_vecDroppedSteps.clear();
    m_ProjectSettings.ForgetMark(firstLaterJob);
}

bool CLightCore::RollBackWholeCommand() noexcept
{
    m_bWholeCommand = false;
    ReturnUndoHistoryToMark();
    m_bProjectModified = m_bModifiedAtMark;
    return m_ProjectSettings.ReturnToMark();
}

// Rebuilds the list as it was at the mark. Take steps 1, 2, 3 with 1 current and a command that
// adds 4: the run 2, 3 was set aside. Here 4, found after 1, is freed, 2, 3 is linked there again,
// and 1 becomes current.
void CLightCore::ReturnUndoHistoryToMark() noexcept
{
    // The dropped runs go back latest first, each after the step it followed; what followed
    // that step meanwhile was made by the command.
    for (auto run = m_vecDroppedSteps.rbegin(); run != m_vecDroppedSteps.rend(); ++run) {
        CUndoEntry* previous = (*run)->m_pPrevious;
        // A reference to the link itself, so the same assignment serves for the head of the list
        // and for a later place.
        CUndoEntry*& link = previous != nullptr ? previous->m_pNext : m_pUndoHistory;
        FreeEntries(link);
        link = *run;
    }
    m_vecDroppedSteps.clear();
    CUndoEntry* current = nullptr;
    CUndoEntry* last = nullptr;
    for (CUndoEntry* entry = m_pUndoHistory; entry != nullptr; entry = entry->m_pNext) {
        // Serials rise along the list, so all steps from the first one made by the command can go
        // together.
        if (entry->m_nSerial >= m_nNextSerialAtMark) {
            CUndoEntry*& link = last != nullptr ? last->m_pNext : m_pUndoHistory;
            link = nullptr;
            FreeEntries(entry);
            break;
        }
        // The command may have undone or redone older steps, so the flag is cleared on each and
        // then set again from the mark on the current one alone.
        entry->m_bUndonePastStart = false;
        if (entry->m_nSerial == m_nCurrentSerialAtMark)
            current = entry;
        last = entry;
    }
    if (current != nullptr)
        current->m_bUndonePastStart = m_bUndonePastStartAtMark;
    m_pCurrentUndoNode = current != nullptr ? current : last;
}

// Outside a whole command there is no mark to return to, so nothing is kept.
void CLightCore::KeepNodeBeforeChange(const CLightNodeBase& node)
{
    if (m_bWholeCommand)
        m_ProjectSettings.KeepNodeBeforeChange(node);
}

// Builds a new super light and fills it from the state. The caller owns it until it moves it into
// the project's list.
std::unique_ptr<CLightNodeBase> CLightCore::CreateRestoredNode(const CBaseUndoEntryDataBlock& state)
{
    auto node =
        std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_rLightNotifier, m_rGlobalDataController);
    node->CopyFromUndoBuffer(state, true);
    return node;
}
