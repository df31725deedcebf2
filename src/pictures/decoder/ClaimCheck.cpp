/*
 * Supplies the format checks with their shared refusal wording and the rounding behind their least
 * packed size.
 */
#include "pictures/decoder/ClaimCheck.h"

const char* const kClaimCut = "its data ends before its pixels do";

unsigned long long LeastPacked(unsigned long long bytes, unsigned long long ratio)
{
    // Rounds up, so 1033 bytes at ratio 1032 need 2 packed bytes, not 1; ratio must not be 0.
    return (bytes + ratio - 1) / ratio;
}

std::string TooFewBytes(unsigned long long packed, unsigned long long at,
                        unsigned long long pixelBytes, unsigned long long least)
{
    return "its chunk of " + std::to_string(packed) + " bytes at byte " + std::to_string(at) +
           " cannot hold its " + std::to_string(pixelBytes) + " bytes of pixels (at least " +
           std::to_string(least) + " bytes packed)";
}
