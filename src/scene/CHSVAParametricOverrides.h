#pragma once

#include <cassert>

// One shader or blend node per output channel (0 hue, 1 saturation, 2 value, 3 alpha), each
// bound to its own parameter record, which must outlive the set. Built in channel order and
// destroyed in the reverse order.
template <class TNode, class TData>
class CHSVAParametricOverrides
{
public:
    CHSVAParametricOverrides(TData& hueData, const char* hueName, TData& saturationData,
                             const char* saturationName, TData& valueData,
                             const char* valueName, TData& alphaData, const char* alphaName)
        : m_Hue(hueData, hueName)
        , m_Saturation(saturationData, saturationName)
        , m_Value(valueData, valueName)
        , m_Alpha(alphaData, alphaName)
    {
    }
    virtual ~CHSVAParametricOverrides() = default;
    CHSVAParametricOverrides(const CHSVAParametricOverrides&) = delete;
    CHSVAParametricOverrides& operator=(const CHSVAParametricOverrides&) = delete;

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
