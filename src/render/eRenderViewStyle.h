#pragma once

#include <cstdint>

// The render view's display style ("renderviewvisualstyle"); 1 scales the image into the panel.
enum eRenderViewStyle : uint32_t
{
    eRVS_ScaledToFit = 1,
};
