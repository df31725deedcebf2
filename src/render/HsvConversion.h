#pragma once

#include <Imath/ImathVec.h>

#include <cmath>

// HSV conversions of the compositor and the channel views: the arithmetic of Imath's
// rgb2hsv_d and hsv2rgb_d (double precision; hue, saturation and value in 0..1), inlined for
// the per-pixel loops, with each result rounded to single precision.
inline Imath::V3f RgbToHsv(float red, float green, float blue)
{
    const double r = red, g = green, b = blue;
    const double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double range = max - min;
    const double saturation = max != 0.0 ? range / max : 0.0;
    double hue = 0.0;
    if (saturation != 0.0) {
        double h;
        if (r == max)
            h = (g - b) / range;
        else if (g == max)
            h = 2.0 + (b - r) / range;
        else
            h = 4.0 + (r - g) / range;
        hue = h / 6.0;
        if (hue < 0.0)
            hue += 1.0;
    }
    return Imath::V3f(static_cast<float>(hue), static_cast<float>(saturation),
                      static_cast<float>(max));
}

inline Imath::V3f HsvToRgb(float hue, float saturation, float value)
{
    double h = hue;
    const double s = saturation, v = value;
    h = h == 1.0 ? 0.0 : h * 6.0;
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = 0.0, g = 0.0, b = 0.0;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    default: break;
    }
    return Imath::V3f(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}
