#pragma once

#include <Imath/ImathVec.h>

// Colours packed as 0x..RRGGBB.

// Records of version 16 and earlier hold their colours with red and blue exchanged.
inline bool HoldsSwappedRedBlue(long long version)
{
    return version <= 16;
}

// The colour with red and blue exchanged; every other bit is kept.
template <class T> T SwapRedBlue(T colour)
{
    return (colour & ~T(0xFF00FF)) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

// The red, green and blue bytes, each from 0 to 255.
inline Imath::V3f PackedChannels(unsigned long colour)
{
    return Imath::V3f(static_cast<float>((colour >> 16) & 0xFFu),
                      static_cast<float>((colour >> 8) & 0xFFu), static_cast<float>(colour & 0xFFu));
}
