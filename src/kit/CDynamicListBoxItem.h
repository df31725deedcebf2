#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>

class QPainter;

// One row of a CDynamicListBox: draws itself and decides what a click on it means. The list owns
// its rows; rows are 25 pixels high and placed by the list.
class CDynamicListBoxItem
{
public:
    // The event a right click on a row raises unless the row says otherwise.
    static constexpr unsigned sm_nContextMenuMsg = 4102;

    CDynamicListBoxItem(void* itemData, unsigned clickMsg, unsigned dblClickMsg);
    virtual ~CDynamicListBoxItem() = default;

    // The point is x in the list and y within the row's 25-pixel band.
    virtual unsigned GetClickMsg(QPoint& point);
    virtual unsigned GetDblClickMsg(QPoint& point);
    virtual std::string GetTooltip(QPoint& point);
    virtual void ResetCheckStates();
    virtual bool CanDragFromThisLocation(QPoint& point);
    virtual void RefreshVisualState();
    virtual bool MatchItemViaId(int id) const;
    // The hover frame, fading with m_nHighlightFade.
    virtual void RenderItem(QPainter& painter, const QRect& rect) const;
    virtual void RenderItemSelected(QPainter& painter, const QRect& rect) const;
    // The row drawn under the pointer while it is dragged, its corner at mouse + offset.
    virtual void RenderItemDragged(QPainter& painter, const QRect& rect, const QPoint& mouse,
                                   const QPoint& offset) const;

    int32_t m_nX;
    int32_t m_nY;
    int32_t m_nWidth;
    int32_t m_nHeight;
    CDynamicListBoxItem* m_pBelow;
    CDynamicListBoxItem* m_pAbove;
    uint32_t m_nClickMsg;
    uint32_t m_nDblClickMsg;
    uint32_t m_nRightClickMsg;
    // 200 while hovered, counted down to 0 by the list's fade thread.
    int32_t m_nHighlightFade;
    bool m_bHovered;
    // The owner's object that the row shows; not owned.
    void* m_pItemData;
    bool m_bDragging;
    // Where a row dropped on this one goes: 0 not set, 1 above it, 2 below it.
    int32_t m_eDropPosition;
    QPixmap m_pixItem;
};
