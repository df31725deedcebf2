/*
 * A small widget that shows its source's current colour, solid or as a vertical gradient, and
 * emits a signal on a left click. It keeps no colour of its own: each paint asks the source again,
 * so a refresh only schedules a repaint. The source is held by reference and must outlive the
 * swatch.
 */
#include "colour/CColourSwatch.h"

#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor Opaque(unsigned long colour)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000ul | (colour & 0xFFFFFFul)));
}

} // namespace

CColourSwatch::CColourSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source)
    : QWidget(parent)
    , m_rcSwatch(rect)
    , m_rSource(source)
{
    move(rect.topLeft());
    // QRect's right and bottom are inclusive, hence the + 1.
    resize(rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    m_pixBackBuffer = QPixmap(size());
}

void CColourSwatch::RefreshFromSource()
{
    update();
}

void CColourSwatch::SetActive(bool active)
{
    setEnabled(active);
}

void CColourSwatch::PaintSolid(QPainter& painter)
{
    painter.fillRect(2, 2, width() - 4, height() - 4, Opaque(m_rSource.GetCurrentNodeSolidColour()));
}

void CColourSwatch::PaintGradient(QPainter& painter)
{
    CGradient& gradient = m_rSource.AccessCurrentNodeGradient();
    const int h = height();
    // Position starts at 0 and stays just below 1: at height 24 the last row gets 19/20. For
    // heights up to 4 the loop does not run, so the divisor is never 0.
    for (int row = 2; row <= h - 3; ++row) {
        painter.setPen(Opaque(gradient.ColourFromPosition(static_cast<float>(row - 2) /
                                                          static_cast<float>(h - 4))));
        painter.drawLine(2, row, width() - 3, row);
    }
}

void CColourSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        emit itemEventRaised();
}

void CColourSwatch::paintEvent(QPaintEvent*)
{
    if (m_pixBackBuffer.size() != size())
        m_pixBackBuffer = QPixmap(size());
    {
        QPainter painter(&m_pixBackBuffer);
        painter.fillRect(rect(), Qt::black);
        // Modes other than 0 and 1 leave the swatch black.
        const int mode = m_rSource.GetCurrentNodeColourMode();
        if (mode == 0)
            PaintSolid(painter);
        else if (mode == 1)
            PaintGradient(painter);
    }
    QPainter(this).drawPixmap(0, 0, m_pixBackBuffer);
}
