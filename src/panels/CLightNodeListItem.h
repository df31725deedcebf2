#pragma once

#include "kit/CDynamicListBoxItem.h"

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <string>

class CLightNodeBase;
class QPainter;

// One row of the light list: the node's four tick boxes, its thumbnail and its name. The item
// data is the row's CLightNodeBase*; every operation but painting tolerates a null node.
class CLightNodeListItem : public CDynamicListBoxItem
{
public:
    enum eToggleItemTypes : uint32_t
    {
        eTIT_LightOn = 1,
        eTIT_Solo = 2,
        eTIT_Pickable = 4,
        eTIT_Locked = 8,
    };

    // Parts of a row for the painter.
    enum ePaintParts : unsigned
    {
        ePP_SoloBox = 1,
        ePP_Name = 4,
        ePP_SecondLine = 8,
        ePP_HoverFrame = 16,
        ePP_PickableBox = 32,
        ePP_LockBox = 64,
        ePP_Row = 119,
        ePP_Dragged = 12,
    };

    static constexpr int sm_nThumbnailSize = 19;

    CLightNodeListItem(void* node, unsigned clickMsg, unsigned dblClickMsg, unsigned soloMsg,
                       unsigned onOffMsg, unsigned pickableMsg, unsigned lockMsg);
    ~CLightNodeListItem() override;

    unsigned GetClickMsg(QPoint& point) override;
    unsigned GetDblClickMsg(QPoint& point) override;
    std::string GetTooltip(QPoint& point) override;
    // Solos the row and its node.
    void ResetCheckStates() override;
    bool CanDragFromThisLocation(QPoint& point) override;
    // Copies the node's four flags into the tick boxes.
    void RefreshVisualState() override;
    bool MatchItemViaId(int id) const override;
    void RenderItem(QPainter& painter, const QRect& rect) const override;
    void RenderItemSelected(QPainter& painter, const QRect& rect) const override;
    void RenderItemDragged(QPainter& painter, const QRect& rect, const QPoint& mouse,
                           const QPoint& offset) const override;

    bool GetCheckedState(eToggleItemTypes type) const;
    // Ticks or clears a box; with applyToNode the node's flag follows.
    void SetCheckedState(eToggleItemTypes type, bool value, bool applyToNode);
    // A packed 8-bit RGB image, rows top first, becomes the thumbnail; a null or empty image
    // leaves the old one.
    void UpdateThumbnail(const unsigned char* pixels, unsigned width, unsigned height);
    // The message of the tick box under the point; false, message untouched, off the boxes.
    bool CheckForClickMessageOnTickbox(QPoint& point, unsigned& message) const;
    // Paints the chosen parts (ePaintParts); the bool is not used.
    void RenderItem(QPainter& painter, const QRect& rect, bool selected, unsigned parts) const;

    CLightNodeBase* GetNode() const { return static_cast<CLightNodeBase*>(m_pItemData); }
    const QPixmap& GetThumbnail() const { return m_pixThumbnail; }
    // The name as the row shows it, before any cut: "<unknown>" for an empty name, with
    // " [AreaLight]" for a card light.
    QString GetDisplayName() const;
    // Where the name starts, right of the thumbnail.
    static constexpr int sm_nNameOffset = 111;

    // Sprite rectangles of the unticked boxes in the sheet; the ticked image lies one box below.
    static const QRect sm_cOnOffBox;
    static const QRect sm_cSoloBox;
    static const QRect sm_cPickableBox;
    static const QRect sm_cLockedBox;

private:
    void DrawBox(QPainter& painter, const QRect& sprite, int x, int y, bool ticked) const;

    uint32_t m_nCheckStates;
    uint32_t m_nSoloMsg;
    uint32_t m_nOnOffMsg;
    uint32_t m_nPickableMsg;
    uint32_t m_nLockMsg;
    QPixmap m_pixThumbnail;
};
