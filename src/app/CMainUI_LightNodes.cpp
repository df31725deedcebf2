// Light-node commands: duplicate, rename, delete, order, the flags of one or all nodes and the
// light list's row events.

#include "app/CMainUI.h"

#include "app/CNodeModifierLock.h"
#include "app/CNodeUndoStep.h"
#include "core/Utf8Text.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/ZarimText.h"

#include <QApplication>
#include <QMessageBox>

#include <functional>
#include <mutex>

namespace
{
// Longest node name, in characters.
constexpr size_t g_nLongestNodeName = CLightNodeBase::sm_nNameLength - 1;

// Tick-box kinds of a light-list row.
constexpr unsigned g_nLightOnBox = 1;
// SetCurrentNodeFlag and SetAllNodesFlag test only for this value, and they treat every other kind
// as the light-on flag.
constexpr unsigned g_nSoloBox = 2;

// Node names pass through the dialogs as UTF-8.
std::string Utf8Name(const CLightNodeBase& node)
{
    return QString::fromWCharArray(node.GetName()).toStdString();
}

std::wstring WidenName(const std::string& name)
{
    return QString::fromStdString(name).toStdWString();
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    // The comparison goes through QString because lower and upper case of letters outside ASCII
    // cannot be matched byte by byte in UTF-8.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Runs change on every light node of the project, under the node-list lock.
void ForEachLightNode(RUZOrAvaruziVazoridu& project,
                      const std::function<void(CLightNodeBase&)>& change)
{
    // The mutex is recursive, so change may take it again on this thread. It must not add or
    // remove nodes, because that would invalidate the iterators of the loop below.
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    for (CLightNodeBase* node : project.GetLightNodes())
        change(*node);
}

} // namespace

// Shows the reason itself when it returns false, so callers just stop without a message of their
// own.
bool CMainUI::CheckNodeName(const std::string& name)
{
    // The limit counts characters, not bytes: an accented letter that takes two bytes in UTF-8
    // counts once.
    const size_t length = Utf8CharacterCount(name);
    if (length > g_nLongestNodeName) {
        NodeDialogs().ShowError("Node names must be limited to " +
                                std::to_string(g_nLongestNodeName) + " characters.\n" +
                                "Name entered \n[" + name + "]\nhas length [" +
                                std::to_string(length) + "]\n");
        return false;
    }
    // The test uses the wide form because that is the form CloneNode and RenameLightNode pass on
    // to the node.
    if (!CLightNodeBase::IsStorableName(WidenName(name))) {
        // The dialog shows rich text, and this name holds a tag.
        NodeDialogs().ShowError(ZarimEscaped(std::string(CLightNodeBase::sm_szUnstorableName) +
                                             "Name entered \n[" + name + "]\n"));
        return false;
    }
    return true;
}

// --- Duplicate and rename ---

void CMainUI::slotMenuEditDuplicate()
{
    CloneNode();
}

void CMainUI::CloneNode()
{
    // While this count is above zero, the duplicate, delete and lock commands and the pickable
    // commands for one light do nothing.
    if (m_nNodeModifierCount > 0)
        return;
    CLightNodeBase* node = CurrentRowNode("Duplicate");
    if (node == nullptr)
        return;
    const std::string name =
        NodeDialogs().GetText("Duplicate Light node", "Enter new light name:", Utf8Name(*node));
    // An empty text ends the command without a message, while an unusable name has already been
    // explained by CheckNodeName.
    if (name.empty() || !CheckNodeName(name))
        return;
    // The dialog ran an event loop: the node may have gone meanwhile.
    if (LiveNode(node, "Duplicate") == nullptr)
        return;
    if (!RunWhole([&] { AddNode(m_core.CloneNode(*node, *this, WidenName(name))); }))
        TellNoMemory("duplicate the light");
}

void CMainUI::slotMenuEditRename()
{
    // LiveNode may return null here, and RenameLightNode then returns at once.
    RenameLightNode(LiveNode(m_pCurrentNode, "Rename"));
}

void CMainUI::RenameLightNode(CLightNodeBase* node)
{
    if (node == nullptr)
        return;
    // Lives until the function returns, so it spans the dialog as well as the change and the
    // refresh.
    CNodeModifierLock busy(*this);
    const std::string name =
        NodeDialogs().GetText("Rename Light node", "Enter new light name:", Utf8Name(*node));
    if (name.empty() || !CheckNodeName(name))
        return;
    // Checked again because the light can be deleted while the dialog is open, and node would then
    // point to nothing usable.
    if (LiveNode(node, "Rename") == nullptr)
        return;
    if (!RunWhole([&] {
            {
                // The inner braces end the undo step right after the name change, before the list
                // and the property panel are refreshed.
                CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
                node->UpdateName(WidenName(name));
            }
            UpdateLightList();
            UpdateNodeProperties();
        }))
        TellNoMemory("rename the light");
}

// --- Delete ---

void CMainUI::slotMenuEditDelete()
{
    if (m_nNodeModifierCount > 0)
        return;
    // The target is the row that is current in the list, not m_pCurrentNode.
    if (CLightNodeBase* node = CurrentRowNode("Delete"))
        if (!RunWhole([&] { DeleteNode(node); }))
            TellNoMemory("delete the light");
}

// Deletes one light and selects the row beneath it. slotMenuEditDelete and slotMasterEvent call it
// inside RunWhole, since it reports no shortage itself.
void CMainUI::DeleteNode(CLightNodeBase* row)
{
    if (m_nNodeModifierCount > 0 || LiveNode(row, "DeleteNode") == nullptr)
        return;
    // The neighbour has to be found before the delete, while row still has its place in the
    // project.
    CLightNodeBase* below = nullptr;
    {
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
        // The list shows the project in reverse, so the row beneath is the node one place earlier.
        // With nodes A, B, C the rows read C, B, A: deleting B gives A. Deleting A, the bottom
        // row, leaves below null, which is why the loop can start at 1.
        for (size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i] == row)
                below = nodes[i - 1];
    }
    m_core.DeleteNode(*row, *this);
    RemoveListRow(*row);
    // A null below clears the selection.
    UpdateCurrentlySelectedNode(below);
    if (below != nullptr && m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->ForceSelection(static_cast<int>(below->m_nNodeId));
    CanvasUpdateOverlay(false, true, true);
    RepaintMainWindow();
}

// Finds the light by name, ignoring case, and deletes at most one. A null name does nothing.
void CMainUI::DeleteNode(const char* name)
{
    if (m_nNodeModifierCount > 0 || name == nullptr)
        return;
    // Matches are gathered under the lock and the delete follows after it is released, so the
    // vector is not changed while it is being walked.
    std::vector<CLightNodeBase*> found;
    {
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
        // Rows top first: the last node first.
        for (auto at = nodes.rbegin(); at != nodes.rend(); ++at)
            if (SameNameIgnoringCase(Utf8Name(**at), name))
                found.push_back(*at);
    }
    if (found.empty())
        return;
    if (found.size() > 1)
        qDebug("DeleteNode, multiple nodes with name: %s found", name);
    // The search ran from the last node backwards, so the front entry is the match nearest the top
    // of the list. Other lights with the same name stay.
    DeleteNode(found.front());
}

void CMainUI::slotMenuEditDeleteAll()
{
    if (m_nNodeModifierCount > 0)
        return;
    if (!RunWhole([this] {
            // The selection is dropped first, so that no light is current while the lights are
            // being deleted.
            UpdateCurrentlySelectedNode(nullptr);
            {
                RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
                std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
                // Takes the first node anew on each pass instead of iterating, because the vector
                // shrinks with each delete. The loop ends only because m_core.DeleteNode removes
                // the node from the project.
                while (!project.GetLightNodes().empty()) {
                    CLightNodeBase* node = project.GetLightNodes().front();
                    m_core.DeleteNode(*node, *this);
                    RemoveListRow(*node);
                }
            }
            CanvasUpdateOverlay(false, true, false);
            RepaintMainWindow();
        }))
        TellNoMemory("delete the lights");
}

void CMainUI::slotMenuEditDeleteOffLights()
{
    if (m_nNodeModifierCount > 0)
        return;
    if (!RunWhole([this] { DeleteOffLights(); }))
        TellNoMemory("delete the lights");
}

void CMainUI::DeleteOffLights()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // Each pass looks for the first light that is off, deletes it and starts again from the
    // beginning, since a delete invalidates the iterators of the search. With on, off, off there
    // are two deleting passes and a third that finds nothing and ends the loop.
    for (;;) {
        CLightNodeBase* off = nullptr;
        {
            // The lock covers only the search and is released before the delete.
            std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
            for (CLightNodeBase* node : project.GetLightNodes())
                if (!node->IsLightOn()) {
                    off = node;
                    break;
                }
        }
        if (off == nullptr)
            break;
        m_core.DeleteNode(*off, *this);
        RemoveListRow(*off);
    }
    // Clears the selection in every case, even when the current light is on and therefore stays.
    UpdateCurrentlySelectedNode(nullptr);
    CanvasUpdateOverlay(false, true, false);
    RepaintMainWindow();
}

