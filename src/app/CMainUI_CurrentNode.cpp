// The current node: switching it, keeping the views in line, highlighting and the colour cache.

#include "app/CMainUI.h"

#include "app/CNodeDialogs.h"
#include "panels/CLightControlPanel.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "panels/ColorControlledLightNodePreview.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"

#include <QMainWindow>

#include <algorithm>
#include <mutex>
#include <vector>

// Switches the current light node and keeps the light list, control panel, preview, property
// editor and canvas in step with it. Selections end in UpdateCurrentlySelectedNode, while the node
// commands first pass their pointer through LiveNode, which drops nodes that have left the
// project. Previews and thumbnails asked for while a render manager is busy are held, and
// RefreshHeldPreviews delivers them once both managers are idle. The views are optional, so their
// pointers are tested before use. The project's node list is read under its mutex.
void CMainUI::UpdateCurrentlySelectedNode(CLightNodeBase* node)
{
    // Selecting the same node again refreshes just the panel, since its lock or projection may
    // have changed meanwhile; the undo buffer and the property editor are left alone.
    if (node == m_pCurrentNode) {
        UpdateLightPanelControlState();
        return;
    }
    // Only a deselection flushes here; going from one node straight to another does not. It has to
    // come before m_pCurrentNode is overwritten below.
    if (node == nullptr && m_pCurrentNode != nullptr)
        FlushUndoBuffer();
    UpdateLightCam(node);
    // The handler is told of the move while m_pCurrentNode is still the old node, and fills in the
    // new node's properties further down, after the switch.
    if (m_NodeViews.m_pNodeGuiHandler != nullptr)
        m_NodeViews.m_pNodeGuiHandler->MovingToDifferentNodeHandler();
    m_pCurrentNode = node;
    m_core.SetCurrentLightNode(node);
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->SetCurrentlySelectedNode(node);
    ForcePreviewRefresh(node);
    UpdateLightPanelControlState();
    if (m_NodeViews.m_pNodeGuiHandler != nullptr) {
        // Filling the property controls can set off canvas updates, so the canvas is held until
        // the end of this block.
        const CCanvasHold hold(*this);
        m_NodeViews.m_pNodeGuiHandler->UpdateProperties();
    }
    if (m_pLightPaintController) {
        // Cleared for a null node too, so that no operation of the previous node stays on offer.
        m_pLightPaintController->m_vOperations.clear();
        if (node != nullptr)
            node->GetAvailableLightPaintOperations(m_pLightPaintController->m_vOperations);
    }
    UpdateLightPanelControlState();
}

void CMainUI::UpdateLightPanelControlState()
{
    CLightControlPanel* panel = m_NodeViews.m_pLightControlPanel;
    if (panel == nullptr)
        return;
    // No node and a locked node look the same to the panel: both make it inactive.
    if (m_pCurrentNode == nullptr || m_pCurrentNode->m_bLocked) {
        panel->SetInactive();
        return;
    }
    // Only a CLNSuperLight can be planar. For another node type the cast gives null and planar
    // stays false.
    const auto* light = dynamic_cast<const CLNSuperLight*>(m_pCurrentNode);
    const bool planar =
        light != nullptr && light->m_eMasterProjection == static_cast<eProjectionTypes>(1);
    panel->SetActive(true, m_pCurrentNode->GetRenderToCard(), planar);
}

void CMainUI::UpdateNodePreview(CLightNodeBase* node, bool repaintOnly)
{
    ColorControlledLightNodePreview* preview = m_NodeViews.m_pNodePreview;
    if (preview == nullptr)
        return;
    // A repaint draws what the preview already has, so it need not wait for pending renders.
    if (repaintOnly) {
        preview->update();
        return;
    }
    // Only the latest request is kept: asking for A and then B while renders are pending shows B
    // alone. The separate flag is needed because a null node is a valid request as well.
    if (CanvasRendersPending()) {
        m_bPreviewHeld = true;
        m_pHeldPreviewNode = node;
        return;
    }
    ForcePreviewRefresh(node);
}

void CMainUI::UpdateLightListNodeThumbnail(CLightNodeBase* node)
{
    if (m_NodeViews.m_pLightList == nullptr || node == nullptr)
        return;
    if (!CanvasRendersPending()) {
        m_NodeViews.m_pLightList->RefreshThumbnail(node);
        return;
    }
    // Unlike the preview, every waiting node is kept, but once each: requests for A, B, A leave A
    // and B in the list.
    if (std::find(m_vecHeldThumbnails.begin(), m_vecHeldThumbnails.end(), node) ==
        m_vecHeldThumbnails.end())
        m_vecHeldThumbnails.push_back(node);
}

void CMainUI::ForcePreviewRefresh(CLightNodeBase* node)
{
    // A held preview is older than this one.
    m_bPreviewHeld = false;
    if (m_NodeViews.m_pNodePreview != nullptr)
        m_NodeViews.m_pNodePreview->RefreshFromSource(node);
}

