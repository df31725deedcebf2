#include "scene/project/CAreaLightHelpers.h"

#include "core/CLiveSettings.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"

#include <QtGlobal>

#include <cctype>
#include <string>

const char* const CAreaLightHelpers::sm_strAreaLightFormat = "area_light_format";
const char* const CAreaLightHelpers::sm_strAreaLightFileSet = "area_light_file_set";

namespace {

// The EXR and TIFF writers' options for area-light files.
constexpr unsigned int g_nWriterOptions = 4;

// The setting texts of the layouts, by layout value.
const char* const g_aszFileSets[] = {"rgbpremultiplied",        "rgba",
                                     "rgbaaa",                  "rgbpremultipliedaaa",
                                     "rgb8bitaaatiff",          "rgbapremultiplied",
                                     "rgbpremultiplied8bitaaatiff"};

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void DebugLine(const std::string& line)
{
    qDebug("%s", line.c_str());
}

// One file of the card in the given type.
bool WriteFile(IOutputFileConversion& converter, eExportFileTypes type, int width, int height,
               const CCacheColour* pixels, const std::string& path, eRawFileFormatFlags layout)
{
    if (type == eEFT_RadianceHDR)
        return converter.ExportRawDataToHdr(width, height, pixels, path, layout);
    return converter.ExportRawDataToExr(width, height, pixels, path, layout, g_nWriterOptions);
}

// The layout written for the type: HDR files cannot hold the ones with alpha in the colour file
// nor the pairs whose colour file is premultiplied; they become one premultiplied RGB file.
eZARIMLightImageDataFormat LayoutForType(eExportFileTypes type,
                                         eZARIMLightImageDataFormat layout)
{
    if (type != eEFT_RadianceHDR)
        return layout;
    switch (layout) {
    case ZARIM_LIDF_RGBA:
        DebugLine("CAreaLightHelpers: Cannot generate RGBA HDR format data! Falling back to "
                  "[ZARIM_LIDF_PREMULT_RGB]");
        return ZARIM_LIDF_PREMULT_RGB;
    case ZARIM_LIDF_PREMULT_RGB_AAA:
    case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF:
        DebugLine("CAreaLightHelpers: Cannot generate premultiplied RGB AAA pair HDR format "
                  "data! Falling back to [ZARIM_LIDF_PREMULT_RGB]");
        return ZARIM_LIDF_PREMULT_RGB;
    case ZARIM_LIDF_PREMULT_RGBA:
        DebugLine("CAreaLightHelpers: Cannot generate premultiplied RGBA HDR format data! "
                  "Falling back to [ZARIM_LIDF_PREMULT_RGB]");
        return ZARIM_LIDF_PREMULT_RGB;
    default:
        return layout;
    }
}

// The card in the given type and layout.
bool WriteCard(IOutputFileConversion& converter, eExportFileTypes type,
               eZARIMLightImageDataFormat layout, int width, int height,
               const CCacheColour* pixels, std::string& file1, std::string& file2)
{
    // A card without pixels has nothing to write.
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    switch (layout) {
    case ZARIM_LIDF_PREMULT_RGB:
        file2.clear();
        return WriteFile(converter, type, width, height, pixels, file1, LFS_PREMULT_RGB);
    case ZARIM_LIDF_RGBA:
        file2.clear();
        return WriteFile(converter, type, width, height, pixels, file1, LFS_RGBA);
    case ZARIM_LIDF_RGB_AAA:
        return WriteFile(converter, type, width, height, pixels, file1, LFS_RGB) &&
               WriteFile(converter, type, width, height, pixels, file2, LFS_AAA);
    case ZARIM_LIDF_PREMULT_RGB_AAA:
        return WriteFile(converter, type, width, height, pixels, file1, LFS_PREMULT_RGB) &&
               WriteFile(converter, type, width, height, pixels, file2, LFS_AAA);
    case ZARIM_LIDF_RGB_8BIT_AAA_TIFF:
        return WriteFile(converter, type, width, height, pixels, file1, LFS_RGB) &&
               converter.ExportRawDataToTiff(width, height, pixels, file2, LFS_AAA,
                                             g_nWriterOptions);
    case ZARIM_LIDF_PREMULT_RGBA:
        file2.clear();
        return WriteFile(converter, type, width, height, pixels, file1, LFS_PREMULT_RGBA);
    case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF:
        return WriteFile(converter, type, width, height, pixels, file1, LFS_PREMULT_RGB) &&
               converter.ExportRawDataToTiff(width, height, pixels, file2, LFS_AAA,
                                             g_nWriterOptions);
    }
    return false;
}

} // namespace

