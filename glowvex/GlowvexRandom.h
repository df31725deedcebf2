#pragma once

#include <cstdint>

// A small PCG random number generator; one per pixel sample.
class GlowvexRandom
{
public:
    // An unseeded generator, to be assigned a seeded one.
    GlowvexRandom() : m_state(0), m_increment(1) {}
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
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }

    // The generator of one pixel's sample in one pass. Nearby seeds and streams of this
    // generator give correlated numbers (a diagonal grain across the picture), so the pass and
    // pixel are hashed into the seed of one stream.
    static GlowvexRandom forSample(unsigned pass, int x, int y)
    {
        const uint64_t row = mix(mix(pass) ^ static_cast<uint32_t>(y));
        return GlowvexRandom(mix(row ^ static_cast<uint32_t>(x)), 0);
    }

    // A uniform number in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    // The finaliser of SplitMix64.
    static uint64_t mix(uint64_t z)
    {
        z += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27u)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31u);
    }

    uint64_t m_state;
    uint64_t m_increment;
};
