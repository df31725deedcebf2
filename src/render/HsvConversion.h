#pragma once

#include <Imath/ImathColorAlgo.h>
#include <Imath/ImathVec.h>

// Imath's double-precision HSV conversions, each result rounded to single precision: hue,
// saturation and value in 0..1.
inline Imath::V3f RgbToHsv(float r, float g, float b)
{
    const Imath::V3d hsv = Imath::rgb2hsv_d(Imath::V3d(r, g, b));
    return Imath::V3f(static_cast<float>(hsv.x), static_cast<float>(hsv.y),
                      static_cast<float>(hsv.z));
}

inline Imath::V3f HsvToRgb(float h, float s, float v)
{
    const Imath::V3d rgb = Imath::hsv2rgb_d(Imath::V3d(h, s, v));
    return Imath::V3f(static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                      static_cast<float>(rgb.z));
}
