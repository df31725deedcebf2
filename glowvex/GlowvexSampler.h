#pragma once

#include <cstdint>

// The numbers of one sample of a pixel, the samples of a pixel numbered from 0 across the
// passes. A pixel follows its own Owen-scrambled Sobol sequence across its samples, each draw (a
// number or a pair) a dimension of its own with its own scramble: over the first 2^k samples a
// pixel's pairs of one draw cover the unit square one to each of its 2^k elementary boxes of
// every shape, so the image settles faster than with independent numbers, while every number of
// a sample is still uniform (no bias) and neighbouring pixels are unrelated.
class GlowvexSampler
{
public:
    GlowvexSampler() = default;
    static GlowvexSampler forSample(unsigned sample, int x, int y);

    // The next draw: one number or a pair, each in [0, 1).
    float uniform();
    void pair(float& u1, float& u2);

private:
    GlowvexSampler(uint32_t reversedIndex, uint32_t seed)
        : m_reversedIndex(reversedIndex), m_seed(seed)
    {
    }
    // The next draw's seed and the index of the sample in its sequence.
    uint32_t shuffledIndex(uint32_t& seed);

    uint32_t m_reversedIndex = 0; // the sample, its bits reversed
    uint32_t m_seed = 0;          // the pixel's
    uint32_t m_dimension = 0;     // draws so far
};
