#pragma once

#include <string>

// Largest image any reader of the program accepts: 2^27 pixels (a 16384 x 8192 map, 2 GB of
// float pixels).
constexpr unsigned long long g_nLargestImagePixels = 1ull << 27;

// The fewest bytes any Radiance encoding can spend on a scanline of the given length (at least
// 1): its first pixel, then one repeat record per byte of the remaining count. Inline, so the
// Radiance reader stays free of other code.
inline unsigned long long SmallestRadianceScanline(unsigned length)
{
    unsigned long long bytes = 4;
    for (unsigned rest = length > 0 ? length - 1 : 0; rest != 0; rest >>= 8)
        bytes += 4;
    return bytes;
}

// Whether the size an image file declares in its header can be believed, before a reader or
// the texture system allocates for it: a Radiance picture must hold at least the bytes its
// scanlines need, and no image may claim more than g_nLargestImagePixels. A file that does not
// exist or that no image reader opens declares nothing and passes (its reader reports it);
// anything but a regular file fails. On failure error says why, naming the path.
bool CheckImageFileClaim(const std::string& path, std::string& error);
