#pragma once

#include "core/CMipLevelFilter.h"
#include "pictures/CImagePixels.h"

#include <memory>
#include <vector>

// A picture the program has read (its pixels mapped from the decoder process), with what the image cache needs to serve it as a MIP-mapped
// texture (CPictureTextureInput): its levels from CMipLevelFilter::sm_nFirstKeptLevel on,
// filtered from it once and kept (RGBA, at most a 48th of its pixels). The larger levels are
// filtered from the picture whenever a tile of them is read, so nothing builds or stores them.
struct CPictureLevels
{
    CImagePixels m_Picture;
    // Levels down to 1 x 1, the picture included.
    int m_nLevels = 1;
    std::vector<std::unique_ptr<CMipLevelFilter::Level>> m_vKept;

    // Filters the kept levels from m_Picture.
    void MakeLevels();
};
