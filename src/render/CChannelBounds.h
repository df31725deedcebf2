#pragma once

#include "render/PixelsEight.h"
#include "render/PixelsFour.h"

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Bounds of what a colour processor gives a channel, for a processor that transforms each
// channel on its own, keeps alpha and gives results that rise with their inputs: its results
// at nodes spaced evenly in the bits of the floats from 2^-24 to 2^8 (2^12 floats apart, a
// relative step of 2^-11), at +0 and at the largest float. The result for an input lies between
// those of the nodes either side of it, widened by a relative 2^-16 and 2^-24 for the rounding
// of the processor's arithmetic, which may break the rise by a few units in the last place.
class CChannelBounds
{
public:
    // Null when the processor's results at the nodes fall anywhere, are not numbers, or
    // change alpha between 0 and 1.
    static std::unique_ptr<const CChannelBounds> Find(
        const OCIO_NAMESPACE::ConstCPUProcessorRcPtr& cpu);

    // The least and the greatest results of channel 0, 1 or 2 for four values, and per lane
    // whether the value has bounds: not for a value that is negative (-0 too), infinite or not
    // a number (such a lane gets the bounds of +0).
    void Bounds(int channel, PixelsFour::Float4 values, PixelsFour::Float4& low,
                PixelsFour::Float4& high, PixelsFour::Mask4& valid) const
    {
        using PixelsFour::Mask4;
        Mask4 bits;
        std::memcpy(&bits, &values, sizeof bits);
        // As signed integers the bits of negative floats are negative.
        valid = (bits >= 0) & (bits < static_cast<int32_t>(kInfinityBits));
        const Mask4 zero = {0, 0, 0, 0};
        const Mask4 lowBits = zero + static_cast<int32_t>(kLowBits);
        // Counted from 2^-24, values below it (whose bits less its could overflow) as at it.
        Mask4 node = (((bits < lowBits ? lowBits : bits) - lowBits) >> kShift) + 1;
        node = bits < lowBits ? zero : node;
        node = bits >= static_cast<int32_t>(kHighBits) ? zero + static_cast<int32_t>(kSteps + 1)
                                                        : node;
        node = valid ? node : zero;
        const float* nodes = m_vecNodes.data() + channel;
        for (int i = 0; i < 4; ++i) {
            low[i] = nodes[3 * node[i]];
            high[i] = nodes[3 * node[i] + 3];
        }
        low -= Margin(low);
        high += Margin(high);
    }

#ifdef LUMERIN_EIGHT_WIDE
    // The same for eight values (valid lanes all ones).
    LUMERIN_AVX2 void Bounds(int channel, __m256 values, __m256& low, __m256& high,
                             __m256i& valid) const
    {
        const __m256i bits = _mm256_castps_si256(values);
        const __m256i lowBits = _mm256_set1_epi32(static_cast<int32_t>(kLowBits));
        valid = _mm256_and_si256(
            _mm256_cmpgt_epi32(bits, _mm256_set1_epi32(-1)),
            _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(kInfinityBits)), bits));
        __m256i node = _mm256_add_epi32(_mm256_srai_epi32(_mm256_sub_epi32(bits, lowBits), kShift),
                                        _mm256_set1_epi32(1));
        node = _mm256_andnot_si256(_mm256_cmpgt_epi32(lowBits, bits), node);
        node = _mm256_blendv_epi8(
            node, _mm256_set1_epi32(static_cast<int32_t>(kSteps + 1)),
            _mm256_cmpgt_epi32(bits, _mm256_set1_epi32(static_cast<int32_t>(kHighBits - 1))));
        node = _mm256_and_si256(valid, node);
        const __m256i index = _mm256_add_epi32(node, _mm256_slli_epi32(node, 1));
        const float* nodes = m_vecNodes.data() + channel;
        low = _mm256_i32gather_ps(nodes, index, 4);
        high = _mm256_i32gather_ps(nodes + 3, index, 4);
        low = _mm256_sub_ps(low, Margin(low));
        high = _mm256_add_ps(high, Margin(high));
    }
#endif

private:
    // The bits of 2^-24, 2^8 and +infinity; the nodes' spacing in bits.
    static constexpr uint32_t kLowBits = 0x33800000u;
    static constexpr uint32_t kHighBits = 0x43800000u;
    static constexpr uint32_t kInfinityBits = 0x7F800000u;
    static constexpr uint32_t kShift = 12;
    static constexpr uint32_t kSteps = (kHighBits - kLowBits) >> kShift;
    // +0, the floats from 2^-24 to 2^8 by the spacing, the largest float.
    static constexpr uint32_t kNodes = kSteps + 3;

    // How far a node's result is widened.
    static PixelsFour::Float4 Margin(PixelsFour::Float4 result)
    {
        const PixelsFour::Float4 size = result < 0.0f ? -result : result;
        return size * (1.0f / 65536.0f) + 1.0f / 16777216.0f;
    }

#ifdef LUMERIN_EIGHT_WIDE
    LUMERIN_AVX2 static __m256 Margin(__m256 result)
    {
        const __m256 negative = _mm256_cmp_ps(result, _mm256_setzero_ps(), _CMP_LT_OQ);
        const __m256 size =
            _mm256_blendv_ps(result, _mm256_xor_ps(result, _mm256_set1_ps(-0.0f)), negative);
        return _mm256_add_ps(_mm256_mul_ps(size, _mm256_set1_ps(1.0f / 65536.0f)),
                             _mm256_set1_ps(1.0f / 16777216.0f));
    }
#endif

    // Per node, the results of the three channels side by side (infinities as the largest
    // finite floats, which leaves the bounds bounds).
    std::vector<float> m_vecNodes;
};
