#pragma once

// The factor by which a value editor shows the grey values it edits.
class IDisplayValueScaler
{
public:
    virtual float GetDisplayValueScalar() = 0;

protected:
    ~IDisplayValueScaler() = default;
};
