#pragma once

#include <cstdint>

// How the render view shows its image ("renderviewvisualstyle"); carried as integer data by the
// render-settings combo box.
enum eRenderViewStyle : uint32_t
{
    RVS_SCALED_TO_FIT = 1, // scaled into the panel
    RVS_ACTUAL_SIZE = 2    // the fixed render size
};