// --- Order ---

bool CMainUI::MoveCurrentListItemUp()
{
    return MoveCurrentListItem(true);
}

bool CMainUI::MoveCurrentListItemDown()
{
    return MoveCurrentListItem(false);
}

// Moves the current light one row and returns true only if it really moved.
// MoveCurrentlySelectedItem repeats the call until it gets false, so each way of not moving must
// leave moved unset.
bool CMainUI::MoveCurrentListItem(bool up)
{
    bool moved = false;
    // A return inside this lambda leaves only the lambda, so an early exit still reaches the final
    // return with moved false.
    if (!RunWhole([&] {
            RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
            std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
            CLightNodeListBox* list = m_NodeViews.m_pLightList;
            // The list widget moves its row first, and if it refuses, the project order stays
            // untouched. Without a list only the project order changes.
            if (list != nullptr &&
                !(up ? list->MoveCurrentItemUp() : list->MoveCurrentItemDown()))
                return;
            CLightNodeBase* node = LiveNode(m_pCurrentNode, up ? "Move up" : "Move down");
            if (node == nullptr)
                return;
            // The list shows the project in reverse: up is one place later in the project.
            const int index = m_core.GetLightIndexInList(node);
            // With three lights, index 2 is the top row: 2 + 1 >= 3, so it cannot go up. Index 0
            // is the bottom row and cannot go down.
            const bool atEnd = up ? static_cast<size_t>(index) + 1 >= project.GetLightNodes().size()
                                  : index == 0;
            if (atEnd)
                return;
            {
                // The step encloses just the swap and is closed before the canvas is updated.
                CNodeUndoStep step(*this, UT_NODE_ORDER, node);
                m_core.SwapLightNodeItemsOrder(index, up ? index + 1 : index - 1);
            }
            CanvasUpdateOverlay(false, false, false);
            moved = true;
        }))
        TellNoMemory("move the light");
    return moved;
}

