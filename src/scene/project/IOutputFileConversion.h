#pragma once

#include "core/CCacheColour.h"
#include "scene/project/eRawFileFormatFlags.h"

#include <string>

// Writes raw pixels (width x height, row after row) to image files; implemented by the
// application controller. Each answers false when the file was not written.
class IOutputFileConversion
{
public:
    virtual ~IOutputFileConversion() = default;

    virtual bool ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                                    const std::string& path, eRawFileFormatFlags layout) = 0;
    // Writes the texture options as given (ExrTextureOptions adds the controller's own).
    virtual bool ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                                    const std::string& path, eRawFileFormatFlags layout,
                                    unsigned int options) = 0;
    virtual bool ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                                     const std::string& path, eRawFileFormatFlags layout,
                                     unsigned int options) = 0;

    // The texture options an EXR export of the given ones is written with now: the controller
    // adds the PRMan texture option when the project's texture file format asks for it. Asked
    // on the GUI thread; a render job asks as it starts.
    virtual unsigned int ExrTextureOptions(unsigned int options) { return options; }
};
