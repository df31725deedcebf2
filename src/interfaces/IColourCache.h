#pragma once

#include <Imath/ImathVec.h>

// The project's remembered colours: HSV triples (each 0..1) in slots 0 to 19.
class IColourCache
{
public:
    static constexpr unsigned kSlotCount = 20;

    // Null for a slot outside 0..19.
    virtual const Imath::V3f* GetCachedColour(unsigned slot) = 0;
    // A slot outside 0..19 is ignored.
    virtual void SetCachedColour(unsigned slot, const Imath::V3f& hsv) = 0;

protected:
    ~IColourCache() = default;
};
