/*
 * Paints the whole widget in one flat colour, looked up at each paint, so palette changes show.
 */
#include "kit/CWidgetStandin.h"

#include <QPainter>

CWidgetStandin::CWidgetStandin(QWidget* parent)
    : QWidget(parent)
{
}

void CWidgetStandin::SetStandinSize(const QSize& size)
{
    resize(size);
    setMinimumSize(size);
}

void CWidgetStandin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(backgroundRole()).color());
}
