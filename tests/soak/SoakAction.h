#pragma once

#include <functional>
#include <random>
#include <string>

// One step of the session: its text (all its random choices, for the replay listing) and its
// run, which answers an empty text or what went wrong.
struct SSoakAction
{
    std::string m_strText;
    std::function<std::string()> m_fnRun;
};

using SoakRandom = std::mt19937_64;

// A whole number from 0 to count - 1.
inline size_t Pick(SoakRandom& random, size_t count)
{
    return count == 0 ? 0 : std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

inline float Uniform(SoakRandom& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}
