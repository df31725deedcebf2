// The controller's side of the undo history: the brackets around node edits, the quiet-time
// close of streamed edits, undo and redo, and the history's reports.

#include "app/CMainUI.h"

#include "app/INodeDialogs.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <QTimer>

#include <algorithm>
#include <mutex>

namespace
{
// Tells whether the entry is a node change that has begun but not ended. A null entry, or an entry
// of another type, counts as not open.
bool IsNodeChangeOpen(const CUndoEntry* entry)
{
    return entry != nullptr && entry->m_bInitialised && !entry->m_bFinalised &&
           entry->m_eType == UT_NODE_CHANGE;
}
} // namespace

// Begins an undo step and remembers which node it belongs to. For example, with a step open for
// node A, a call for node B first closes A's step, then opens a new one and makes B its owner. A
// further call for B finds the step open and leaves the owner alone.
void CMainUI::InitialiseNewStateToUndo(eUndoType type, const CLightNodeBase* node)
{
    // The mutex has to be recursive: FlushUndoBuffer leads to ClosePendingUndoStep, which locks it
    // again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_mutexUndo);
    // A step records one node: a pending step of another node is closed first.
    if (type == UT_NODE_CHANGE && node != nullptr && m_pUndoStepNode != nullptr &&
        m_pUndoStepNode != node && IsNodeChangeOpen(m_core.GetCurrentUndoNode()))
        FlushUndoBuffer();
    // Read after the flush above, so a step that was just closed does not count as still open.
    const bool wasOpen = IsNodeChangeOpen(m_core.GetCurrentUndoNode());
    m_core.InitialiseNewStateToUndo(type, node, *this);
    // The owner changes only when this very call opened the step, which keeps it fixed through a
    // long streamed edit.
    if (type == UT_NODE_CHANGE && !wasOpen && IsNodeChangeOpen(m_core.GetCurrentUndoNode()))
        m_pUndoStepNode = node;
}

// Ends an undo step and returns whether the core closed it. The node passed in is only a fallback
// for a node change that has a recorded owner.
bool CMainUI::FinaliseNewStateToUndo(eUndoType type, const CLightNodeBase* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexUndo);
    const bool changeOpen = IsNodeChangeOpen(m_core.GetCurrentUndoNode());
    // A node-change step always ends with the state of the node it began with.
    if (type == UT_NODE_CHANGE && changeOpen && m_pUndoStepNode != nullptr)
        node = m_pUndoStepNode;
    const bool closed = m_core.FinaliseNewStateToUndo(type, node);
    // The owner is forgotten only when the open change really ended; if the core left it open, a
    // later close still finds the right node.
    if (changeOpen && !IsNodeChangeOpen(m_core.GetCurrentUndoNode()))
        m_pUndoStepNode = nullptr;
    CanvasUpdateControls();
    return closed;
}

void CMainUI::InitialiseNewStateToUndoCurrentNode(eUndoType type)
{
    if (m_pCurrentNode != nullptr)
        InitialiseNewStateToUndo(type, m_pCurrentNode);
}

bool CMainUI::FinaliseNewStateToUndoCurrentNode(eUndoType type)
{
    return m_pCurrentNode != nullptr && FinaliseNewStateToUndo(type, m_pCurrentNode);
}

// Runs the edit through RunWhole. On false the user has already been told, so a caller need not
// show a second message.
bool CMainUI::RunWholeEdit(const std::function<void()>& edit)
{
    if (RunWhole([&edit] { edit(); }))
        return true;
    TellNoMemory("change the light");
    return false;
}

void CMainUI::StartRefreshTimer(unsigned int ms)
{
    // The timer is made on first use and, as a child of this object, is deleted with it.
    if (m_pRefreshTimer == nullptr) {
        m_pRefreshTimer = new QTimer(this);
        m_pRefreshTimer->setSingleShot(true);
        connect(m_pRefreshTimer, &QTimer::timeout, this, &CMainUI::slotRefreshTimer);
    }
    // Starting a running QTimer restarts it, so each call puts the close off again. With 2000 ms,
    // calls at 0 and 1500 ms give one timeout at about 3500 ms.
    m_pRefreshTimer->start(static_cast<int>(ms));
}