void CMainUI::MoveCurrentlySelectedItem(IDynamicListHandler::eDirection direction)
{
    if (m_pCurrentNode == nullptr)
        return;
    // Top and bottom move as one piece: on a shortage the light stays where it was.
    if (!RunWhole([this, direction] {
            switch (direction) {
            case eUp:
                MoveCurrentListItemUp();
                break;
            case eDown:
                MoveCurrentListItemDown();
                break;
            case eTop:
                // The work is done in the condition. With four lights and the bottom one current,
                // three calls take it from index 0 to index 3, and the fourth returns false and
                // ends the loop.
                while (MoveCurrentListItemUp()) {
                }
                break;
            case eBottom:
                while (MoveCurrentListItemDown()) {
                }
                break;
            }
        }))
        TellNoMemory("move the light");
}

void CMainUI::slotMenuEditArrangeTop()
{
    MoveCurrentlySelectedItem(eTop);
}

void CMainUI::slotMenuEditArrangeUp()
{
    MoveCurrentlySelectedItem(eUp);
}

void CMainUI::slotMenuEditArrangeDown()
{
    MoveCurrentlySelectedItem(eDown);
}

void CMainUI::slotMenuEditArrangeBottom()
{
    MoveCurrentlySelectedItem(eBottom);
}

void CMainUI::slotNodelist_shift_node_up()
{
    if (m_pCurrentNode != nullptr)
        MoveCurrentListItemUp();
}

void CMainUI::slotNodelist_shift_node_down()
{
    if (m_pCurrentNode != nullptr)
        MoveCurrentListItemDown();
}

// --- Flags of one node and of all nodes ---

void CMainUI::SetCurrentNodeFlag(unsigned kind, bool value)
{
    CLightNodeBase* node = CurrentRowNode(kind == g_nSoloBox ? "Solo" : "Light on");
    // Acts only if the list's current row and the selected node are the same light, so a flag is
    // not switched on a light other than the selected one.
    if (node == nullptr || node != m_pCurrentNode)
        return;
    if (!RunWhole([&] {
            {
                // The flag changes inside the step, and the list and canvas are refreshed once it
                // has closed.
                CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
                if (kind == g_nSoloBox)
                    node->SetToSolo(value);
                else
                    node->SetToLightOn(value);
            }
            UpdateLightList();
            CanvasUpdateOverlay(false, false, false);
        }))
        TellNoMemory("switch the light");
}

