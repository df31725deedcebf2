#pragma once

#include <cstdint>

// The channel layout that the raw-data file writers take.
enum eRawFileFormatFlags : uint32_t
{
    LFS_PREMULT_RGB = 0,
    LFS_RGBA = 1,
    LFS_RGB = 2,
    // The alpha in all three colour channels.
    LFS_AAA = 3,
    LFS_PREMULT_RGBA = 4,
};
