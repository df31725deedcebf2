#pragma once

#include "core/CCacheColour.h"
#include "scene/project/eZARIMLightImageDataFormat.h"
#include "scene/shading/eExportFileTypes.h"

#include <string>

class IApiOutboundCommsCallbacks;
class IOutputFileConversion;

// Writes the image of an area light's card to files in the type and layout the host asked for
// through the live settings "area_light_format" and "area_light_file_set". What reads the
// settings runs on the GUI thread only; a card written elsewhere takes its format beforehand.
class CAreaLightHelpers
{
public:
    static const char* const sm_strAreaLightFormat;
    static const char* const sm_strAreaLightFileSet;

    // What a card's files are: the host's area-light format and data layout, and the texture
    // options of their EXR files.
    struct CCardFormat
    {
        eExportFileTypes m_eType = eEFT_OpenEXR;
        eZARIMLightImageDataFormat m_eLayout = ZARIM_LIDF_PREMULT_RGB;
        unsigned int m_nTextureOptions = 4;
    };

    // Missing or unknown settings fall back to EXR and to premultiplied RGB, with a debug line.
    static eExportFileTypes GetSuitableAreaLightImageFormat();
    static eZARIMLightImageDataFormat GetSuitableAreaLightImageDataFormat();
    // Both settings as they are now, with the converter's texture options for a card.
    static CCardFormat GetSuitableCardFormat(IOutputFileConversion& converter);

    // Writes the card in the given format to file1 and, for the two-file layouts, to file2
    // (emptied otherwise); layouts HDR cannot hold fall back to one premultiplied RGB file. The
    // second file is written only when the first was; true when every file was written. Reads
    // no setting, so any thread may write a card whose format was taken before.
    static bool ExportRawDataToFile(IOutputFileConversion& converter, const CCardFormat& format,
                                    int width, int height, const CCacheColour* pixels,
                                    std::string& file1, std::string& file2);
    // As above with new names of area-light card files; on success hands out the names and the
    // layout of the files written through the pointers that are not null.
    static bool ExportRawDataToFile(IApiOutboundCommsCallbacks& callbacks,
                                    IOutputFileConversion& converter, int width, int height,
                                    const CCacheColour* pixels, std::string* file1,
                                    std::string* file2, eZARIMLightImageDataFormat* layout);

    // EXR stays EXR; every other value gives HDR.
    static eExportFileTypes MapInternalFileFormatToApiFormat(eExportFileTypes type);
};
