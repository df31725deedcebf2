#pragma once

#include <QPoint>
#include <QPointF>

// Where kit controls that hit-test the mouse themselves take the pointer to be: the event's
// local position moved by (-1, -3), in single precision, truncated toward zero.
inline QPoint ZarimAdjustedPosition(const QPointF& local)
{
    return QPoint(static_cast<int>(static_cast<float>(local.x()) + -1.0f),
                  static_cast<int>(static_cast<float>(local.y()) + -3.0f));
}
