#pragma once

#include <cstdint>

// The output pins of a node: only their count and names; consumers hold the connections.
class IOutputDataSrc
{
public:
    virtual ~IOutputDataSrc() = default;

    virtual uint8_t GetPinCount() const = 0;
    virtual const char* GetPinName(uint8_t pin) const = 0;
    // The array is kept, not copied; it must outlive the node.
    virtual void SetPinNames(const char* const* names) = 0;
};
