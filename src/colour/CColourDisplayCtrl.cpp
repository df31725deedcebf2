#include "colour/CColourDisplayCtrl.h"

#include <QPainter>

CColourDisplayCtrl::CColourDisplayCtrl(QWidget* parent, const QRect& rect)
    : CColourSwatch(parent, rect, *this)
{
}

bool CColourDisplayCtrl::Startup(unsigned long colour)
{
    UpdateColour(colour);
    return true;
}

void CColourDisplayCtrl::UpdateColour(unsigned long colour)
{
    m_ulColour = colour;
    update();
}

void CColourDisplayCtrl::ShowEnabled(bool enabled)
{
    m_bShowColour = enabled;
    update();
}

void CColourDisplayCtrl::paintEvent(QPaintEvent* event)
{
    if (m_bShowColour) {
        CColourSwatch::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(Qt::red, 2));
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.drawLine(0, 0, right, bottom);
    painter.drawLine(right, 0, 0, bottom);
}
