/*
 * Works out the picture bytes of translucent pixels eight at a time with AVX2. Each group is
 * loaded as one vector per channel, the channel bounds give a least and a greatest result, and
 * both are laid over the checker or scaled by alpha, then turned into bytes. Where the two agree
 * the bytes go into the line; the other columns go back to ConvertRows, which stages them for the
 * processor.
 */
#include "render/CDisplayConversion.h"

#ifdef LUMERIN_EIGHT_WIDE
#include "core/CCacheColour.h"
#include "render/CChannelBounds.h"
#include "render/CColourConversionChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The four channels of the pixels at eight columns, side by side.
struct CPixels8
{
    __m256 r;
    __m256 g;
    __m256 b;
    __m256 a;
};

LUMERIN_AVX2 inline __m256 LoadPair(const CCacheColour& low, const CCacheColour& high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&low.r)),
                                _mm_loadu_ps(&high.r), 1);
}

LUMERIN_AVX2 inline CPixels8 LoadPixels(const CCacheColour* row, const int* x)
{
    // Unpack and shuffle work within each 128-bit half, so columns 0 to 3 go in the low halves and
    // 4 to 7 in the high ones; the results then come out in column order.
    const __m256 p04 = LoadPair(row[x[0]], row[x[4]]);
    const __m256 p15 = LoadPair(row[x[1]], row[x[5]]);
    const __m256 p26 = LoadPair(row[x[2]], row[x[6]]);
    const __m256 p37 = LoadPair(row[x[3]], row[x[7]]);
    const __m256 rg01 = _mm256_unpacklo_ps(p04, p15);
    const __m256 ba01 = _mm256_unpackhi_ps(p04, p15);
    const __m256 rg23 = _mm256_unpacklo_ps(p26, p37);
    const __m256 ba23 = _mm256_unpackhi_ps(p26, p37);
    // In the low half rg01 is r0 r1 g0 g1, so 0x44 joins the first pairs into r0 r1 r2 r3 and 0xEE
    // the second pairs into g0 g1 g2 g3.
    return {_mm256_shuffle_ps(rg01, rg23, 0x44), _mm256_shuffle_ps(rg01, rg23, 0xEE),
            _mm256_shuffle_ps(ba01, ba23, 0x44), _mm256_shuffle_ps(ba01, ba23, 0xEE)};
}

// The checker's shade at eight columns of row y, as CheckerShade gives it: the columns' tens
// (x / 10 exactly, by the multiply-high for every 32-bit x) are odd on the second half of a
// square.
LUMERIN_AVX2 inline __m256 CheckerShades(__m256i x, int y)
{
    static_assert(CColourConversionChunk::sm_nCheckerSize == 20, "squares of ten and ten");
    const __m256i magic = _mm256_set1_epi32(static_cast<int32_t>(0xCCCCCCCDu));
    // The multiply reads only the even 32-bit lanes, so the odd ones are shifted down for a second
    // multiply and blended back into place.
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 35);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 35);
    const __m256i tens = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
    const __m256i secondHalf = _mm256_and_si256(tens, _mm256_set1_epi32(1));
    const int rowSecondHalf = y % CColourConversionChunk::sm_nCheckerSize >= 10 ? 1 : 0;
    // Dark where column and row lie in the same half of their squares: in row 5, column 25 has
    // tens 2, even, and gets 0.75, while column 37 has tens 3 and gets 1.
    const __m256i dark = _mm256_cmpeq_epi32(secondHalf, _mm256_set1_epi32(rowSecondHalf));
    return _mm256_blendv_ps(_mm256_set1_ps(1.0f), _mm256_set1_ps(0.75f),
                            _mm256_castsi256_ps(dark));
}

// min(c x 255, 255) truncated, 0 when not above 0, per lane (not a number gives 0).
LUMERIN_AVX2 inline __m256i ToBytes(__m256 value)
{
    __m256 scaled = _mm256_mul_ps(value, _mm256_set1_ps(255.0f));
    // min_ps(a, b) is a < b ? a : b, max_ps(a, b) a > b ? a : b, as the four-wide code.
    scaled = _mm256_min_ps(_mm256_set1_ps(255.0f), scaled);
    // Both operand orders matter: NaN passes through the min as its second operand and becomes 0
    // here, whereas a swapped min would turn it into 255.
    scaled = _mm256_max_ps(scaled, _mm256_setzero_ps());
    return _mm256_cvttps_epi32(scaled);
}

} // namespace

// Reuses columns for its result: inexact never overtakes the lanes already copied to x, so no
// unread column is overwritten.
int CDisplayConversion::CPass::BoundTranslucentEight(const CCacheColour* row, int* columns,
                                                     int count, int y, uchar* line) const
{
    const bool checker = m_eChannels == eCH_HSVAChecker;
    int inexact = 0;
    for (int i = 0; i < count; i += 8) {
        const int lanes = std::min(8, count - i);
        int x[8];
        // A short last group repeats its last column to fill the vector: with count 11, the second
        // group has 3 lanes and x[3] to x[7] equal columns[10]. The repeats are computed but never
        // stored.
        for (int k = 0; k < 8; ++k)
            x[k] = columns[i + std::min(k, lanes - 1)];
        const CPixels8 p = LoadPixels(row, x);
        // The checker's part, (1 - alpha) x shade, the same for both bounds.
        __m256 under = _mm256_setzero_ps();
        if (checker)
            under = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), p.a),
                                  CheckerShades(_mm256_loadu_si256(
                                                    reinterpret_cast<const __m256i*>(x)),
                                                y));
        const __m256 colours[3] = {p.r, p.g, p.b};
        __m256i exact = _mm256_set1_epi32(-1);
        __m256i bytes = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            __m256 low;
            __m256 high;
            __m256i valid;
            m_pBounds->Bounds(c, colours[c], low, high, valid);
            low = _mm256_mul_ps(low, p.a);
            high = _mm256_mul_ps(high, p.a);
            if (checker) {
                low = _mm256_add_ps(low, under);
                high = _mm256_add_ps(high, under);
            }
            // Alpha is above 0 here, so scaling and adding keep the bounds in order, and equal
            // bytes at both ends settle the byte between them. With alpha 0.5 on a dark square,
            // bounds 0.400 and 0.402 both give 146; 0.400 and 0.410 give 146 and 147, so the pixel
            // is inexact.
            const __m256i least = ToBytes(low);
            exact = _mm256_and_si256(exact,
                                     _mm256_and_si256(valid, _mm256_cmpeq_epi32(least,
                                                                                ToBytes(high))));
            // Each byte is within 0 to 255, so red, green and blue fill separate bits, red lowest.
            bytes = _mm256_or_si256(bytes, _mm256_slli_epi32(least, 8 * c));
        }
        uint32_t packed[8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed), bytes);
        const int exactLanes = _mm256_movemask_ps(_mm256_castsi256_ps(exact));
        for (int k = 0; k < lanes; ++k) {
            // Little-endian order puts red, green and blue first in memory; copying a fourth byte
            // would overwrite the next pixel's red.
            if (exactLanes & (1 << k))
                std::memcpy(line + 3 * x[k], &packed[k], 3);
            else
                columns[inexact++] = x[k];
        }
    }
    return inexact;
}
#endif