// Closes the node change for its owner, or for the current light when no owner is recorded. It
// returns false when there is no node, or when the node is in neither the project nor the deleted
// list.
bool CMainUI::ClosePendingUndoStep()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexUndo);
    const CLightNodeBase* node = m_pUndoStepNode != nullptr ? m_pUndoStepNode : m_pCurrentNode;
    if (node == nullptr)
        return false;
    if (!IsNodeInProject(node)) {
        // A node taken out of the list stays alive in the deleted list until the project is
        // reset; anything else cannot be read.
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        // The node list mutex is taken while the undo mutex is held. Code that needs both must
        // keep this order, or two threads can deadlock.
        std::lock_guard<std::recursive_mutex> nodes(project.GetNodeListMutex());
        const std::vector<CLightNodeBase*>& deleted = project.GetDeletedNodes();
        // The search compares addresses only, so it does not read a node that may be gone.
        if (std::find(deleted.begin(), deleted.end(), node) == deleted.end()) {
            qDebug("Closing undo step: the light node is no longer in the project");
            m_pUndoStepNode = nullptr;
            return false;
        }
    }
    return FinaliseNewStateToUndo(UT_NODE_CHANGE, node);
}

void CMainUI::StopRefreshWait()
{
    // Stopped first, so that the timeout does not arrive later for a step that is being closed
    // here.
    if (m_pRefreshTimer != nullptr)
        m_pRefreshTimer->stop();
    if (m_pCurrentNode != nullptr) {
        CloseStreamedStep();
        return;
    }
    m_bSliderRefresh = false;
    m_bPendingUndo = false;
}

void CMainUI::FlushUndoBuffer()
{
    StopRefreshWait();
}

// Runs when the quiet time is over. Any entry still open, whatever its type, leads to a close;
// otherwise only the flags are cleared, so that DraggingMouse no longer reports a streamed edit.
void CMainUI::slotRefreshTimer()
{
    const CUndoEntry* entry = m_core.GetCurrentUndoNode();
    if (entry != nullptr && entry->m_bInitialised && !entry->m_bFinalised) {
        CloseStreamedStep();
        return;
    }
    m_bSliderRefresh = false;
    m_bPendingUndo = false;
}

void CMainUI::CloseStreamedStep()
{
    const bool closed = ClosePendingUndoStep();
    // Both flags are cleared even when nothing was closed, but the overlay and the area light are
    // updated only after a real close.
    m_bSliderRefresh = false;
    m_bPendingUndo = false;
    if (closed && m_pCurrentNode != nullptr) {
        if (!m_bCloseWithoutRender)
            CanvasUpdateOverlay(false, false, false);
        CheckForAreaLightNotifyLightTransformed(*m_pCurrentNode);
    }
}

// Stops the timer before the history goes, so no late timeout tries to close a deleted step, and
// drops the owner along with the entries.
void CMainUI::ResetUndoHistory()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexUndo);
    if (m_pRefreshTimer != nullptr)
        m_pRefreshTimer->stop();
    m_core.DeleteUndoHistory();
    m_pUndoStepNode = nullptr;
    m_bSliderRefresh = false;
    m_bPendingUndo = false;
}

// Stays true after the mouse button is up, until the streamed edit is closed or the history is
// reset.
bool CMainUI::DraggingMouse() const
{
    return m_bSliderRefresh || m_bPendingUndo || m_bDraggingNode;
}

void CMainUI::slotMenuEditUndo()
{
    StepThroughHistory(true);
}

void CMainUI::slotMenuEditRedo()
{
    StepThroughHistory(false);
}

// Shared path of undo and redo. If a slider was moved and its quiet time is still running, undo
// first closes that edit as a step and then rolls back, so the latest slider change is what gets
// undone.
void CMainUI::StepThroughHistory(bool back)
{
    if (m_nNodeModifierCount > 0) {
        qDebug("%s ignored: a node modification is in progress", back ? "Undo" : "Redo");
        return;
    }
    // Held over both the flush and the step through the history, so no other thread can add an
    // entry between them.
    std::lock_guard<std::recursive_mutex> lock(m_mutexUndo);
    if (!RunWhole([this, back] {
            // A pending streamed edit is a step of its own before anything is rolled back or
            // forward.
            FlushUndoBuffer();
            if (back)
                m_core.RollBackUndo(*this);
            else
                m_core.RollForwardUndo(*this);
            RepaintMainWindow();
        }))
        TellNoMemory(back ? "undo" : "redo");
}

// --- Slider and canvas edits ---

void CMainUI::SliderPropertyChanged(ePropChangeOriginator originator, bool)
{
    m_bSliderRefresh = true;
    // The handler has dealt with the change before this call: a release asks the canvas for
    // its render there, a drag only repaints it.
    if (originator != PCO_SLIDER_RELEASE)
        m_nNodeRendersAtSliderChange = m_nNodeRenders;
    UpdateNodePreview(m_pCurrentNode, true);
}

void CMainUI::SliderInitialiseUndo(eUndoType type)
{
    InitialiseNewStateToUndo(type, m_pCurrentNode);
}

void CMainUI::StartRefresh()
{
    StartRefreshTimer(2000);
}

