#pragma once

#include <string>

// Program-wide settings the light model reads; implemented by the application controller.
// Each query fills its output and answers where the value came from.
class IGlobalDataController
{
public:
    virtual ~IGlobalDataController() = default;

    virtual int QueryPresetsDirectory(std::string& path) = 0;
    virtual int QueryOIIOImageCacheSize(unsigned& megabytes) = 0;
    virtual int QueryOCIOConfig(std::string& path) = 0;
    // 2 with the stored scale, 1 with 1 when none is stored; a caller treats -1 as no value.
    virtual int QuerySmartDollyScale(float& scale) = 0;
};
