#pragma once

#include <cstdint>

// One button of a single-choice strip. The owner fills and keeps the table; the strip keeps
// m_bHover up to date. Sprite corners point into the strip's sprite sheet; every look has the
// button's own size.
struct CSingleToggleButtonStripItem
{
    uint32_t m_nX;
    uint32_t m_nY;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    int32_t m_nSelectedX;
    int32_t m_nSelectedY;
    int32_t m_nHoverX;
    int32_t m_nHoverY;
    int32_t m_nHoverSelectedX;
    int32_t m_nHoverSelectedY;
    int32_t m_nEventId;
    bool m_bHover;
    bool m_bActive;
    const char* m_pszToolTip;
};
