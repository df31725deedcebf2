#pragma once

#include <Imath/ImathColor.h>

// Shown the colour under the canvas pointer. Flag bit 0x100000 set: red, green, blue and alpha;
// clear: hue, saturation, value and alpha.
class IPixelProbe
{
public:
    virtual void OverColour(const Imath::Color4<float>& colour, unsigned flags) = 0;

protected:
    ~IPixelProbe() = default;
};
