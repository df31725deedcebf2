#pragma once

// Largest image any reader of the program accepts: 2^27 pixels (a 16384 x 8192 map, 2 GB of
// float pixels).
constexpr unsigned long long g_nLargestImagePixels = 1ull << 27;
// Longest side of an image any reader accepts (a 65536 x 2048 strip is still within the
// pixel cap; a scanline longer than this is not a picture but a claim).
constexpr unsigned long long g_nLongestImageSide = 1ull << 16;
// Largest image file any reader opens: room for the largest image as uncompressed float RGBA
// with its MIP levels.
constexpr unsigned long long g_nLargestImageFileBytes = 4ull << 30;
