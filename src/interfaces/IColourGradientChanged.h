#pragma once

class CGradient;

// Told of every change a colour gradient editor makes; final completes an edit.
class IColourGradientChanged
{
public:
    virtual void ColourGradientChanged(const CGradient& gradient, bool final) = 0;

protected:
    ~IColourGradientChanged() = default;
};
