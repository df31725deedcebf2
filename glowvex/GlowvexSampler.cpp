#include "GlowvexSampler.h"

namespace {

uint32_t reverseBits(uint32_t x)
{
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(x);
}

// A hashed permutation of 32-bit numbers in which each bit of the result depends only on the
// same and lower bits of x.
uint32_t lowerBitsPermutation(uint32_t x, uint32_t seed)
{
    x ^= x * 0x3D20ADEAu;
    x += seed;
    x *= (seed >> 16) | 1u;
    x ^= x * 0x05526C56u;
    x ^= x * 0x53A22864u;
    return x;
}

uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The second dimension of the Sobol sequence, its bits reversed (lowest first; the first
// dimension so reversed is the index itself): the sum over GF(2) of the direction numbers of the
// index's bits, taken a byte of the index at a time from tables.
class ReversedSobolSecond
{
public:
    ReversedSobolSecond()
    {
        uint32_t directions[32];
        uint32_t v = 1u << 31;
        for (uint32_t& d : directions) {
            d = reverseBits(v);
            v ^= v >> 1;
        }
        for (int byte = 0; byte < 4; ++byte) {
            for (uint32_t bits = 0; bits < 256; ++bits) {
                uint32_t sum = 0;
                for (int j = 0; j < 8; ++j) {
                    if (bits & (1u << j))
                        sum ^= directions[byte * 8 + j];
                }
                m_tables[byte][bits] = sum;
            }
        }
    }

    uint32_t operator()(uint32_t index) const
    {
        return m_tables[0][index & 0xFFu] ^ m_tables[1][(index >> 8) & 0xFFu] ^
               m_tables[2][(index >> 16) & 0xFFu] ^ m_tables[3][index >> 24];
    }

private:
    uint32_t m_tables[4][256];
};

const ReversedSobolSecond reversedSobolSecond;

// A fraction given lowest bit first, Owen-scrambled: each bit is flipped or not by a hash of the
// seed and the bits above it in the fraction.
float scrambledUnit(uint32_t reversed, uint32_t seed)
{
    return static_cast<float>(reverseBits(lowerBitsPermutation(reversed, seed)) >> 8) *
           (1.0f / 16777216.0f);
}

} // namespace

GlowvexSampler GlowvexSampler::forSample(unsigned sample, int x, int y)
{
    return GlowvexSampler(reverseBits(sample),
                          hash(hash(static_cast<uint32_t>(x)) ^ static_cast<uint32_t>(y)));
}

uint32_t GlowvexSampler::shuffledIndex(uint32_t& seed)
{
    seed = hash(m_seed + 0x9E3779B9u * ++m_dimension);
    // The samples in an order of the draw's own: an Owen scramble of the index, which keeps each
    // aligned block of 2^k samples together.
    return reverseBits(lowerBitsPermutation(m_reversedIndex, seed));
}

float GlowvexSampler::uniform()
{
    uint32_t seed = 0;
    const uint32_t index = shuffledIndex(seed);
    return scrambledUnit(index, hash(seed));
}

void GlowvexSampler::pair(float& u1, float& u2)
{
    uint32_t seed = 0;
    const uint32_t index = shuffledIndex(seed);
    const uint32_t scramble = hash(seed);
    u1 = scrambledUnit(index, scramble);
    u2 = scrambledUnit(reversedSobolSecond(index), scramble * 0x2C1B3C6Du + 0x297A2D39u);
}
