#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The four bytes of a Radiance RGBE pixel: red, green and blue mantissas and a shared exponent.
struct CRgbePixel
{
    uint8_t m_aBytes[4];
};

// Three values (negatives count as 0) as mantissas of their shared exponent; all four bytes 0
// when the largest is at most 1e-32 (or not a number).
inline CRgbePixel EncodeRgbe(float c0, float c1, float c2)
{
    const float m = std::fmax(std::fmax(c0, c1), c2);
    if (!(m > 1e-32f))
        return {{0, 0, 0, 0}};
    if (std::isinf(m))
        return {{255, 255, 255, 255}};
    // frexp of m from its bits: m is normal here, so its fraction keeps the mantissa with the
    // biased exponent of 0.5 and its exponent is one above the unbiased one.
    uint32_t bits = 0;
    std::memcpy(&bits, &m, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xffu) - 126;
    const uint32_t fractionBits = (bits & 0x807fffffu) | (126u << 23);
    float fraction = 0.0f;
    std::memcpy(&fraction, &fractionBits, sizeof fraction);
    const float scale = fraction * 255.9999f / m;
    const auto mantissa = [scale](float c) -> uint8_t {
        if (!(c > 0.0f))
            return 0;
        const float value = c * scale;
        return static_cast<uint8_t>(value < 255.0f ? value : 255.0f);
    };
    if (exponent + 128 > 255 || exponent + 128 < 0)
        return exponent > 0 ? CRgbePixel{{255, 255, 255, 255}} : CRgbePixel{{0, 0, 0, 0}};
    return {{mantissa(c0), mantissa(c1), mantissa(c2), static_cast<uint8_t>(exponent + 128)}};
}

// Exponent byte 0 is black; otherwise each channel is (mantissa + 0.5) x 2^(exponent - 136).
inline void DecodeRgbe(const uint8_t* bytes, float& r, float& g, float& b)
{
    if (bytes[3] == 0) {
        r = g = b = 0.0f;
        return;
    }
    // 2^(exponent - 136) from its bits: normal from 2^-126 up, subnormal below.
    const int power = static_cast<int>(bytes[3]) - 136;
    const uint32_t bits = power >= -126 ? static_cast<uint32_t>(power + 127) << 23
                                        : 1u << (power + 149);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    r = (static_cast<float>(bytes[0]) + 0.5f) * f;
    g = (static_cast<float>(bytes[1]) + 0.5f) * f;
    b = (static_cast<float>(bytes[2]) + 0.5f) * f;
}
