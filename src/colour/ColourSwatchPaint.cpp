/*
 * Paints framed colour swatches and creates the pixmaps they can be drawn into.
 */
#include "colour/ColourSwatchPaint.h"

#include <QPainter>
#include <QRect>

namespace ColourSwatchPaint
{
QColor OpaqueColour(unsigned long packed)
{
    return QColor(static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                  static_cast<int>(packed & 0xFF));
}

QRect InnerRect(const QSize& size)
{
    // Leaves a 2-pixel border on each side: 40 x 20 gives 36 x 16.
    return QRect(2, 2, size.width() - 4, size.height() - 4);
}

void PaintFramedColour(QPainter& painter, const QSize& size, unsigned long colour)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    painter.fillRect(InnerRect(size), OpaqueColour(colour));
}

QPixmap MakeBuffer(const QSize& size, qreal pixelRatio)
{
    // Allocated in device pixels but painted in logical ones: 20 x 10 at ratio 2 holds 40 x 20
    // pixels.
    QPixmap buffer(size * pixelRatio);
    buffer.setDevicePixelRatio(pixelRatio);
    return buffer;
}
} // namespace ColourSwatchPaint
