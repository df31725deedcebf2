#pragma once

#include <cstdint>

// One on/off button of a multi-toggle strip. The owner fills and keeps the table; the strip
// keeps m_bHover and flips m_bOn on clicks. The off look is the strip's base image.
struct CMultiToggleButtonStripItem
{
    uint32_t m_nX;
    uint32_t m_nY;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    int32_t m_nOnX;
    int32_t m_nOnY;
    int32_t m_nHoverX;
    int32_t m_nHoverY;
    int32_t m_nHoverOnX;
    int32_t m_nHoverOnY;
    int32_t m_nEventId;
    bool m_bHover;
    // Not read by the strip.
    bool m_bActive;
    const char* m_pszToolTip;
    // The key a click toggles by: each button's own index in the table.
    uint32_t m_nKey;
    bool m_bOn;
};
