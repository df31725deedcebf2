#pragma once

#include "colour/CHSVUsage.h"
#include "colour/IColourMatcherController.h"
#include "interfaces/IColourCache.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "kit/IZarimSettings.h"
#include "scene/shading/CGradient.h"

#include <Imath/ImathVec.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Records what the matchers report to the colour picker.
class FakeMatcherController : public IColourMatcherController
{
public:
    struct CLimit
    {
        int m_nSide;
        eGamutView m_eView;
        float m_fThreshold;
    };

    void CloseCurrentColourMatcher() override { ++m_nCloses; }
    void ColourSelected(const Imath::V3f& hsv) override { m_vecSelectedHsv.push_back(hsv); }
    void ColourSelected(unsigned long colour) override { m_vecSelected.push_back(colour); }
    void ColourUpdated(const Imath::V3f& hsv) override { m_vecUpdatedHsv.push_back(hsv); }
    void ColourUpdated(unsigned long colour) override { m_vecUpdated.push_back(colour); }
    void LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold) override
    {
        m_vecLimits.push_back({usage.GetSide(), view, threshold});
    }
    void UpdateGamut(float threshold) override { m_vecThresholds.push_back(threshold); }

    int m_nCloses = 0;
    std::vector<Imath::V3f> m_vecSelectedHsv;
    std::vector<unsigned long> m_vecSelected;
    std::vector<Imath::V3f> m_vecUpdatedHsv;
    std::vector<unsigned long> m_vecUpdated;
    std::vector<CLimit> m_vecLimits;
    std::vector<float> m_vecThresholds;
};

// A colour source that records every change handed to it; read-only when asked.
class FakeColourSource : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return m_nMode; }
    unsigned long GetCurrentNodeSolidColour() override { return m_nSolid; }
    const CGradient& GetCurrentNodeGradient() override { return m_cGradient; }
    unsigned long GetLastUsedGradientPegColour() override { return m_nPeg; }
    CGradient& AccessCurrentNodeGradient() override { return m_cGradient; }
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override
    {
        m_vecChanges.emplace_back(colour, final);
        if (!m_bReadOnly)
            m_nSolid = colour;
    }
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    int m_nMode = 0;
    unsigned long m_nSolid = 0xFF000000ul;
    unsigned long m_nPeg = 0;
    bool m_bReadOnly = false;
    CGradient m_cGradient;
    std::vector<std::pair<unsigned long, bool>> m_vecChanges;
};

// Twenty remembered HSV colours, all set.
class FakeColourCache : public IColourCache
{
public:
    FakeColourCache()
    {
        for (unsigned i = 0; i < m_aColours.size(); ++i)
            m_aColours[i] = Imath::V3f(static_cast<float>(i) / 20.0f, 0.5f, 1.0f);
    }
    const Imath::V3f* GetCachedColour(unsigned slot) override
    {
        return slot < m_aColours.size() ? &m_aColours[slot] : nullptr;
    }
    void SetCachedColour(unsigned slot, const Imath::V3f& hsv) override
    {
        if (slot < m_aColours.size())
            m_aColours[slot] = hsv;
        ++m_nWrites;
    }

    std::array<Imath::V3f, 20> m_aColours;
    int m_nWrites = 0;
};

// In-memory settings: window positions are kept as unsigned values under the window names.
class MemorySettings final : public IZarimSettings
{
public:
    bool GetSetting(const std::string& key, unsigned int& value) const override
    {
        const auto it = m_mapUnsigned.find(key);
        if (it == m_mapUnsigned.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetSetting(const std::string& key, unsigned int value) override
    {
        m_mapUnsigned[key] = value;
        return true;
    }
    bool GetSetting(const std::string&, float&) const override { return false; }
    bool SetSetting(const std::string&, float) override { return true; }
    bool GetSetting(const std::string& key, std::string& value) const override
    {
        const auto it = m_mapText.find(key);
        if (it == m_mapText.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetSetting(const std::string& key, const std::string& value) override
    {
        m_mapText[key] = value;
        return true;
    }
    bool GetSetting(const std::string&, char**, int&) const override { return false; }
    bool SetSetting(const std::string&, const char*, int) override { return true; }
    void RemoveSetting(const std::string& key) override
    {
        m_mapUnsigned.erase(key);
        m_mapText.erase(key);
    }
    bool RemoveAllSettings(bool) override
    {
        m_mapUnsigned.clear();
        m_mapText.clear();
        return true;
    }

    std::map<std::string, unsigned int> m_mapUnsigned;
    std::map<std::string, std::string> m_mapText;
};
