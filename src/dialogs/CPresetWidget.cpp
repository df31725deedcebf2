/*
 * Paints one preset thumbnail and turns mouse input into selection, drag and double-click actions.
 * A left press selects the tile and arms a drag, the next move starts that drag, and a release
 * disarms it. While m_bLocked is set, presses, releases, moves and hover changes have no effect,
 * but a double click still emits its signal. Nothing here clears m_bSelected, so the owner has to
 * do that when another tile is chosen.
 */
#include "dialogs/CPresetWidget.h"

#include "scene/project/CPreset.h"

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace
{
const int kTileSize = 70;
const int kTileMargin = 3;
const QColor kSelectedFrame(255, 127, 0);
const QColor kHoveredFrame(180, 180, 180);
} // namespace

CPresetWidget::CPresetWidget(CPreset& preset, const QPixmap& image)
    : QLabel(nullptr), m_rPreset(preset), m_pixImage(image)
{
    setPixmap(image);
    setToolTip(QString::fromStdString(preset.m_strDisplayName));
    setContentsMargins(kTileMargin, kTileMargin, kTileMargin, kTileMargin);
    // The tile paints its own frame: none from the program's label style.
    setStyleSheet("border: none; padding: 0px;");
    // Moves now arrive with no button held too, so mouseMoveEvent has to rely on m_bDragPending to
    // tell a drag from hovering.
    setMouseTracking(true);
    setFixedSize(kTileSize, kTileSize);
}

void CPresetWidget::UpdatePixmap(const QPixmap& image)
{
    m_pixImage = image;
    setPixmap(image);
    QImage half = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(half.scanLine(y));
        // Shifts all four components at once; the mask drops the bit each one receives from its
        // neighbour. 0xFF804020 shifts to 0x7FC02010 and is masked to 0x7F402010.
        for (int x = 0; x < half.width(); ++x)
            row[x] = (row[x] >> 1) & 0x7F7F7F7Fu;
    }
    m_pixDragImage = QPixmap::fromImage(half);
}

QByteArray CPresetWidget::DragPayload(const CPreset& preset)
{
    return QString::fromStdString(preset.m_strType + "!" + preset.m_strKey).toUtf8();
}

void CPresetWidget::paintEvent(QPaintEvent*)
{
    // Painted at the tile's own margin, whatever frame a style sheet gives labels; the selected
    // tile also fills that margin, so that it stands out among the others.
    QPainter painter(this);
    const QPoint corner(kTileMargin, kTileMargin);
    if (m_bSelected)
        painter.fillRect(rect(), kSelectedFrame);
    painter.drawPixmap(corner, m_pixImage);
    if (!m_bSelected && !m_bHovered)
        return;
    painter.setPen(m_bSelected ? kSelectedFrame : kHoveredFrame);
    painter.setBrush(Qt::NoBrush);
    const int side = kTileSize - 2 * kTileMargin;
    // With no image the frame still outlines the thumbnail area, 70 - 2 * 3 = 64 pixels square.
    const QSize size = m_pixImage.isNull() ? QSize(side, side) : m_pixImage.size();
    painter.drawRect(QRect(corner, size).adjusted(0, 0, -1, -1));
}

void CPresetWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_bLocked || event->button() != Qt::LeftButton)
        return;
    // Set before the signal, so a directly connected slot already finds this tile selected.
    m_bSelected = true;
    emit presetSelected(m_rPreset.m_strKey);
    m_ptPress = event->pos();
    m_bDragPending = true;
    repaint();
}

void CPresetWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bLocked)
        m_bDragPending = false;
}

void CPresetWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClickedPreset(m_rPreset);
}

void CPresetWidget::mouseMoveEvent(QMouseEvent*)
{
    if (m_bLocked || !m_bDragPending)
        return;
    auto* data = new QMimeData();
    data->setData("zarim/preset", DragPayload(m_rPreset));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (!m_pixDragImage.isNull())
        drag->setPixmap(m_pixDragImage);
    drag->setHotSpot(m_ptPress);
    // Cleared before exec, which blocks until the drop, so that a later move cannot start a second
    // drag from the same press.
    m_bDragPending = false;
    drag->exec(Qt::CopyAction);
}

void CPresetWidget::enterEvent(QEvent*)
{
    if (!m_bLocked)
        m_bHovered = true;
}

void CPresetWidget::leaveEvent(QEvent*)
{
    if (!m_bLocked)
        m_bHovered = false;
}
