#pragma once

#include <cmath>

// The logarithmic curve the shaders may apply to a luminosity or alpha x in 0..1: 1 - 0.5 ×
// log10((1 - x) × 99 + 1), which keeps 0 and 1 and maps 0.5 to about 0.148.
inline float LogLuminosityCurve(float x)
{
    return static_cast<float>(1.0 - 0.5 * std::log10((1.0 - x) * 99.0 + 1.0));
}
