#pragma once

#include <Imath/ImathVec.h>

#include <cmath>

// Colour to hue, saturation and value and back in double precision, step for step as Imath's
// rgb2hsv_d and hsv2rgb_d (so with the same results), but inline: the shaders convert every
// sample, and the library's calls cost a good part of that.

inline Imath::V3d RgbToHsvDouble(const Imath::V3d& c)
{
    const double max = (c.x > c.y) ? ((c.x > c.z) ? c.x : c.z) : ((c.y > c.z) ? c.y : c.z);
    const double min = (c.x < c.y) ? ((c.x < c.z) ? c.x : c.z) : ((c.y < c.z) ? c.y : c.z);
    const double range = max - min;
    double sat = 0.0;
    double hue = 0.0;
    if (max != 0.0)
        sat = range / max;
    if (sat != 0.0) {
        double h;
        if (c.x == max)
            h = (c.y - c.z) / range;
        else if (c.y == max)
            h = 2.0 + (c.z - c.x) / range;
        else
            h = 4.0 + (c.x - c.y) / range;
        hue = h / 6.0;
        if (hue < 0.0)
            hue += 1.0;
    }
    return Imath::V3d(hue, sat, max);
}

inline Imath::V3d HsvToRgbDouble(const Imath::V3d& hsv)
{
    const double sat = hsv.y;
    const double val = hsv.z;
    const double hue = hsv.x == 1.0 ? 0.0 : hsv.x * 6.0;
    const int i = static_cast<int>(std::floor(hue));
    const double f = hue - i;
    const double p = val * (1.0 - sat);
    const double q = val * (1.0 - (sat * f));
    const double t = val * (1.0 - (sat * (1.0 - f)));
    switch (i) {
    case 0:
        return Imath::V3d(val, t, p);
    case 1:
        return Imath::V3d(q, val, p);
    case 2:
        return Imath::V3d(p, val, t);
    case 3:
        return Imath::V3d(p, q, val);
    case 4:
        return Imath::V3d(t, p, val);
    case 5:
        return Imath::V3d(val, p, q);
    default:
        return Imath::V3d(0.0, 0.0, 0.0);
    }
}