bool CMainUI::CanvasRendersPending() const
{
    // A manager counts as pending while it works or has anything queued, so a gap between two
    // queued renders does not read as idle.
    for (const CRenderManager* manager : {&m_canvasRenderManager, &m_liveRenderManager})
        if (manager->IsBusy() || manager->GetQueueLength() != 0)
            return true;
    return false;
}

void CMainUI::RefreshHeldPreviews()
{
    // The held requests stay stored while renders are pending, so this has to be called again once
    // they finish.
    if (CanvasRendersPending())
        return;
    // Nodes deleted meanwhile are left out.
    if (m_bPreviewHeld) {
        m_bPreviewHeld = false;
        // A held null passes without the project check, as it asks for the preview of no node.
        if (m_pHeldPreviewNode == nullptr || IsNodeInProject(m_pHeldPreviewNode))
            ForcePreviewRefresh(m_pHeldPreviewNode);
    }
    // The list is swapped out first because UpdateLightListNodeThumbnail may add to
    // m_vecHeldThumbnails again if renders become pending, which would invalidate the iteration.
    std::vector<CLightNodeBase*> thumbnails;
    thumbnails.swap(m_vecHeldThumbnails);
    for (CLightNodeBase* node : thumbnails)
        if (IsNodeInProject(node))
            UpdateLightListNodeThumbnail(node);
}

void CMainUI::EnableNodePreview(bool show)
{
    if (m_NodeViews.m_pNodePreview != nullptr)
        m_NodeViews.m_pNodePreview->SetActive(show);
}

