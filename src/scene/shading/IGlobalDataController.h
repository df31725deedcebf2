#pragma once

#include "scene/shading/eExportFileTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Largest colour configuration file opened: a configuration is text of a few hundred kilobytes.
constexpr unsigned long long g_nLargestOCIOConfigBytes = 16ull << 20;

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
    // What the preferences start from; a controller without a settings store answers 0.
    virtual int QueryBaseProxyImageResolution(unsigned&) const { return 0; }
    virtual int QueryBaseProxyCardResolution(unsigned&) const { return 0; }
    virtual int GetDefaultOIIOImageCacheSize(unsigned&) const { return 0; }
    virtual int GetDefaultProxyImageResolution(unsigned&) const { return 0; }
    // Appends (folder name, its "config.ocio") for every shipped colour configuration.
    virtual void GetAllDefaultOCIOConfigs(std::vector<std::pair<std::string, std::string>>&) const
    {
    }
};
