#pragma once

#include <Imath/ImathVec.h>

// Colour to hue, saturation and value (each 0..1) and back in double precision, with the same
// operations in the same order as Imath's rgb2hsv_d and hsv2rgb_d (so with the same results), but
// inline and with the branches turned into selects: the shaders and the per-pixel loops convert
// every sample, unpredictable pixels cost no mispredictions, and the library's calls cost a good
// part of that.

inline Imath::V3d RgbToHsvDouble(const Imath::V3d& c)
{
    const double r = c.x, g = c.y, b = c.z;
    const double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double range = max - min;
    const double saturation = max != 0.0 ? range / max : 0.0;
    const bool redMax = r == max;
    const bool greenMax = g == max;
    const double numerator = redMax ? g - b : greenMax ? b - r : r - g;
    const double offset = greenMax ? 2.0 : 4.0;
    const double quotient = numerator / range;
    const double h = (redMax ? quotient : offset + quotient) / 6.0;
    const double hue = saturation != 0.0 ? (h < 0.0 ? h + 1.0 : h) : 0.0;
    return Imath::V3d(hue, saturation, max);
}

inline Imath::V3d HsvToRgbDouble(const Imath::V3d& hsv)
{
    const double s = hsv.y, v = hsv.z;
    const double h = hsv.x == 1.0 ? 0.0 : hsv.x * 6.0;
    // The sector of a hue in 0..6; anything else (NaN included) falls to black.
    const bool inRange = h >= 0.0 && h < 6.0;
    const int sector = inRange ? static_cast<int>(h) : 6;
    const double f = inRange ? h - sector : 0.0;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // Which of v, q, p, t (or 0) each channel takes in each sector, the last row past them.
    static constexpr unsigned char kPick[7][3] = {{0, 3, 2}, {1, 0, 2}, {2, 0, 3}, {2, 1, 0},
                                                  {3, 2, 0}, {0, 2, 1}, {4, 4, 4}};
    const double values[5] = {v, q, p, t, 0.0};
    return Imath::V3d(values[kPick[sector][0]], values[kPick[sector][1]],
                      values[kPick[sector][2]]);
}
