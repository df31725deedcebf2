#pragma once

// A colour matcher controller that takes every call and does nothing, for benches that only
// measure the matcher itself.

#include "colour/IColourMatcherController.h"

class CQuietMatcherController : public IColourMatcherController
{
public:
    void CloseCurrentColourMatcher() override {}
    void ColourSelected(const Imath::V3f&) override {}
    void ColourSelected(unsigned long) override {}
    void ColourUpdated(const Imath::V3f&) override {}
    void ColourUpdated(unsigned long) override {}
    void LimitGamut(const CHSVUsage&, eGamutView, float) override {}
    void UpdateGamut(float) override {}
};
