#pragma once

#include "render/PixelsFour.h"

// The compositor's HSV blends, four pixels at a time in single precision. Imath's hsv2rgb_d
// builds each channel of a colour of value v (its largest channel) and saturation s as
// v - v s w, with a weight w in 0..1 that the hue alone sets; so a blend that keeps two of hue,
// saturation and value and takes the third from elsewhere moves the channels by one affine map,
// with no conversion to HSV and back. As Imath's rgb2hsv_d decides them, a value of 0 gives
// saturation 0 and a saturation of 0 gives hue 0 (red). The results stay within a few float
// roundings of Imath's double results, relative to the pixel's value.
namespace HsvFour {

using PixelsFour::Float4;
using PixelsFour::Mask4;
using PixelsFour::Splat;

struct Rgb4
{
    Float4 r;
    Float4 g;
    Float4 b;
};

// The largest channel, chosen as Imath chooses it (the same for not-a-number too), by two
// selects that compile to single max instructions.
inline Float4 Largest(Float4 r, Float4 g, Float4 b)
{
    const Float4 rg = r > g ? r : g;
    return rg > b ? rg : b;
}

inline Float4 Smallest(Float4 r, Float4 g, Float4 b)
{
    const Float4 rg = r < g ? r : g;
    return rg < b ? rg : b;
}

// c at its own hue and saturation with the given value. Its largest channel takes the value
// itself, an infinite one too.
inline Rgb4 WithValue(const Rgb4& c, Float4 value)
{
    const Float4 max = Largest(c.r, c.g, c.b);
    const Mask4 black = max == 0.0f;
    const Float4 k = value / max;
    return {black | (c.r == max) ? value : c.r * k, black | (c.g == max) ? value : c.g * k,
            black | (c.b == max) ? value : c.b * k};
}

// c at its own hue and value with saturation scale(s) for its saturation s.
template <class Scale> Rgb4 WithSaturation(const Rgb4& c, Scale scale)
{
    const Float4 max = Largest(c.r, c.g, c.b);
    const Float4 range = max - Smallest(c.r, c.g, c.b);
    const Mask4 grey = (max == 0.0f) | (range == 0.0f);
    const Float4 saturation = range / max;
    const Float4 k = scale(saturation) / saturation;
    return {grey ? max : max - k * (max - c.r), grey ? max : max - k * (max - c.g),
            grey ? max : max - k * (max - c.b)};
}

// c at its own saturation and value with the hue of m.
inline Rgb4 WithHueOf(const Rgb4& c, const Rgb4& m)
{
    const Float4 zero = Splat(0.0f);
    const Float4 max = Largest(c.r, c.g, c.b);
    const Float4 range = max == 0.0f ? zero : max - Smallest(c.r, c.g, c.b);
    const Float4 mMax = Largest(m.r, m.g, m.b);
    const Float4 mRange = mMax - Smallest(m.r, m.g, m.b);
    const Mask4 red = (mMax == 0.0f) | (mRange == 0.0f);
    const Float4 k = range / mRange;
    const Float4 low = max - range;
    return {red ? max : max - k * (mMax - m.r), red ? low : max - k * (mMax - m.g),
            red ? low : max - k * (mMax - m.b)};
}

} // namespace HsvFour
