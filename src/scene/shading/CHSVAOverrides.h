#pragma once

#include <cassert>

// One shader or blend node per output channel (0 hue, 1 saturation, 2 value, 3 alpha), built
// from a name alone or, for nodes with a parameter record, from a record (which must outlive the
// set) and a name. Built in channel order and destroyed in the reverse order.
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
    template <class TData>
    CHSVAOverrides(TData& hueData, const char* hueName, TData& saturationData,
                   const char* saturationName, TData& valueData, const char* valueName,
                   TData& alphaData, const char* alphaName)
        : m_Hue(hueData, hueName)
        , m_Saturation(saturationData, saturationName)
        , m_Value(valueData, valueName)
        , m_Alpha(alphaData, alphaName)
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
