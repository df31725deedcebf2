#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

class QPainter;
class QRect;

// What the swatches share: packed 0xAARRGGBB colours shown opaque, the frame's inner rectangle
// and back buffers at the screen's pixel ratio.
namespace ColourSwatchPaint
{
QColor OpaqueColour(unsigned long packed);
// The inner rectangle of a swatch of that size: from (2, 2), 4 pixels narrower and lower.
QRect InnerRect(const QSize& size);
// Fills the whole buffer black and the inner rectangle with the colour.
void PaintFramedColour(QPainter& painter, const QSize& size, unsigned long colour);
QPixmap MakeBuffer(const QSize& size, qreal pixelRatio);
} // namespace ColourSwatchPaint
