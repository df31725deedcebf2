#pragma once

#include <Imath/ImathVec.h>

// What the image view of the image colour matcher reports to its dialog. Colours are hue,
// saturation (each 0..1) and value (the largest of red, green and blue).
class IColourMatcherImageContainer
{
public:
    // The user picked this colour.
    virtual void ColourSelected(const Imath::V3f& hsv) = 0;
    // The user picked this value (the view itself never sends it).
    virtual void ValueSelected(const Imath::V3f& hsv) = 0;
    // The pointer is over a pixel of this colour.
    virtual void ColourOver(const Imath::V3f& hsv) = 0;
    // The pointer is over no usable pixel.
    virtual void ColourOverInvalid() = 0;

protected:
    ~IColourMatcherImageContainer() = default;
};
