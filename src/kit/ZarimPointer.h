#pragma once

#include <QPoint>
#include <QPointF>

#include <cstdint>

// Where kit controls that hit-test the mouse themselves take the pointer to be: the event's
// local position moved by (-1, -3), in single precision, truncated toward zero.
inline QPoint ZarimAdjustedPosition(const QPointF& local)
{
    return QPoint(static_cast<int>(static_cast<float>(local.x()) + -1.0f),
                  static_cast<int>(static_cast<float>(local.y()) + -3.0f));
}

// The first item of a sprite strip whose rectangle holds the point, edges excluded, compared as
// unsigned numbers so that negative coordinates never hit; null when none does.
template <typename Item>
Item* ZarimStripItemAt(Item* items, unsigned count, const QPoint& point, unsigned* index)
{
    const auto x = static_cast<uint32_t>(point.x());
    const auto y = static_cast<uint32_t>(point.y());
    for (unsigned i = 0; i < count; ++i) {
        Item& item = items[i];
        if (item.m_nX < x && x < item.m_nX + item.m_nWidth && item.m_nY < y &&
            y < item.m_nY + item.m_nHeight) {
            if (index)
                *index = i;
            return &item;
        }
    }
    return nullptr;
}
