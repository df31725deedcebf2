#pragma once

#include "scene/project/eExportFileTypes.h"

#include <cstdint>
#include <string>

struct CCacheColour;
class IOutputFileConversion;

// The channel layout of an area light's files, as the host asks for it.
enum eZARIMLightImageDataFormat : uint32_t
{
    ZARIM_LIDF_PREMULT_RGB = 0,
    ZARIM_LIDF_RGBA = 1,
    ZARIM_LIDF_RGB_AAA = 2,
    ZARIM_LIDF_PREMULT_RGB_AAA = 3,
    ZARIM_LIDF_RGB_8BIT_AAA_TIFF = 4,
    ZARIM_LIDF_PREMULT_RGBA = 5,
    ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF = 6,
};

// The host's choice of file type and channel layout for area-light cards (the live settings
// "area_light_format" and "area_light_file_set") and the writing of a card in that form.
class CAreaLightHelpers
{
public:
    static const char* const sm_strAreaLightFormat;
    static const char* const sm_strAreaLightFileSet;

    static eExportFileTypes GetSuitableAreaLightImageFormat();
    static eZARIMLightImageDataFormat GetSuitableAreaLightImageDataFormat();
    // Writes the card to first and, for the two-file layouts, second (emptied otherwise); the
    // second file only after the first succeeded. True when every file was written.
    static bool ExportRawDataToFile(IOutputFileConversion& converter, int width, int height,
                                    const CCacheColour* pixels, std::string& first,
                                    std::string& second);
};