void CMainUI::SetAllNodesFlag(unsigned kind, bool value)
{
    if (!RunWhole([this, kind, value] {
            ForEachLightNode(m_core.GetProjectSettings(), [this, kind, value](CLightNodeBase& node) {
                // Has to come before the setter, so that the core is handed the node with its old
                // state. This command opens no CNodeUndoStep of its own.
                m_core.KeepNodeBeforeChange(node);
                if (kind == g_nSoloBox)
                    node.SetToSolo(value);
                else
                    node.SetToLightOn(value);
            });
            UpdateLightList();
            CanvasUpdateOverlay(false, false, false);
        }))
        TellNoMemory("switch the lights");
}

void CMainUI::slotMenuEditLightOn()
{
    SetCurrentNodeFlag(g_nLightOnBox, true);
}

void CMainUI::slotMenuEditLightOff()
{
    SetCurrentNodeFlag(g_nLightOnBox, false);
}

void CMainUI::slotMenuEditSolo()
{
    SetCurrentNodeFlag(g_nSoloBox, true);
}

void CMainUI::slotMenuEditUnsolo()
{
    SetCurrentNodeFlag(g_nSoloBox, false);
}

void CMainUI::slotMenuEditLightOnAll()
{
    SetAllNodesFlag(g_nLightOnBox, true);
}

void CMainUI::slotMenuEditLightOffAll()
{
    SetAllNodesFlag(g_nLightOnBox, false);
}

void CMainUI::slotMenuEditSoloAll()
{
    SetAllNodesFlag(g_nSoloBox, true);
}

void CMainUI::slotMenuEditUnsoloAll()
{
    SetAllNodesFlag(g_nSoloBox, false);
}

// --- Lock and pickable ---

void CMainUI::slotMenuEditLock()
{
    ToggleLock(0);
}

void CMainUI::slotMenuEditUnlock()
{
    ToggleLock(0);
}

// Flips the lock of the light in the list's current row. The new value is worked out here and
// SetLockState does the change and the refresh.
void CMainUI::ToggleLock(unsigned int row)
{
    if (m_nNodeModifierCount > 0)
        return;
    CLightNodeBase* node = CurrentRowNode("Lock");
    if (node == nullptr)
        return;
    if (!RunWhole([&] {
            // The step stays open across SetLockState, so the change made there falls inside it.
            CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
            SetLockState(!node->m_bLocked, row);
        }))
        TellNoMemory("lock the light");
}

void CMainUI::SetLockState(bool locked, unsigned int)
{
    if (m_nNodeModifierCount > 0)
        return;
    CLightNodeBase* node = CurrentRowNode("Lock");
    if (node == nullptr)
        return;
    if (!RunWhole([&] {
            // If the state already matches, nothing is kept or refreshed and only the main window
            // is repainted.
            if (node->m_bLocked != locked) {
                m_core.KeepNodeBeforeChange(*node);
                node->m_bLocked = locked;
                UpdateLightList();
                UpdateNodeProperties();
                UpdateLightPanelControlState();
            }
            RepaintMainWindow();
        }))
        TellNoMemory("lock the light");
}

void CMainUI::SetLockStateAll(bool locked)
{
    if (!RunWhole([this, locked] {
            ForEachLightNode(m_core.GetProjectSettings(), [this, locked](CLightNodeBase& node) {
                m_core.KeepNodeBeforeChange(node);
                node.m_bLocked = locked;
            });
            UpdateLightList();
            // Locking all clears the selection. Unlocking all goes back to the list's current row:
            // if that light is already selected, only its panels are refreshed. Otherwise it
            // becomes the selection, and a null row leaves none.
            if (locked) {
                UpdateCurrentlySelectedNode(nullptr);
            } else {
                CLightNodeBase* row = CurrentRowNode("Unlock all");
                if (row != nullptr && row == m_pCurrentNode) {
                    UpdateNodeProperties();
                    UpdateLightPanelControlState();
                } else {
                    UpdateCurrentlySelectedNode(row);
                }
            }
            RepaintMainWindow();
        }))
        TellNoMemory("lock the lights");
}

