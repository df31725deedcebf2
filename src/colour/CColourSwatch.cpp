#include "colour/CColourSwatch.h"

#include "colour/ColourSwatchPaint.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <QMouseEvent>
#include <QPainter>

CColourSwatch::CColourSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source)
    : QWidget(parent)
    , m_rect(rect)
    , m_pixmap(ColourSwatchPaint::MakeBuffer(QSize(rect.right() - rect.left() + 1,
                                                   rect.bottom() - rect.top() + 1),
                                             devicePixelRatioF()))
    , m_rSource(source)
{
    move(rect.topLeft());
    resize(rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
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
    painter.fillRect(ColourSwatchPaint::InnerRect(size()),
                     ColourSwatchPaint::OpaqueColour(m_rSource.GetCurrentNodeSolidColour()));
}

void CColourSwatch::PaintGradient(QPainter& painter)
{
    const CGradient& gradient = m_rSource.AccessCurrentNodeGradient();
    const int h = height();
    const int right = width() - 3;
    if (h <= 4 || right < 2)
        return;
    for (int row = 2; row <= h - 3; ++row) {
        const float position = static_cast<float>(row - 2) / static_cast<float>(h - 4);
        painter.setPen(ColourSwatchPaint::OpaqueColour(gradient.ColourFromPosition(position)));
        painter.drawLine(2, row, right, row);
    }
}

void CColourSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        emit itemEventRaised();
}

void CColourSwatch::paintEvent(QPaintEvent*)
{
    if (m_pixmap.size() != size() * devicePixelRatioF())
        m_pixmap = ColourSwatchPaint::MakeBuffer(size(), devicePixelRatioF());
    {
        QPainter buffer(&m_pixmap);
        buffer.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        const int mode = m_rSource.GetCurrentNodeColourMode();
        if (mode == 0)
            PaintSolid(buffer);
        else if (mode == 1)
            PaintGradient(buffer);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
