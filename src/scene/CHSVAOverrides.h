#pragma once

#include <cassert>

// One node per output channel (0 hue, 1 saturation, 2 value, 3 alpha) for nodes that need no
// parameter record. Built in channel order and destroyed in the reverse order.
template <class TNode>
class CHSVAOverrides
{
public:
    CHSVAOverrides(const char* hueName, const char* saturationName, const char* valueName,
                   const char* alphaName)
        : m_Hue(hueName)
        , m_Saturation(saturationName)
        , m_Value(valueName)
        , m_Alpha(alphaName)
    {
    }
    virtual ~CHSVAOverrides() = default;
    CHSVAOverrides(const CHSVAOverrides&) = delete;
    CHSVAOverrides& operator=(const CHSVAOverrides&) = delete;

    TNode& GetNode(int channel)
    {
        TNode* const nodes[] = {&m_Hue, &m_Saturation, &m_Value, &m_Alpha};
        assert(channel >= 0 && channel < 4);
        return *nodes[channel];
    }

private:
    TNode m_Hue;
    TNode m_Saturation;
    TNode m_Value;
    TNode m_Alpha;
};