// Closes the slider's step at once instead of waiting for the timer. For example, a drag stores
// render count 7 and the release leaves that value alone; if the count is 8 by now, the canvas has
// rendered since and the close skips its overlay update.
void CMainUI::StopRefresh()
{
    // One render per edit: when the canvas renders the slider's last change already, closing
    // the step asks for no second one.
    m_bCloseWithoutRender = m_nNodeRenders != m_nNodeRendersAtSliderChange;
    // A close without memory leaves the gesture's step open for the next close.
    if (!RunWhole([this] { StopRefreshWait(); }))
        TellNoMemory("close the change");
    // Reset at once, so that closes from the timer or from a flush update the overlay again.
    m_bCloseWithoutRender = false;
    m_nNodeRendersAtSliderChange = m_nNodeRenders;
}

void CMainUI::UpdateSiblingControl(unsigned int, int) {}

void CMainUI::FocusLost() {}

void CMainUI::CanvasPropertyChanged(ePropChangeOriginator originator, bool flag)
{
    if (m_NodeViews.m_pNodeGuiHandler != nullptr)
        m_NodeViews.m_pNodeGuiHandler->PropertyChanged(originator, flag);
}

void CMainUI::CanvasInitialiseUndo(eUndoType type)
{
    InitialiseNewStateToUndo(type, m_pCurrentNode);
}

void CMainUI::CanvasFinaliseUndo(eUndoType type)
{
    FinaliseNewStateToUndo(type, m_pCurrentNode);
}

// --- History reports ---

void CMainUI::RolledBackNodeChange(int id, bool areaLightCreated, bool areaLightChanged)
{
    // The id may match no node. The views are then updated with null, and the area light notices
    // below are skipped.
    CLightNodeBase* node = GetNode(id);
    if (m_NodeViews.m_pLightList != nullptr) {
        m_NodeViews.m_pLightList->ForceSelection(id);
        m_NodeViews.m_pLightList->RefreshVisualState(id);
    }
    UpdateCurrentlySelectedNode(node);
    UpdateNodeProperties();
    UpdateLightCam(node);
    if (node == nullptr)
        return;
    if (areaLightCreated)
        NotifyAreaLightCreated(*node, static_cast<eZARIMLightType>(0), false);
    else if (areaLightChanged)
        CheckForAreaLightNotifyLightPropertyChanged(*node);
}

void CMainUI::RolledForwardNodeChange(int id, bool areaLightCreated, bool areaLightChanged)
{
    // Redo shares the undo path because the views are refreshed from the node's present state,
    // whichever direction led to it.
    RolledBackNodeChange(id, areaLightCreated, areaLightChanged);
}

void CMainUI::RolledBackNodeAdd(CLightNodeBase* node, CLightNodeBase* newCurrent)
{
    if (node != nullptr)
        RemoveListRow(*node);
    if (newCurrent != nullptr && m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->ForceSelection(static_cast<int>(newCurrent->m_nNodeId));
    UpdateCurrentlySelectedNode(newCurrent);
}

void CMainUI::RolledBackNodeDelete(CLightNodeBase* node)
{
    if (node == nullptr)
        return;
    // The node needs its list row back before it becomes the current light. Redoing an add takes
    // the same path.
    AddListRow(*node);
    UpdateCurrentlySelectedNode(node);
}

void CMainUI::RolledForwardNodeAdd(CLightNodeBase* node)
{
    RolledBackNodeDelete(node);
}

void CMainUI::RolledForwardNodeDelete(CLightNodeBase* node)
{
    if (node != nullptr)
        RemoveListRow(*node);
    UpdateCurrentlySelectedNode(nullptr);
}

void CMainUI::RolledBackNodeSwap(int first, int second)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
    // The arguments are positions in the node list, not node ids: with three nodes 0 to 2 are
    // accepted and 3 is ignored. The list box works by id, so the positions are translated below.
    if (first < 0 || second < 0 || static_cast<size_t>(first) >= nodes.size() ||
        static_cast<size_t>(second) >= nodes.size())
        return;
    if (m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->SwapItems(static_cast<int>(nodes[first]->m_nNodeId),
                                            static_cast<int>(nodes[second]->m_nNodeId));
}

void CMainUI::RolledForwardNodeSwap(int first, int second)
{
    RolledBackNodeSwap(first, second);
}

void CMainUI::RollBackError(const char* text)
{
    // A null text is replaced by an empty one, so no null pointer reaches the dialog.
    NodeDialogs().ShowError(text != nullptr ? text : "");
}

void CMainUI::RollForwardError(const char* text)
{
    NodeDialogs().ShowError(text != nullptr ? text : "");
}

void CMainUI::RefreshHistoryChangeComplete()
{
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->UpdateOverlay(
            false, true, m_core.GetProjectSettings().AreAnyLightsInSoloMode());
    ForcePreviewRefresh(m_pCurrentNode);
    UpdateLightListNodeThumbnail(m_pCurrentNode);
    RepaintMainWindow();
}