void CMainUI::slotMenuEditLockAll()
{
    SetLockStateAll(true);
}

void CMainUI::slotMenuEditUnlockAll()
{
    SetLockStateAll(false);
}

void CMainUI::SetPickableState(bool pickable, unsigned int)
{
    if (m_nNodeModifierCount > 0)
        return;
    CLightNodeBase* node = CurrentRowNode("Pickable");
    if (node == nullptr)
        return;
    if (!RunWhole([&] {
            // An unchanged state skips the keeping and the canvas refresh. KeepNodeBeforeChange
            // must run before the assignment, while the node still holds its old value.
            if (node->m_bPickable != pickable) {
                m_core.KeepNodeBeforeChange(*node);
                node->m_bPickable = pickable;
                // Passing the node in again goes through the normal selection path after its flag
                // has changed.
                UpdateCurrentlySelectedNode(node);
                RefreshCanvas();
            }
            RepaintMainWindow();
        }))
        TellNoMemory("change the light");
}

void CMainUI::ToggleLightPickable(unsigned int row)
{
    if (m_nNodeModifierCount > 0)
        return;
    CLightNodeBase* node = CurrentRowNode("Pickable");
    if (node == nullptr)
        return;
    if (!RunWhole([&] {
            {
                CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
                // SetPickableState looks up the current row again by itself. It does not refresh
                // the list, so that follows below once the step has closed.
                SetPickableState(!node->m_bPickable, row);
            }
            UpdateLightList();
        }))
        TellNoMemory("change the light");
}

void CMainUI::slotMenuEditSetLightPickable()
{
    // The row is tested here as well as in SetPickableState, so that without one the list is not
    // refreshed for nothing.
    if (m_nNodeModifierCount > 0 || CurrentRowNode("Pickable") == nullptr)
        return;
    if (!RunWhole([this] {
            SetPickableState(true, 0);
            UpdateLightList();
        }))
        TellNoMemory("change the light");
}

void CMainUI::slotMenuEditSetLightNotPickable()
{
    if (m_nNodeModifierCount > 0 || CurrentRowNode("Pickable") == nullptr)
        return;
    if (!RunWhole([this] {
            SetPickableState(false, 0);
            UpdateLightList();
        }))
        TellNoMemory("change the light");
}

void CMainUI::SetLightPickableStateAll(bool pickable)
{
    if (!RunWhole([this, pickable] {
            ForEachLightNode(m_core.GetProjectSettings(), [this, pickable](CLightNodeBase& node) {
                m_core.KeepNodeBeforeChange(node);
                node.m_bPickable = pickable;
            });
            // Selects the current row's light again after the change. Without a current row the
            // selection stays as it is.
            if (CLightNodeBase* row = CurrentRowNode("Pickable all"))
                UpdateCurrentlySelectedNode(row);
            UpdateLightList();
            RepaintMainWindow();
        }))
        TellNoMemory("change the lights");
}

void CMainUI::slotMenuEditSetAllLightsPickable()
{
    SetLightPickableStateAll(true);
}

void CMainUI::slotMenuEditSetAllLightsUnPickable()
{
    SetLightPickableStateAll(false);
}

// --- Selection ---

void CMainUI::CanvasLightNodeSelected(int id)
{
    SelectNodeRow(GetNode(id));
}

