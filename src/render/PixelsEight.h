#pragma once

// Eight single-precision lanes at a time, for functions compiled for AVX2 alone (LUMERIN_AVX2)
// and called only where the processor has it (HasAvx2), so the program runs on any x86-64.
// No fused multiply-add: the lanes give the bits the four-wide code gives.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define LUMERIN_EIGHT_WIDE 1
#define LUMERIN_AVX2 __attribute__((target("avx2")))

namespace PixelsEight {

inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace PixelsEight
#endif
