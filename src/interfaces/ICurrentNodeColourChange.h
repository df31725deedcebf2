#pragma once

class CGradient;

// A colour source: whatever owns a colour offers it to the colour tools through this. Colours are
// packed 0xAARRGGBB; readers use the low 24 bits. Mode 0 is a solid colour, 1 a gradient whose
// shown colour is the peg last used. Tools never delete a source.
class ICurrentNodeColourChange
{
public:
    virtual int GetCurrentNodeColourMode() = 0;
    virtual unsigned long GetCurrentNodeSolidColour() = 0;
    virtual const CGradient& GetCurrentNodeGradient() = 0;
    // 0 from sources without a gradient.
    virtual unsigned long GetLastUsedGradientPegColour() = 0;
    virtual CGradient& AccessCurrentNodeGradient() = 0;
    // final true completes an edit (one undo step where the source keeps history); false is a
    // live value without one.
    virtual void CurrentNodeSolidColourChange(unsigned long colour, bool final) = 0;
    virtual void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) = 0;

protected:
    ~ICurrentNodeColourChange() = default;
};