void CMainUI::UpdateLightList()
{
    // The tick boxes follow flags changed by menus, keys and the host.
    if (m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->RefreshVisualState();
}

// Properties come first, then the overlay, then the previews. If the overlay update leaves renders
// pending, both preview calls are held until RefreshHeldPreviews instead of running at once.
void CMainUI::UpdateCanvas(bool updateProperties, bool updatePreviews)
{
    if (updateProperties)
        UpdateNodeProperties();
    CanvasUpdateOverlay(false, false, false);
    if (updatePreviews) {
        UpdateNodePreview(m_pCurrentNode, false);
        UpdateLightListNodeThumbnail(m_pCurrentNode);
    }
}

void CMainUI::RefreshCanvas()
{
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->RefreshControlImage();
}

void CMainUI::slotNodePropertyChanged()
{
    UpdateNodeProperties();
    CanvasUpdateOverlay(false, false, false);
}

// --- Highlighting ---

void CMainUI::StartHighlightNode(void* node)
{
    if (node == nullptr)
        return;
    // The void pointer is cast without a check, so callers must pass one that was made from a
    // CLightNodeBase pointer.
    static_cast<CLightNodeBase*>(node)->m_bHighlight = true;
    CanvasUpdateControls();
}

void CMainUI::StopHighlightNode(void* node)
{
    if (node == nullptr)
        return;
    static_cast<CLightNodeBase*>(node)->m_bHighlight = false;
    CanvasUpdateControls();
}

void CMainUI::StopAllHighlighting()
{
    m_core.GetProjectSettings().StopAllNodeHighlighting();
    CanvasUpdateControls();
}

void CMainUI::HighlightSingleNode(void* node)
{
    // Clearing the others first leaves at most this node highlighted; a null node just clears them
    // all.
    StopAllHighlighting();
    StartHighlightNode(node);
    CanvasUpdateControls();
}

// --- Small queries ---

void CMainUI::SetCachedColour(unsigned int slot, const Imath::V3f& colour)
{
    // A slot beyond the array is ignored without a message.
    if (slot < static_cast<unsigned>(RUZOrAvaruziVazoridu::sm_nCachedColourCount))
        m_core.GetProjectSettings().m_aCachedColours[slot] = colour;
}

const Imath::V3f* CMainUI::GetCachedColour(unsigned int slot)
{
    if (slot >= static_cast<unsigned>(RUZOrAvaruziVazoridu::sm_nCachedColourCount))
        return nullptr;
    // The pointer leads into the project's own array, so a later SetCachedColour on the same slot
    // changes what the caller sees.
    return &m_core.GetProjectSettings().m_aCachedColours[slot];
}

CHdrImageSource* CMainUI::GetDidoData()
{
    return &m_core.GetProjectSettings().m_BackplateImage2;
}

float CMainUI::GetDisplayValueScalar()
{
    return m_NodeViews.m_pNodeGuiHandler != nullptr
               ? m_NodeViews.m_pNodeGuiHandler->GetDisplayValueScalar()
               : 0.0f;
}

// --- Helpers of the node commands ---

bool CMainUI::IsNodeInProject(const CLightNodeBase* node)
{
    // Only addresses are compared and the node is not dereferenced, so a pointer to a deleted node
    // may be asked about. The mutex is recursive, so a thread that already holds it can call this.
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// Returns the node if the project still has it, else null after clearing the references to it kept
// here. Command is used only in the debug message.
CLightNodeBase* CMainUI::LiveNode(CLightNodeBase* node, const char* command)
{
    if (node == nullptr)
        return nullptr;
    if (IsNodeInProject(node))
        return node;
    qDebug("%s: the light node is no longer in the project", command);
    // Cleared before the deselection below, because that flushes the undo buffer and the flush
    // must not meet the dead node here.
    if (node == m_pUndoStepNode)
        m_pUndoStepNode = nullptr;
    if (node == m_pCurrentNode)
        UpdateCurrentlySelectedNode(nullptr);
    return nullptr;
}

CLightNodeBase* CMainUI::CurrentRowNode(const char* command)
{
    // With a list present its current row decides, even when that gives no node; m_pCurrentNode is
    // used only without a list.
    CLightNodeBase* node = m_NodeViews.m_pLightList != nullptr
                               ? m_NodeViews.m_pLightList->GetCurrentItemNode()
                               : m_pCurrentNode;
    return LiveNode(node, command);
}

void CMainUI::SelectNodeRow(CLightNodeBase* node)
{
    // The list is addressed by node id, with -1 for no selection. The direct call below makes the
    // switch even without a list; if the list has already reported the change, it ends in the
    // early return for an unchanged node.
    if (m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->ForceSelection(node ? static_cast<int>(node->m_nNodeId) : -1);
    UpdateCurrentlySelectedNode(node);
}

void CMainUI::SelectLightAfterLoad()
{
    CLightNodeBase* top = nullptr;
    {
        // The lock covers only the read of the last node, which is the top row, and is released
        // before the selection reaches the views. An empty project leaves the selection as it is.
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        if (!project.GetLightNodes().empty())
            top = project.GetLightNodes().back();
    }
    if (top != nullptr)
        SelectNodeRow(top);
}

void CMainUI::AddListRow(CLightNodeBase& node, bool makeCurrent)
{
    CLightNodeListBox* list = m_NodeViews.m_pLightList;
    // A node that already has a row is not added twice.
    if (list == nullptr || list->FindItem(&node) != nullptr)
        return;
    const CLightNodeBase* previous = nullptr;
    {
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
        const auto at = std::find(nodes.begin(), nodes.end(), &node);
        // Stays null for the project's first node and for a node not in the list, and both go to
        // the bottom.
        if (at != nodes.begin() && at != nodes.end())
            previous = *(at - 1);
    }
    // The rows run from the project's last node at the top to its first at the bottom: a row
    // goes right above the row of the node before it, the first node's below every row.
    CLightNodeListItem* item = CLightNodeListBox::MakeItem(&node);
    // With nodes A, N, B and rows B, A, the node before N is A, so N goes above A and the rows
    // read B, N, A.
    if (previous != nullptr)
        list->AddItem(item, makeCurrent, list->FindItem(previous));
    else
        list->AppendItem(item, makeCurrent);
}

void CMainUI::RemoveListRow(const CLightNodeBase& node)
{
    if (m_NodeViews.m_pLightList != nullptr)
        m_NodeViews.m_pLightList->RemoveItemViaItemData(const_cast<CLightNodeBase*>(&node));
}

void CMainUI::CanvasUpdateOverlay(bool first, bool second, bool third)
{
    if (m_NodeViews.m_pCanvas == nullptr)
        return;
    // Calls with second set are left out of m_nNodeRenders, as are calls made without a canvas.
    m_NodeViews.m_pCanvas->UpdateOverlay(first, second, third);
    if (!second)
        ++m_nNodeRenders;
}

void CMainUI::CanvasUpdateControls()
{
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->UpdateControls();
}

// Two holds bring the count to 2: the first release leaves 1 and the canvas still off, the second
// leaves 0 and turns it on. A release too many stays at 0. The count is kept without a canvas as
// well.
void CMainUI::CanvasEnableUpdates(bool enable)
{
    // Holds nest: the canvas renders again once the outermost is let go.
    if (!enable)
        ++m_nCanvasHolds;
    else if (m_nCanvasHolds > 0)
        --m_nCanvasHolds;
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->EnableUpdates(m_nCanvasHolds == 0);
}

void CMainUI::RepaintMainWindow()
{
    if (m_pMainWindow != nullptr)
        m_pMainWindow->update();
}

void CMainUI::UpdateNodeProperties()
{
    if (m_NodeViews.m_pNodeGuiHandler != nullptr)
        m_NodeViews.m_pNodeGuiHandler->UpdateProperties();
}

INodeDialogs& CMainUI::NodeDialogs()
{
    // Dialogs set from outside take precedence; the standard ones are made on first need and then
    // reused.
    if (m_pNodeDialogs != nullptr)
        return *m_pNodeDialogs;
    if (!m_pStandardNodeDialogs)
        m_pStandardNodeDialogs =
            std::make_unique<CNodeDialogs>(m_pMainWindow, *this, *this, *this);
    return *m_pStandardNodeDialogs;
}

void CMainUI::SetNodeDialogs(INodeDialogs* dialogs)
{
    // The pointer is kept without ownership, so the dialogs must outlive their use here. Null goes
    // back to the standard ones.
    m_pNodeDialogs = dialogs;
}
