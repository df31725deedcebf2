#pragma once

// The channel set of a raw image export.
enum eRawFileFormatFlags : int
{
    LFS_PREMULT_RGB = 0,  // R·A, G·A, B·A
    LFS_RGBA = 1,         // R, G, B, A as given
    LFS_RGB = 2,          // alpha dropped
    LFS_AAA = 3,          // the alpha in all three channels
    LFS_PREMULT_RGBA = 4, // colour multiplied by alpha, alpha kept
};
