/*
 * Computes how one light sample changes one destination pixel, and which column of a rotated or
 * mirrored map a source column lands in. BlendProductionPixel chooses the arithmetic by blend mode
 * and works in place on the pixel. Several modes go to hue, saturation and value and back through
 * Imath in double precision, and two share Amplify. ProductionWriteColumn stands apart from the
 * blending and deals only with column positions. No state is kept between calls.
 */
#include "scene/lightnode/ProductionBlend.h"

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathColorAlgo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The argument order matters for NaN: std::max(0.0f, NaN) returns its first argument, so a NaN
// comes out as 0.
float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

float DivideOrZero(float value, float divisor)
{
    return divisor == 0.0f ? 0.0f : value / divisor;
}

Imath::V3d ToHsv(const CCacheColour& c)
{
    return Imath::rgb2hsv_d(Imath::V3d(c.r, c.g, c.b));
}

void SetFromHsv(CCacheColour& c, const Imath::V3d& hsv)
{
    const Imath::V3d rgb = Imath::hsv2rgb_d(hsv);
    c.r = static_cast<float>(rgb.x);
    c.g = static_cast<float>(rgb.y);
    c.b = static_cast<float>(rgb.z);
}

// Each channel times (a x source + 1), or divided by it.
void Amplify(CCacheColour& d, float r, float g, float b, float a, bool inverse)
{
    // With a 0.5 and r 2 the factor is 2: a red of 3 becomes 6, and the inverse takes 6 back to 3.
    const float kr = a * r + 1.0f;
    const float kg = a * g + 1.0f;
    const float kb = a * b + 1.0f;
    if (inverse) {
        d.r = DivideOrZero(d.r, kr);
        d.g = DivideOrZero(d.g, kg);
        d.b = DivideOrZero(d.b, kb);
    } else {
        d.r *= kr;
        d.g *= kg;
        d.b *= kb;
    }
}

// Alpha grows by a alone, whatever the sample's colour: 0.4 with a 0.5 becomes 0.6.
float AmplifiedAlpha(float alpha, float a, bool inverse)
{
    return inverse ? alpha / (a + 1.0f) : alpha * (a + 1.0f);
}

} // namespace

void BlendProductionPixel(CCacheColour& d, float r, float g, float b, float a, unsigned mode,
                          bool inverse, bool preserveAlpha)
{
    switch (mode) {
    case eBMT_Add: {
        // The inverse subtracts the same weighted sample. Colours may leave 0 to 1; only alpha is
        // clamped.
        const float f = inverse ? -1.0f : 1.0f;
        d.r += f * a * r;
        d.g += f * a * g;
        d.b += f * a * b;
        if (!preserveAlpha)
            d.a += f * a;
        d.a = Clamp01(d.a);
        break;
    }
    case eBMT_Multiply:
        if (inverse) {
            // A zero weight gives black here, as the colour before a multiplication by 0 cannot be
            // recovered.
            d.r = DivideOrZero(d.r, a * r);
            d.g = DivideOrZero(d.g, a * g);
            d.b = DivideOrZero(d.b, a * b);
            if (!preserveAlpha)
                d.a = DivideOrZero(d.a, a);
        } else {
            d.r *= a * r;
            d.g *= a * g;
            d.b *= a * b;
            if (!preserveAlpha)
                d.a *= a;
        }
        d.a = Clamp01(d.a);
        break;
    case eBMT_Over:
        // Inverse has no effect in this mode. With a 0.25, a sample of 4 over 2 gives 1 + 1.5 =
        // 2.5.
        d.r = a * r + (1.0f - a) * d.r;
        d.g = a * g + (1.0f - a) * d.g;
        d.b = a * b + (1.0f - a) * d.b;
        if (!preserveAlpha)
            d.a = (1.0f - a) * d.a + a;
        d.a = Clamp01(d.a);
        break;
    case eBMT_LowPass: {
        // The sample's largest channel is a ceiling for the pixel's value, or a floor when
        // inverse; a plays no part. A value of 5 against 2 drops to 2, with hue and saturation
        // kept.
        const double m = std::max({r, g, b});
        const Imath::V3d hsv = ToHsv(d);
        if (inverse ? m > hsv.z : hsv.z > m)
            SetFromHsv(d, Imath::V3d(hsv.x, hsv.y, m));
        break;
    }
    case eBMT_Colour: {
        // Must be read before Amplify changes the channels: putting it back afterwards lets only
        // hue and saturation shift.
        const double vMax = std::max({d.r, d.g, d.b});
        Amplify(d, r, g, b, a, inverse);
        const Imath::V3d tinted = ToHsv(d);
        SetFromHsv(d, Imath::V3d(tinted.x, tinted.y, vMax));
        if (!preserveAlpha)
            d.a = AmplifiedAlpha(d.a, a, inverse);
        d.a = std::min(1.0f, d.a);
        break;
    }
    case eBMT_Saturation: {
        const Imath::V3d hsv = ToHsv(d);
        // The added value is the largest weighted channel: a 0.5 and a channel of 2 give factor 2,
        // so saturation 0.3 becomes 0.6, or 0.15 when inverse.
        const double factor =
            1.0 + Imath::rgb2hsv_d(Imath::V3d(double(a) * r, double(a) * g, double(a) * b)).z;
        const double s = inverse ? hsv.y / factor : hsv.y * factor;
        SetFromHsv(d, Imath::V3d(hsv.x, std::min(1.0, std::max(0.0, s)), hsv.z));
        break;
    }
    case eBMT_Hue: {
        const Imath::V3d hsv = ToHsv(d);
        // Only the hue of this mix is used, so a grey pixel, with saturation 0, stays grey.
        const Imath::V3d mix(a * r + (1.0f - a) * d.r, a * g + (1.0f - a) * d.g,
                             a * b + (1.0f - a) * d.b);
        SetFromHsv(d, Imath::V3d(Imath::rgb2hsv_d(mix).x, hsv.y, hsv.z));
        break;
    }
    case eBMT_Amplify:
        Amplify(d, r, g, b, a, inverse);
        if (!preserveAlpha)
            d.a = AmplifiedAlpha(d.a, a, inverse);
        d.a = Clamp01(d.a);
        break;
    default:
        break;
    }
}

unsigned ProductionWriteColumn(unsigned col, unsigned width, float rotationDegrees, bool mirror)
{
    if (width == 0)
        return 0;
    const int64_t w = width;
    // The integer part of the rotation in columns, taken modulo the width first so that no
    // rotation can overflow the sum below.
    double shift = std::trunc(static_cast<double>(rotationDegrees) / 360.0 * width);
    // An infinite or NaN rotation counts as none, because converting it to an integer would be
    // undefined.
    if (!std::isfinite(shift))
        shift = 0.0;
    const int64_t a = static_cast<int64_t>(std::fmod(shift, static_cast<double>(width)));
    // With width 8, 90 degrees is a shift of 2: column 7 goes to 9 and wraps to 1; mirrored, it
    // goes to -2 and wraps to 6.
    const int64_t c = mirror ? (w - 1) - static_cast<int64_t>(col) - a
                             : static_cast<int64_t>(col) + a;
    // The C++ remainder keeps the sign of c, so w is added and the remainder taken again to bring
    // negative positions into range.
    return static_cast<unsigned>(((c % w) + w) % w);
}
