/*
 * Fills the whole widget with one colour unpacked byte by byte from an integer: 0x00FF8000 gives
 * red 255, green 128 and blue 0.
 */
#include "kit/CZarimColourSquare.h"

#include <QPainter>

CZarimColourSquare::CZarimColourSquare()
    : QWidget(nullptr)
    , m_nColour(0)
{
}

void CZarimColourSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour(static_cast<int>((m_nColour >> 16) & 0xFF),
                        static_cast<int>((m_nColour >> 8) & 0xFF),
                        static_cast<int>(m_nColour & 0xFF));
    painter.fillRect(rect(), colour);
}
