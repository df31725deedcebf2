#pragma once

#include "scene/shading/HsvDouble.h"

#include <Imath/ImathVec.h>

// HSV conversions of the channel views and the colour matcher: Imath's double-precision
// arithmetic, each result rounded to single precision.
inline Imath::V3f RgbToHsv(float red, float green, float blue)
{
    return Imath::V3f(RgbToHsvDouble(Imath::V3d(red, green, blue)));
}

inline Imath::V3f HsvToRgb(float hue, float saturation, float value)
{
    return Imath::V3f(HsvToRgbDouble(Imath::V3d(hue, saturation, value)));
}
