#pragma once

#include "render/eRawFileFormatFlags.h"

#include <string>

struct CCacheColour;

// The controller's one way to write raw RGBA float pixels (width x height, row after row) to a
// file in a channel set.
class IOutputFileConversion
{
public:
    virtual bool ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                                    const std::string& path, eRawFileFormatFlags set) = 0;
    virtual bool ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                                    const std::string& path, eRawFileFormatFlags set,
                                    unsigned textureOptions) = 0;
    virtual bool ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                                     const std::string& path, eRawFileFormatFlags set,
                                     unsigned textureOptions) = 0;

protected:
    ~IOutputFileConversion() = default;
};
