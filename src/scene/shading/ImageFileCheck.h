#pragma once

#include <string>

class CUserFile;

// Largest image any reader of the program accepts: 2^27 pixels (a 16384 x 8192 map, 2 GB of
// float pixels).
constexpr unsigned long long g_nLargestImagePixels = 1ull << 27;
// Longest side of an image any reader accepts (a 65536 x 2048 strip is still within the
// pixel cap; a scanline longer than this is not a picture but a claim).
constexpr unsigned long long g_nLongestImageSide = 1ull << 16;
// Largest image file any reader opens: room for the largest image as uncompressed float RGBA
// with its MIP levels.
constexpr unsigned long long g_nLargestImageFileBytes = 4ull << 30;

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
// the texture system allocates for it: no side longer than g_nLongestImageSide, no more than
// g_nLargestImagePixels, a Radiance picture holding at least the bytes its scanlines need, an
// OpenEXR or TIFF file holding every chunk (strip, tile) its tables list, and a PNG or JPEG
// file holding at least the coded bytes its pixels need; all found without reading pixels. The path must name a regular readable
// file (CheckUserFile); a file that does not exist or that no image reader opens declares
// nothing and passes (its reader reports it). On failure error says why, naming the path.
bool CheckImageFileClaim(const std::string& path, std::string& error);
// The same check of a file already open: the header and tables are read through its
// descriptor, so the file judged is the file the caller goes on to read.
bool CheckImageFileClaim(const CUserFile& file, std::string& error);
// Whether the path names an image that can be used now: a readable regular file whose header
// an image reader opens and whose claim passes CheckImageFileClaim. A missing file fails here.
bool CheckImageFile(const std::string& path, std::string& error);
