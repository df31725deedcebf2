#pragma once

#include <cstdint>

// The render view's display style ("renderviewvisualstyle"): 1 scales the image into the panel,
// 2 shows it at its fixed render size.
enum eRenderViewStyle : uint32_t
{
    eRVS_ScaledToFit = 1,
    eRVS_ActualSize = 2,
};
