/*
 * Loads four RGBA pixels into per-channel vectors, so that one operation works on the same channel
 * of all four, and stores them back.
 */
#pragma once

#include "core/CCacheColour.h"

#include <cstdint>
#include <cstring>

// Four pixels at a time in single precision, their channels side by side.
namespace PixelsFour {

using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));

inline Float4 Splat(float x)
{
    return Float4{x, x, x, x};
}

struct Pixels4
{
    Float4 r;
    Float4 g;
    Float4 b;
    Float4 a;
};

// Load and Store copy 64 bytes for four pixels, which is right only if a pixel has no padding.
static_assert(sizeof(CCacheColour) == sizeof(Float4), "a pixel is four packed floats");

// Rows of four vectors become columns: pixels to channels and back.
inline Pixels4 Transpose(Float4 p0, Float4 p1, Float4 p2, Float4 p3)
{
    // Indices 0 to 3 pick from the first vector and 4 to 7 from the second, so low01 is r0 r1 g0
    // g1.
    const Float4 low01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
    const Float4 high01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
    const Float4 low23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
    const Float4 high23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
    return {__builtin_shufflevector(low01, low23, 0, 1, 4, 5),
            __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
            __builtin_shufflevector(high01, high23, 0, 1, 4, 5),
            __builtin_shufflevector(high01, high23, 2, 3, 6, 7)};
}

inline Pixels4 Load(const CCacheColour* p)
{
    Float4 v[4];
    // A byte copy puts no alignment demand on p, which must have four readable pixels.
    std::memcpy(v, p, sizeof v);
    return Transpose(v[0], v[1], v[2], v[3]);
}

inline void Store(const Pixels4& from, CCacheColour* p)
{
    // Transposing twice restores the layout, so one function serves both directions.
    const Pixels4 pixels = Transpose(from.r, from.g, from.b, from.a);
    const Float4 v[4] = {pixels.r, pixels.g, pixels.b, pixels.a};
    std::memcpy(p, v, sizeof v);
}

} // namespace PixelsFour
