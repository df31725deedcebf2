#pragma once

class CHdrImageSource;

// The current HDR image the colour matchers sample.
class IDidoInfo
{
public:
    virtual CHdrImageSource* GetDidoData() = 0;
    virtual int GetDidoWidth() = 0;
    virtual int GetDidoHeight() = 0;
    // Never null; empty without an image.
    virtual const char* GetDidoFilename() = 0;
    // Changes whenever the image changes.
    virtual int GetDidoDataUniqueId() = 0;

protected:
    ~IDidoInfo() = default;
};
