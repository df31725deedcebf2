/*
 * Gives a list row its default behaviour: fixed click events, no tooltip, no identifier match,
 * dragging allowed from any point, and the painting of its hover frame, selection tint and drag
 * image. The constructor leaves the row unlinked and with an empty extent. The painting methods
 * work on the rectangle passed in, not on the stored position, and the frame's strength comes from
 * the fade counter, which they only read.
 */
#include "kit/CDynamicListBoxItem.h"

#include <QLinearGradient>
#include <QPainter>

CDynamicListBoxItem::CDynamicListBoxItem(void* itemData, unsigned clickMsg, unsigned dblClickMsg)
    : m_nX(0)
    , m_nY(0)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_pBelow(nullptr)
    , m_pAbove(nullptr)
    , m_nClickMsg(clickMsg)
    , m_nDblClickMsg(dblClickMsg)
    , m_nRightClickMsg(sm_nContextMenuMsg)
    , m_nHighlightFade(0)
    , m_bHovered(false)
    , m_pItemData(itemData)
    , m_bDragging(false)
    , m_eDropPosition(0)
{
}

unsigned CDynamicListBoxItem::GetClickMsg(QPoint&)
{
    return m_nClickMsg;
}

unsigned CDynamicListBoxItem::GetDblClickMsg(QPoint&)
{
    return m_nDblClickMsg;
}

std::string CDynamicListBoxItem::GetTooltip(QPoint&)
{
    return std::string();
}

void CDynamicListBoxItem::ResetCheckStates()
{
}

bool CDynamicListBoxItem::CanDragFromThisLocation(QPoint&)
{
    return true;
}

void CDynamicListBoxItem::RefreshVisualState()
{
}

bool CDynamicListBoxItem::MatchItemViaId(int) const
{
    return false;
}

void CDynamicListBoxItem::RenderItem(QPainter& painter, const QRect& rect) const
{
    if (m_nHighlightFade <= 0)
        return;
    // Maps the fade range 0 to 200 onto alpha 0 to 255 in whole numbers: 200 gives 255, 100 gives
    // 127.
    const int alpha = m_nHighlightFade * 255 / 200;
    if (alpha <= 0)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(180, 180, 180, alpha), 2));
    painter.drawRect(rect);
    painter.restore();
}

void CDynamicListBoxItem::RenderItemSelected(QPainter& painter, const QRect& rect) const
{
    painter.fillRect(rect, QColor(119, 245, 132, 18));
}

void CDynamicListBoxItem::RenderItemDragged(QPainter& painter, const QRect& rect,
                                            const QPoint& mouse, const QPoint& offset) const
{
    QRect moved = rect;
    moved.moveTopLeft(mouse + offset);
    // The gradient spans the moved rectangle, not the original one: in a row 200 pixels wide the
    // fill is strongest from 60 to 140 and fades out to both ends.
    QLinearGradient gradient(moved.left(), 0, moved.left() + moved.width(), 0);
    gradient.setColorAt(0.0, QColor(60, 60, 60, 0));
    gradient.setColorAt(0.3, QColor(60, 60, 60, 175));
    gradient.setColorAt(0.7, QColor(60, 60, 60, 175));
    gradient.setColorAt(1.0, QColor(60, 60, 60, 0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(moved);
    painter.restore();
}
