#pragma once

#include "FakeController.h"

#include "colour/CHSVUsage.h"
#include "colour/IColourMatcherController.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <Imath/ImathVec.h>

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
        // Only the side is copied out of usage, so a recorded limit does not depend on the usage
        // object living on.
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
        // Recorded before the read-only check, so a refused change still appears in the list while
        // m_nSolid keeps its value.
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

// Gives the fake controller's remembered colours hues of slot / 20 at saturation 0.5, value 1.
inline void FillCachedColours(CFakeController& fake)
{
    // Slot 5 gets hue 0.25 and slot 19 gets 0.95, so with twenty slots the hues are distinct and
    // stay below 1.
    for (unsigned slot = 0; slot < IColourCache::kSlotCount; ++slot)
        fake.m_aCachedColours[slot] = Imath::V3f(static_cast<float>(slot) / 20.0f, 0.5f, 1.0f);
}
