/*
 * Steps a 64-bit linear congruential state and scrambles each old state into 32 output bits; the
 * constructor mixes the seed in between two steps, before the first draw.
 */
#pragma once

#include <cstdint>

// A small PCG random number generator for the tests' draws.
class GlowvexRandom
{
public:
    GlowvexRandom(uint64_t seed, uint64_t stream)
        : m_state(0), m_increment((stream << 1u) | 1u)
    {
        next();
        m_state += seed;
        next();
    }

    uint32_t next()
    {
        const uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + m_increment;
        const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
        // With rotation 0 the left shift would be 32, which is undefined; the mask turns it into
        // 0.
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }

    // A uniform number in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    uint64_t m_state;
    uint64_t m_increment;
};
