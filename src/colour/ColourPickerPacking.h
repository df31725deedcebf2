#pragma once

#include <Imath/ImathColorAlgo.h>
#include <Imath/ImathVec.h>

#include <algorithm>

// A channel of 0..1 as a byte: channel x 255, above 255 giving 255, at or below 0 (and NaN)
// giving 0, otherwise truncated.
inline unsigned long ColourPickerByte(double channel)
{
    const double scaled = channel * 255.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<unsigned long>(scaled);
}

// Linear red, green and blue packed as an opaque 0xFFRRGGBB.
inline unsigned long ColourPickerPackRgb(double red, double green, double blue)
{
    return 0xFF000000ul | ColourPickerByte(red) << 16 | ColourPickerByte(green) << 8 |
           ColourPickerByte(blue);
}

// Hue, saturation and value (each 0..1) packed as an opaque 0xFFRRGGBB.
inline unsigned long ColourPickerPackHsv(const Imath::V3f& hsv)
{
    const Imath::V3d rgb = Imath::hsv2rgb_d(Imath::V3d(hsv.x, hsv.y, hsv.z));
    return ColourPickerPackRgb(rgb.x, rgb.y, rgb.z);
}

// The low 24 bits of a packed colour as red, green and blue of 0..1.
inline Imath::V3f ColourPickerUnpackRgb(unsigned long colour)
{
    return Imath::V3f(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(colour & 0xFF) / 255.0f);
}

// A packed colour as hue, saturation and value.
inline Imath::V3f ColourPickerUnpackHsv(unsigned long colour)
{
    const Imath::V3f rgb = ColourPickerUnpackRgb(colour);
    const Imath::V3d hsv = Imath::rgb2hsv_d(Imath::V3d(rgb.x, rgb.y, rgb.z));
    return Imath::V3f(static_cast<float>(hsv.x), static_cast<float>(hsv.y),
                      static_cast<float>(hsv.z));
}
