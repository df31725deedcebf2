#pragma once

#include "core/CCacheColour.h"

#include <cstdint>

// HSV conversions of the compositor's blends, four pixels at a time in single precision. Hue is
// kept as six times the hue (0 up to 6), so no division and multiplication by six round it. The
// selects follow Imath's rgb2hsv_d and hsv2rgb_d branch for branch; the results stay within a
// few float roundings of Imath's double results (relative to the pixel's value).
namespace HsvFour {

using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));

struct Rgb4
{
    Float4 r;
    Float4 g;
    Float4 b;
};

struct Hsv4
{
    Float4 hue6; // hue x 6
    Float4 saturation;
    Float4 value;
};

inline Float4 Splat(float x)
{
    return Float4{x, x, x, x};
}

// The largest channel, chosen as Imath chooses it.
inline Float4 Largest(Float4 r, Float4 g, Float4 b)
{
    return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

inline Float4 Smallest(Float4 r, Float4 g, Float4 b)
{
    return r < g ? (r < b ? r : b) : (g < b ? g : b);
}

// floor for the 0 to 6 a hue gives; values out of the int range (and not-a-number) come out
// below 0.
inline Float4 Floor(Float4 x)
{
    const Float4 truncated = __builtin_convertvector(__builtin_convertvector(x, Mask4), Float4);
    return truncated > x ? truncated - 1.0f : truncated;
}

inline Hsv4 RgbToHsv(Float4 r, Float4 g, Float4 b)
{
    const Float4 zero = Splat(0.0f);
    const Float4 max = Largest(r, g, b);
    const Float4 range = max - Smallest(r, g, b);
    const Mask4 grey = (max == 0.0f) | (range == 0.0f);
    const Float4 saturation = max != 0.0f ? range / max : zero;
    const Mask4 redMax = r == max;
    const Mask4 greenMax = g == max;
    const Float4 numerator = redMax ? g - b : (greenMax ? b - r : r - g);
    const Float4 quotient = numerator / range;
    const Float4 h = redMax ? quotient : (greenMax ? Splat(2.0f) : Splat(4.0f)) + quotient;
    const Float4 hue6 = grey ? zero : (h < 0.0f ? h + 6.0f : h);
    return {hue6, saturation, max};
}

inline Rgb4 HsvToRgb(Float4 hue6, Float4 saturation, Float4 value)
{
    const Float4 zero = Splat(0.0f);
    const Float4 h = hue6 == 6.0f ? zero : hue6;
    const Float4 sector = Floor(h);
    const Float4 f = h - sector;
    const Float4 v = value;
    const Float4 p = v * (1.0f - saturation);
    const Float4 q = v * (1.0f - saturation * f);
    const Float4 t = v * (1.0f - saturation * (1.0f - f));
    const Mask4 s0 = sector == 0.0f, s1 = sector == 1.0f, s2 = sector == 2.0f;
    const Mask4 s3 = sector == 3.0f, s4 = sector == 4.0f, s5 = sector == 5.0f;
    // Sectors 0 to 5 take v, q, p, t by the table of Imath's switch; others give black.
    const Float4 r = (s0 | s5) ? v : s1 ? q : (s2 | s3) ? p : s4 ? t : zero;
    const Float4 g = s0 ? t : (s1 | s2) ? v : s3 ? q : (s4 | s5) ? p : zero;
    const Float4 b = (s0 | s1) ? p : s2 ? t : (s3 | s4) ? v : s5 ? q : zero;
    return {r, g, b};
}

// Four pixels' channels side by side.
struct Pixels4
{
    Float4 r;
    Float4 g;
    Float4 b;
    Float4 a;
};

inline Pixels4 Load(const CCacheColour* p)
{
    return {Float4{p[0].r, p[1].r, p[2].r, p[3].r}, Float4{p[0].g, p[1].g, p[2].g, p[3].g},
            Float4{p[0].b, p[1].b, p[2].b, p[3].b}, Float4{p[0].a, p[1].a, p[2].a, p[3].a}};
}

inline void Store(const Pixels4& from, CCacheColour* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = {from.r[i], from.g[i], from.b[i], from.a[i]};
}

} // namespace HsvFour
