#pragma once

#include <cstdint>
#include <string>

class CFileBytes;

// The claim checks of the formats that tell how their pixels are stored: each reads the
// file's own tables (never its pixels) and answers empty when the bytes can hold what the
// header declares, else why not.
std::string ExrChunksSuffice(const CFileBytes& bytes, const std::string& path);
std::string TiffChunksSuffice(const CFileBytes& bytes);
std::string PngDataSuffices(const CFileBytes& bytes);
std::string JpegDataSuffices(const CFileBytes& bytes);

// What the checks share.
extern const char* const kClaimCut;
// The fewest bytes a coder packing at most ratio bytes into one turns bytes into.
unsigned long long LeastPacked(unsigned long long bytes, unsigned long long ratio);
std::string TooFewBytes(unsigned long long packed, unsigned long long at,
                        unsigned long long pixelBytes, unsigned long long least);

inline uint32_t Big16(const unsigned char* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
inline uint32_t Big32(const unsigned char* p)
{
    return Big16(p) << 16 | Big16(p + 2);
}
