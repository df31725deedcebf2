/*
 * Lets the base style draw the control first, so that the white outline of the whole widget lies
 * on top; the painter's state is restored for whatever is drawn next.
 */
#include "kit/CZarimDiagnosticStyle.h"

#include <QPainter>
#include <QWidget>

void CZarimDiagnosticStyle::drawControl(ControlElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!widget || !painter)
        return;
    painter->save();
    painter->setPen(Qt::white);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(0, 0, widget->width() - 2, widget->height() - 2);
    painter->restore();
}
