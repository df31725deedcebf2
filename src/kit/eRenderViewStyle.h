#pragma once

// How the render view shows its image; carried as integer data by the render-settings combo box.
enum eRenderViewStyle
{
    RVS_SCALED_TO_FIT = 1,
    RVS_ACTUAL_SIZE = 2
};
