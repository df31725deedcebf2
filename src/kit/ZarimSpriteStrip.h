#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <cstdint>

// Helpers of the kit's sprite strips, whose items each own a rectangle (m_nX, m_nY, m_nWidth,
// m_nHeight) of the base image and a hover flag (m_bHover).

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

// Marks the hit item (none when null) as the only one under the pointer; true when that changed.
template <typename Item>
bool ZarimStripSetHover(Item* items, unsigned count, const Item* hit)
{
    bool changed = false;
    for (unsigned i = 0; i < count; ++i) {
        const bool hover = &items[i] == hit;
        changed = changed || items[i].m_bHover != hover;
        items[i].m_bHover = hover;
    }
    return changed;
}

// Draws the sprite at (spriteX, spriteY) of the sheet over the item's rectangle.
template <typename Item>
void ZarimStripDrawSprite(QPainter& painter, const QPixmap& sprites, const Item& item,
                          int32_t spriteX, int32_t spriteY)
{
    const int width = static_cast<int>(item.m_nWidth);
    const int height = static_cast<int>(item.m_nHeight);
    painter.drawPixmap(QRect(static_cast<int>(item.m_nX), static_cast<int>(item.m_nY), width,
                             height),
                       sprites, QRect(spriteX, spriteY, width, height));
}
