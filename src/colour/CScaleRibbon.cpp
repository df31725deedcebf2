/*
 * Turns mouse drags along a ribbon into a position from 0 to 1 and paints a marker there. A press
 * inside the ribbon starts the drag, and each move updates the position, lets the derived class
 * react through ColourUpdated and repaints; the release ends the drag and calls ColourSelected.
 * Derived classes supply the scale and the colours, and Startup has to run first, since painting
 * needs its back buffer.
 */
#include "colour/CScaleRibbon.h"

#include "kit/ZarimLook.h"
#include "kit/ZarimPointer.h"
#include "kit/ZarimText.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor scMarkerColour(255, 127, 0);

} // namespace

CScaleRibbon::CScaleRibbon(QWidget* parent, const QRect& rect)
    : QWidget(parent)
    , m_fPosition(0.0f)
    , m_bDragging(false)
    , m_nBackgroundColour(0)
{
    setMouseTracking(true);
    move(rect.topLeft());
    resize(rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    // Inclusive corners again: a widget of 460 x 50 gets a ribbon from (4, 10) to (455, 39), which
    // is 452 x 30.
    m_rcRibbon = QRect(QPoint(4, 10), QPoint(width() - 1 - 4, height() - 1 - 10));
}

CScaleRibbon::~CScaleRibbon() = default;

bool CScaleRibbon::Startup()
{
    m_pixBackBuffer = QPixmap(size());
    if (m_pixBackBuffer.isNull())
        return false;
    // Called here and not in the constructor, where the derived class's override could not yet be
    // reached.
    ColourUpdated();
    return true;
}

void CScaleRibbon::DrawCenteredText(QPainter& painter, const std::string& text, QRect&, QPen& pen)
{
    QFont font(ZarimLook::FontFamily);
    font.setPixelSize(ZarimLook::ControlFontPixelSize);
    painter.setFont(font);
    painter.setPen(pen);
    const QString label = ZarimText(text.c_str());
    const QFontMetrics metrics(font);
    painter.drawText(width() / 2 - metrics.horizontalAdvance(label) / 2,
                     height() / 2 + metrics.height() / 2, label);
}

void CScaleRibbon::SetPositionFromX(int x)
{
    const int ribbonWidth = m_rcRibbon.width();
    // Limits the right side here and the left side below. With a ribbon 452 wide starting at 4, x
    // = 230 gives 226 / 452 = 0.5, x = 2 gives 0 and x = 500 gives 1.
    const int d = std::min(x - m_rcRibbon.left(), ribbonWidth);
    m_fPosition = d > 0 ? static_cast<float>(d) / static_cast<float>(ribbonWidth) : 0.0f;
}

void CScaleRibbon::UpdateValueFromPos(const QPoint& point)
{
    SetPositionFromX(point.x());
    ColourUpdated();
    update();
}

void CScaleRibbon::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    if (!m_rcRibbon.contains(point))
        return;
    m_bDragging = true;
    SetPositionFromX(point.x());
    ColourUpdated();
    update();
}

void CScaleRibbon::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves without a button held, so the flag decides. The ribbon's
    // bounds are not tested, and a drag can go on past its edges.
    if (!m_bDragging)
        return;
    SetPositionFromX(ZarimAdjustedPosition(event->localPos()).x());
    ColourUpdated();
    update();
}

void CScaleRibbon::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The flag is cleared before ColourSelected, so code called from there sees the drag as ended.
    // A release without a drag selects nothing.
    const bool dragging = m_bDragging;
    m_bDragging = false;
    if (dragging)
        ColourSelected();
}

void CScaleRibbon::paintEvent(QPaintEvent*)
{
    if (m_pixBackBuffer.isNull())
        return;
    {
        QPainter painter(&m_pixBackBuffer);
        painter.fillRect(rect(), QColor::fromRgb(static_cast<QRgb>(m_nBackgroundColour | 0xFF000000)));
        // The scale is drawn before the marker, which would otherwise be covered.
        DrawColourScale(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(scMarkerColour);
        const int x = m_rcRibbon.left() + static_cast<int>(m_fPosition * m_rcRibbon.width());
        painter.drawLine(x, m_rcRibbon.top(), x, m_rcRibbon.bottom());
        painter.drawEllipse(QRectF(x - 2.0, m_rcRibbon.top() - 5.0, 4.0, 4.0));
        painter.drawEllipse(QRectF(x - 2.0, m_rcRibbon.bottom() + 1.0, 4.0, 4.0));
    }
    QPainter(this).drawPixmap(0, 0, m_pixBackBuffer);
}
