#pragma once

#include "colour/eGamutView.h"

#include <Imath/ImathVec.h>

class CHSVUsage;

// What a colour matcher reports to the colour picker. HSV colours are hue, saturation and value,
// each 0..1; packed colours are 0xAARRGGBB.
class IColourMatcherController
{
public:
    // The open matcher asks to be closed.
    virtual void CloseCurrentColourMatcher() = 0;
    // A colour picked for good.
    virtual void ColourSelected(const Imath::V3f& hsv) = 0;
    virtual void ColourSelected(unsigned long colour) = 0;
    // A colour offered as a live, intermediate value.
    virtual void ColourUpdated(const Imath::V3f& hsv) = 0;
    virtual void ColourUpdated(unsigned long colour) = 0;
    // Restricts the gamut display to what an analysed image uses.
    virtual void LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold) = 0;
    // Changes only the threshold of the current restriction.
    virtual void UpdateGamut(float threshold) = 0;

protected:
    ~IColourMatcherController() = default;
};
