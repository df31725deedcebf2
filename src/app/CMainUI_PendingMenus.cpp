// Temporary bodies of commands other parts of the controller build; they do the least the
// menus need until those land.
#include "app/CMainUI.h"

void CMainUI::slotMenuProjectAssets() {}

void CMainUI::slotMenuProjectRender() {}

void CMainUI::slotMenuProjectReRender() {}

void CMainUI::slotMenuEditDuplicate() {}

void CMainUI::slotMenuEditDelete() {}

void CMainUI::slotMenuEditDeleteAll() {}

void CMainUI::slotMenuEditDeleteOffLights() {}

void CMainUI::slotMenuEditLightOn() {}

void CMainUI::slotMenuEditLightOff() {}

void CMainUI::slotMenuEditLightOnAll() {}

void CMainUI::slotMenuEditLightOffAll() {}

void CMainUI::slotMenuEditSolo() {}

void CMainUI::slotMenuEditUnsolo() {}

void CMainUI::slotMenuEditSoloAll() {}

void CMainUI::slotMenuEditUnsoloAll() {}

void CMainUI::slotMenuEditSetLightPickable() {}

void CMainUI::slotMenuEditSetLightNotPickable() {}

void CMainUI::slotMenuEditSetAllLightsPickable() {}

void CMainUI::slotMenuEditSetAllLightsUnPickable() {}

void CMainUI::slotMenuEditArrangeTop() {}

void CMainUI::slotMenuEditArrangeUp() {}

void CMainUI::slotMenuEditArrangeDown() {}

void CMainUI::slotMenuEditArrangeBottom() {}

void CMainUI::slotMenuEditLock() {}

void CMainUI::slotMenuEditUnlock() {}

void CMainUI::slotMenuEditLockAll() {}

void CMainUI::slotMenuEditUnlockAll() {}

void CMainUI::slotMenuEditRename() {}

void CMainUI::slotMenuEditConvertToUberLight() {}

void CMainUI::slotMenuCreateNewRoundLight() {}

void CMainUI::slotMenuCreateNewRectLight() {}

void CMainUI::slotMenuCreateNewHexLight() {}

void CMainUI::slotMenuCreateNew3DGradientLight() {}

void CMainUI::slotMenuCreateNew3DPictureLight() {}

void CMainUI::slotMenuCreateNewDarkLight() {}

void CMainUI::slotMenuCreateNewSunShadeLight() {}

void CMainUI::slotMenuCreateNewPatchGradientLight() {}

void CMainUI::slotMenuCreateNewPatchImageLight() {}

void CMainUI::slotMenuCreateNewSkyLight() {}

void CMainUI::slotMenuCreateNewUberLight() {}

void CMainUI::slotCanvas_move_node_left() {}

void CMainUI::slotCanvas_move_node_right() {}

void CMainUI::slotCanvas_move_node_up() {}

void CMainUI::slotCanvas_move_node_down() {}

void CMainUI::slotNodelist_select_next() {}

void CMainUI::slotNodelist_select_previous() {}

void CMainUI::slotRenderView_set_lightpaint_mode_reflection() {}

void CMainUI::slotRenderView_set_lightpaint_mode_illumination() {}

void CMainUI::slotRenderView_set_lightpaint_mode_rim() {}

void CMainUI::slotMenuEditUndo()
{
    RollBackUndo();
}

void CMainUI::slotMenuEditRedo()
{
    RollForwardUndo();
}

void CMainUI::slotMenuEditDeselect()
{
    UpdateCurrentlySelectedNode(nullptr);
}

void CMainUI::NudgeItem(eKeyboardNodeNudges) {}

bool CMainUI::MoveCurrentListItemUp()
{
    return false;
}

bool CMainUI::MoveCurrentListItemDown()
{
    return false;
}

void CMainUI::CloneNode() {}

void CMainUI::DeleteNode(CLightNodeListItem*) {}

void CMainUI::AddNode(CLightNodeBase* node, CDynamicListBoxItem*)
{
    if (node)
        UpdateCurrentlySelectedNode(node);
}

void CMainUI::RollBackUndo() {}

void CMainUI::RollForwardUndo() {}

void CMainUI::UpdateCurrentlySelectedNode(CLightNodeBase* node)
{
    m_pPendingCurrentNode = node;
}

CLightNodeBase* CMainUI::GetCurrentlySelectedNode() const
{
    return m_pPendingCurrentNode;
}

void CMainUI::FlushUndoBuffer() {}

void CMainUI::Render(bool) {}
