#pragma once

#include <string>

// Settings queries the scene model makes of the application controller.
class IGlobalDataController
{
public:
    virtual ~IGlobalDataController() = default;

    // Each fills its argument and answers where the value came from.
    virtual int QueryPresetsDirectory(std::string& path) = 0;
    virtual int QueryOIIOImageCacheSize(unsigned& megabytes) = 0;
    virtual int QueryOCIOConfig(std::string& path) = 0;
    virtual int QuerySmartDollyScale(float& scale) = 0;
};
