#pragma once

#include "kit/CDynamicListBoxItem.h"
#include "kit/DynamicListBoxThread.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class IDynamicListHandler;
class INodeHighlight;

// The kit's owner-drawn list: 25-pixel rows in a doubly linked list, its own scroll bar, hover
// frames faded by a small thread, rows dragged to a new place through the owner's handler, and
// clicks reported as numbered events.
class CDynamicListBox : public QWidget
{
    Q_OBJECT

public:
    CDynamicListBox(QWidget* parent, const QRect& rect, INodeHighlight& highlight,
                    IDynamicListHandler& handler);
    ~CDynamicListBox() override;

    // Puts the item in the place of `before` (above the top row when null); the list owns it.
    virtual bool AddItem(CDynamicListBoxItem* item, bool select, CDynamicListBoxItem* before);
    // Puts the item below the bottom row; the list owns it.
    bool AppendItem(CDynamicListBoxItem* item, bool select);
    virtual void RefreshVisualState();
    virtual void RefreshVisualState(int id);

    void LoadItem(CDynamicListBoxItem* item);
    bool RemoveItem(CDynamicListBoxItem* item);
    bool RemoveItemViaItemData(void* itemData);
    void DeleteAllItems();
    // Two neighbouring rows trade places; the row of the first identifier becomes current.
    void SwapItems(unsigned id1, unsigned id2);
    // Selects the row of the identifier; -1 clears the selection.
    bool ForceSelection(int id);
    void SelectItemBelow();
    void SelectItemAbove();
    bool MoveCurrentItemDown();
    bool MoveCurrentItemUp();
    bool CanCurrentItemBeMovedUp();
    bool CanCurrentItemBeMovedDown();
    void MakeCurrentItemVisible();
    void ScrollUp();
    void ScrollDown();
    void HandleNeedingScrollbars();
    // The row containing the point, in list coordinates, or null.
    CDynamicListBoxItem* GetCurrentItem(QPoint point);
    void ResetRenderStates();
    bool ShowingScrollBars() const;
    int GetMinimumHeight() const;
    // The scroll bar's column, track and thumb as drawn; returns the thumb's bottom edge.
    int GetScrollBarRects(QRect& column, QRect& track, QRect& thumb);
    void DrawDraggedItem(QPainter& painter, int yOffset);
    // One pass of the hover fade, run by the fade thread under the lock: hovered rows go to 200,
    // the others lose the elapsed milliseconds. True when anything changed.
    bool StepHighlightFade(int elapsedMs);

    // The selected row, or null.
    CDynamicListBoxItem* m_pCurrentItem;

signals:
    void itemListBoxEventRaised(int nItemEvent, int nParameters, QPoint& qClickPoint);
    void itemListBoxEventRaised(int nItemEvent, int nParameters);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Ends a drag of a row or of the scroll thumb.
    void ResetDraggedItem();

    QWidget* m_pParent;
    QRect m_rcList;
    QPixmap* m_pBackBuffer;
    QPixmap m_pixGraphics;
    DynamicListBoxThread m_cFadeThread;
    CDynamicListBoxItem* m_pBottomItem;
    CDynamicListBoxItem* m_pTopItem;
    unsigned m_nItemCount;
    INodeHighlight* m_pNodeHighlight;
    IDynamicListHandler* m_pListHandler;
    unsigned m_nRowHeight;
    unsigned m_nVisibleRows;
    CDynamicListBoxItem* m_pScrollDownItem;
    CDynamicListBoxItem* m_pScrollUpItem;
    bool m_bDraggingThumb;
    int32_t m_nThumbDragStartY;
    float m_fPixelsPerRowUp;
    float m_fPixelsPerRowDown;
    int32_t m_nThumbDragRows;
    bool m_bShowingScrollBars;
    bool m_bAllowDrag;
    bool m_bMousePressed;
    CDynamicListBoxItem* m_pDraggedItem;
    CDynamicListBoxItem* m_pDropTargetItem;
    QPoint m_ptDragOffset;
    QPoint m_ptMouse;
    int32_t m_nTopRow;
    bool m_bShowSelection;

    // Sprite rectangles of the scroll arrows in m_pixGraphics: down, then up.
    static QRect sm_cScrollArrow[2];

private:
    struct CThumb
    {
        int m_nA;
        int m_nB;
        int m_nL;
    };

    CThumb ThumbGeometry() const;
    // The row's index from the top; -1 when it is not in the list.
    int IndexFromTop(const CDynamicListBoxItem* item) const;
    // The upper row trades places (links and y) with the row directly below it.
    void SwapWithBelow(CDynamicListBoxItem* upper);
    // The item below (or above) the current one becomes current; from none, the top (bottom) one.
    void SelectNeighbour(bool below);
    // Swaps the current item with the one below (or above) it; false when there is none.
    bool MoveCurrentItem(bool down);
    // Raises an event in the two-argument form, then in the three-argument form.
    void RaiseClick(unsigned event, int modifiers, QPoint point);
    void HandleScrollBarPress(int px, int py);
    void DropDraggedItem();
    void SetRowWidths(int width);
};