eExportFileTypes CAreaLightHelpers::GetSuitableAreaLightImageFormat()
{
    std::string text;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFormat, text)) {
        DebugLine("Host has not set area light format - defaulting to EXR.");
        return eEFT_OpenEXR;
    }
    const std::string lower = LowerCase(text);
    if (lower == "hdr")
        return eEFT_RadianceHDR;
    if (lower == "exr")
        return eEFT_OpenEXR;
    DebugLine("Host has invalid area light format set [" + text + "] - defaulting to EXR.");
    return eEFT_OpenEXR;
}

eZARIMLightImageDataFormat CAreaLightHelpers::GetSuitableAreaLightImageDataFormat()
{
    std::string text;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFileSet, text)) {
        DebugLine("CCommsNotifRawFile: Host has not defined area light file set - defaulting to "
                  "premultiplied RGB");
        return ZARIM_LIDF_PREMULT_RGB;
    }
    const std::string lower = LowerCase(text);
    for (uint32_t layout = 0; layout < sizeof(g_aszFileSets) / sizeof(g_aszFileSets[0]); ++layout) {
        if (lower == g_aszFileSets[layout])
            return static_cast<eZARIMLightImageDataFormat>(layout);
    }
    DebugLine("CAreaLightHelpers: Host defined area light file set invalid [" + text +
              "] - defaulting to [LFS_PREMULT_RGB]");
    return ZARIM_LIDF_PREMULT_RGB;
}

bool CAreaLightHelpers::ExportRawDataToFile(IOutputFileConversion& converter, int width,
                                            int height, const CCacheColour* pixels,
                                            std::string& file1, std::string& file2)
{
    const eExportFileTypes type = GetSuitableAreaLightImageFormat();
    return WriteCard(converter, type, LayoutForType(type, GetSuitableAreaLightImageDataFormat()),
                     width, height, pixels, file1, file2);
}

bool CAreaLightHelpers::ExportRawDataToFile(IApiOutboundCommsCallbacks& callbacks,
                                            IOutputFileConversion& converter, int width,
                                            int height, const CCacheColour* pixels,
                                            std::string* file1, std::string* file2,
                                            eZARIMLightImageDataFormat* layout)
{
    const eExportFileTypes type = GetSuitableAreaLightImageFormat();
    const eZARIMLightImageDataFormat written =
        LayoutForType(type, GetSuitableAreaLightImageDataFormat());
    std::string first;
    std::string second;
    callbacks.GetNewRawFilenames(first, second, type, true);

    // Only the exact lower-case texts rename the alpha file.
    std::string text;
    if (CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFileSet, text) &&
        (text == g_aszFileSets[ZARIM_LIDF_RGB_8BIT_AAA_TIFF] ||
         text == g_aszFileSets[ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF])) {
        const size_t dot = second.rfind('.');
        if (dot == std::string::npos) {
            DebugLine("*** ExportRawDataToFile: Invalid filename for exporting to rgb8bitaaatiff, "
                      "cannot find file extension ***");
            second += ".exr";
        } else {
            second.replace(dot, 4, ".tif");
        }
    }

    if (!WriteCard(converter, type, written, width, height, pixels, first, second))
        return false;
    if (file1 != nullptr)
        *file1 = first;
    if (file2 != nullptr)
        *file2 = second;
    // The layout of the files written, which tells the host how to read them.
    if (layout != nullptr)
        *layout = written;
    return true;
}

eExportFileTypes CAreaLightHelpers::MapInternalFileFormatToApiFormat(eExportFileTypes type)
{
    switch (static_cast<int>(type)) {
    case eEFT_OpenEXR:
        return eEFT_OpenEXR;
    case eEFT_RadianceHDR:
    case eEFT_Live:
    case -1:
        return eEFT_RadianceHDR;
    default:
        DebugLine("CAreaLightHelpers: Unknown internal file format [" +
                  std::to_string(static_cast<int>(type)) + "] - defaulting to HDR");
        return eEFT_RadianceHDR;
    }
}