void CMainUI::slotMenuEditDeselect()
{
    UpdateCurrentlySelectedNode(nullptr);
    if (m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->ForceSelection(-1);
}

// Receives the list's row events. The affected light comes from the list's current row, and
// parameter is used only for the pickable, lock and context menu events.
void CMainUI::slotListBoxEventRaised(int event, int parameter)
{
    switch (event) {
    case CLightNodeListBox::eLM_Select:
        // When no node is found for the row, the present selection is kept.
        if (CLightNodeBase* node = CurrentRowNode("Row click"))
            UpdateCurrentlySelectedNode(node);
        break;
    case CLightNodeListBox::eLM_Rename: {
        CLightNodeBase* node = CurrentRowNode("Row double click");
        // A double click does not rename a locked light. The menu command has no such test.
        if (node != nullptr && !node->m_bLocked)
            RenameLightNode(node);
        break;
    }
    case CLightNodeListBox::eLM_Solo:
    case CLightNodeListBox::eLM_OnOff: {
        // Both tick boxes share this code, and only the flag that is flipped differs.
        const bool solo = event == CLightNodeListBox::eLM_Solo;
        CLightNodeBase* node = CurrentRowNode(solo ? "Solo box" : "On/off box");
        if (node == nullptr)
            break;
        if (!RunWhole([&] {
                {
                    CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
                    if (solo)
                        node->SetToSolo(!node->IsSolo());
                    else
                        node->SetToLightOn(!node->IsLightOn());
                    // The row's tick box shows the new state.
                    UpdateLightList();
                    CanvasUpdateOverlay(false, false, false);
                }
                // Runs after the step has closed and makes the light current, so ticking a box on
                // a row also selects its light.
                UpdateCurrentlySelectedNode(node);
            }))
            TellNoMemory("switch the light");
        break;
    }
    case CLightNodeListBox::eLM_Pickable:
        ToggleLightPickable(static_cast<unsigned>(parameter));
        break;
    case CLightNodeListBox::eLM_Lock:
        ToggleLock(static_cast<unsigned>(parameter));
        break;
    case CLightNodeListBox::eLM_ContextMenu:
        CreateLightListContextMenu(static_cast<unsigned>(parameter));
        break;
    default:
        QMessageBox::information(m_pMainWindow, QString(), "Unhandled List Box Event Received!");
        break;
    }
}

void CMainUI::slotNodelist_select_next()
{
    // A focused number box takes the key first: Down lowers its value by one step and the
    // selection stays.
    if (StepFocusedEditBox(-1.0))
        return;
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "Select next");
    if (node == nullptr)
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const size_t index = static_cast<size_t>(m_core.GetLightIndexInList(node));
    // The next row down is one place earlier in the project. At index 0, the bottom row, nothing
    // happens, and the test also keeps the unsigned index - 1 from wrapping round.
    if (index > 0)
        SelectNodeRow(project.GetLightNodes()[index - 1]);
}

void CMainUI::slotNodelist_select_previous()
{
    // Up raises the focused box by one step, the opposite sign to slotNodelist_select_next.
    if (StepFocusedEditBox(1.0))
        return;
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "Select previous");
    if (node == nullptr)
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const size_t index = static_cast<size_t>(m_core.GetLightIndexInList(node));
    // The row above is one place later in the project. With three lights, index 1 moves to 2,
    // while index 2 is the top row and stays.
    if (index + 1 < project.GetLightNodes().size())
        SelectNodeRow(project.GetLightNodes()[index + 1]);
}

// --- Read access of the panels ---

int CMainUI::GetNodeCount()
{
    return static_cast<int>(m_core.GetProjectSettings().GetNodeCount());
}

// The index follows project order, so 0 is the bottom row of the list. If it is out of range, the
// result is false and id keeps its old value.
bool CMainUI::GetNodeId(int index, int& id)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
    if (index < 0 || static_cast<size_t>(index) >= nodes.size())
        return false;
    id = static_cast<int>(nodes[static_cast<size_t>(index)]->m_nNodeId);
    return true;
}

// Leaves name untouched and returns false when no node has this id.
bool CMainUI::GetNodeName(int id, std::string& name)
{
    CLightNodeBase* node = GetNode(id);
    if (node == nullptr)
        return false;
    // UTF-8: the panels show every character of the name.
    name = Utf8Name(*node);
    return true;
}

// Reports no colour for any node and does not write the second argument, so callers must not read
// it after the call.
bool CMainUI::GetNodeColour(int, unsigned long&)
{
    return false;
}

CLightNodeBase* CMainUI::GetNode(int id)
{
    return m_core.GetProjectSettings().GetNode(id);
}

// Returns true when a number box has the focus, which tells the caller that the key is used up and
// the selection must not move.
bool CMainUI::StepFocusedEditBox(double sign)
{
    auto* box = qobject_cast<CFloatingPointEditBox*>(QApplication::focusWidget());
    if (box == nullptr)
        return false;
    // Setting the value or emitting the signal can run handlers that lead back here. The inner
    // call then changes nothing but still reports the key as used, which prevents endless
    // stepping.
    if (m_bSelectStepGuard)
        return true;
    m_bSelectStepGuard = true;
    // With value 2, single step 0.5 and sign -1 this asks for 1.5.
    box->SetValue(static_cast<float>(box->value() + sign * box->singleStep()));
    // Emitted after SetValue, so that slots reading the box find the new value. The guard is still
    // set while they run.
    emit box->itemEditBoxUpdated();
    m_bSelectStepGuard = false;
    return true;
}
