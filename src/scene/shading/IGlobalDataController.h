#pragma once

#include <cstdint>
#include <string>

enum eExportFileTypes : int32_t;

// Settings queries the scene model makes of the application controller.
class IGlobalDataController
{
public:
    virtual ~IGlobalDataController() = default;

    // Each fills its argument and answers where the value came from.
    virtual int QueryPresetsDirectory(std::string& path) const = 0;
    virtual int QueryOIIOImageCacheSize(unsigned& megabytes) const = 0;
    virtual int QueryOCIOConfig(std::string& path) const = 0;
    virtual int QuerySmartDollyScale(float& scale) const = 0;
    // The display-view item text chosen as the colour bars' default; empty for the
    // configuration's own default.
    virtual int QueryOCIOViewSpace(std::string& view) const = 0;
    // The host link's settings; a controller without them answers 0 (failed) and the caller
    // keeps its preset.
    virtual int QueryLogLevel(std::string&) const { return 0; }
    virtual int QueryProxyImageFormat(eExportFileTypes&) const { return 0; }
};
