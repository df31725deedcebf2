#pragma once

#include <Imath/ImathVec.h>

// HSV conversions of the channel views and the colour matcher: the arithmetic of Imath's
// rgb2hsv_d and hsv2rgb_d (double precision; hue, saturation and value in 0..1), inlined for
// the per-pixel loops, with each result rounded to single precision. The same operations in the
// same order as Imath's, with the branches turned into selects so unpredictable pixels cost no
// mispredictions.
inline Imath::V3f RgbToHsv(float red, float green, float blue)
{
    const double r = red, g = green, b = blue;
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
    return Imath::V3f(static_cast<float>(hue), static_cast<float>(saturation),
                      static_cast<float>(max));
}

inline Imath::V3f HsvToRgb(float hue, float saturation, float value)
{
    const double s = saturation, v = value;
    const double h = hue == 1.0f ? 0.0 : static_cast<double>(hue) * 6.0;
    // floor(h) for the 0..6 a hue gives; anything below 0 or from 6 up falls to black.
    const int truncated = static_cast<int>(h);
    const int sector = truncated - (static_cast<double>(truncated) > h ? 1 : 0);
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // Which of v, q, p, t (or 0) each channel takes in each sector, the last row past them.
    static constexpr unsigned char kPick[7][3] = {{0, 3, 2}, {1, 0, 2}, {2, 0, 3}, {2, 1, 0},
                                                  {3, 2, 0}, {0, 2, 1}, {4, 4, 4}};
    const double values[5] = {v, q, p, t, 0.0};
    const unsigned row = static_cast<unsigned>(sector) < 6u ? static_cast<unsigned>(sector) : 6u;
    return Imath::V3f(static_cast<float>(values[kPick[row][0]]),
                      static_cast<float>(values[kPick[row][1]]),
                      static_cast<float>(values[kPick[row][2]]));
}
