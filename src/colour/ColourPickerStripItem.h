/*
 * Builds a strip button from its position, sprite offsets, event number and tool tip, with both
 * state flags fixed.
 */
#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

// An enabled, unhovered button of one of the colour tools' sprite strips.
inline CSingleToggleButtonStripItem ColourPickerStripItem(uint32_t x, uint32_t y, uint32_t width,
                                                          uint32_t height, int32_t selectedX,
                                                          int32_t selectedY, int32_t hoverX,
                                                          int32_t hoverY, int32_t hoverSelectedX,
                                                          int32_t hoverSelectedY, int32_t eventId,
                                                          const char* toolTip)
{
    // The list is positional, so it must follow the field order of CSingleToggleButtonStripItem;
    // the two flags stand between eventId and toolTip.
    return {x,      y,      width,          height,         selectedX, selectedY, hoverX,
            hoverY, hoverSelectedX, hoverSelectedY, eventId, false,     true,      toolTip};
}
