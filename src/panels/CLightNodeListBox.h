#pragma once

#include "kit/CDynamicListBox.h"
#include "kit/CZarimPresetDropTarget.h"
#include "panels/CLightNodeListItem.h"
#include "render/IRenderRequester.h"

#include <vector>

class CLightNodeBase;
class IPresetHandler;
class IRenderManager;

// The light list: one row per light node with its tick boxes, thumbnail and name; rows are
// reordered by dragging (through the list handler) and a light preset dropped on the list
// creates a node (through the preset handler).
class CLightNodeListBox : public CDynamicListBox,
                          public IRenderRequester,
                          public CZarimPresetDropTarget
{
    Q_OBJECT

public:
    // The tag in the high byte of a thumbnail job's id; the low 24 bits hold the node id.
    static constexpr unsigned sm_nThumbnailJobTag = 0xBB000000u;
    static constexpr unsigned sm_nObjectIdMask = 0x00FFFFFFu;

    // The messages the rows raise (itemListBoxEventRaised).
    enum eListMessages : unsigned
    {
        eLM_Select = 4096,
        eLM_Rename = 4097,
        eLM_Solo = 4098,
        eLM_OnOff = 4099,
        eLM_Pickable = 4100,
        eLM_Lock = 4101,
        eLM_ContextMenu = CDynamicListBoxItem::sm_nContextMenuMsg,
    };

    CLightNodeListBox(QWidget* parent, const QRect& rect, INodeHighlight& highlight,
                      IDynamicListHandler& handler, IRenderManager& renderManager,
                      IPresetHandler& presetHandler);

    // The base's insertion, then a thumbnail request for the row's node.
    bool AddItem(CDynamicListBoxItem* item, bool select, CDynamicListBoxItem* before) override;
    // The tick boxes of every row (or of the node's row) follow their nodes; the list repaints.
    void RefreshVisualState() override;
    void RefreshVisualState(int id) override;
    // A row for the node with the list's messages.
    static CLightNodeListItem* MakeItem(CLightNodeBase* node);
    // Asks for a new thumbnail of the node's row; nothing when no row holds the node.
    void RefreshThumbnail(CLightNodeBase* node);
    // Appends the rows whose node has this name (UTF-8, any case), in list order; the count.
    int FindItems(const char* name, std::vector<CLightNodeListItem*>& found);
    // The row of the node, or null.
    CLightNodeListItem* FindItem(const CLightNodeBase* node);
    // The node of the current row, or null.
    CLightNodeBase* GetCurrentItemNode();
    void SetItemCheckState(CLightNodeListItem* row, CLightNodeListItem::eToggleItemTypes type,
                           bool value);
    void SetAllItemsToCheckState(CLightNodeListItem::eToggleItemTypes type, bool value);
    // The nodes of the rows from the top row down.
    std::vector<CLightNodeBase*> GetNodesFromTop();

    void RenderComplete(CRenderJob* job) override;
    void RenderFailed(CRenderJob* job) override;
    void RenderSkipped(CRenderJob* job) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    IRenderManager& m_rRenderManager;
    IPresetHandler& m_rPresetHandler;
};
