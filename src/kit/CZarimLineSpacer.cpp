/*
 * Draws the separator as three one-pixel lines at rows 3, 4 and 5, each lighter than the one
 * above, across the full current width.
 */
#include "kit/CZarimLineSpacer.h"

#include <QPainter>

CZarimLineSpacer::CZarimLineSpacer(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(11);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CZarimLineSpacer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    painter.setPen(QColor(20, 20, 20));
    painter.drawLine(0, 3, w, 3);
    painter.setPen(QColor(30, 30, 30));
    painter.drawLine(0, 4, w, 4);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(0, 5, w, 5);
}
