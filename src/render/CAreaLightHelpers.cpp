/*
 * Turns two text settings, one for the file format and one for the file set, into the converter
 * calls that write an area light's pixels to disk. The export asks for both settings afresh on
 * each call, reduces the layout if HDR is chosen, then writes one file or a pair. A missing or
 * unrecognised setting is logged and replaced by a default, so a bad setting alone does not fail
 * an export. The caller learns from the second path whether a pair was asked for: it is emptied
 * when one file holds everything.
 */
#include "render/CAreaLightHelpers.h"

#include "core/CLiveSettings.h"
#include "render/IOutputFileConversion.h"

#include <QDebug>

#include <algorithm>
#include <cctype>

namespace {

// Passed on with EXR and TIFF writes; the HDR call takes no such argument.
constexpr unsigned kCardTextureOptions = 4;

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const char* const CAreaLightHelpers::sm_strAreaLightFormat = "area_light_format";
const char* const CAreaLightHelpers::sm_strAreaLightFileSet = "area_light_file_set";

eExportFileTypes CAreaLightHelpers::GetSuitableAreaLightImageFormat()
{
    std::string text;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFormat, text)) {
        qDebug("Host has not set area light format - defaulting to EXR.");
        return eEFT_OpenEXR;
    }
    const std::string lower = Lower(text);
    if (lower == "hdr")
        return eEFT_RadianceHDR;
    // Any other text only adds a log line here, as it shares the EXR return below with a valid
    // "exr".
    if (lower != "exr")
        qDebug("Host has invalid area light format set [%s] - defaulting to EXR.", text.c_str());
    return eEFT_OpenEXR;
}

eZARIMLightImageDataFormat CAreaLightHelpers::GetSuitableAreaLightImageDataFormat()
{
    std::string text;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFileSet, text)) {
        qDebug("CCommsNotifRawFile: Host has not defined area light file set - defaulting to "
               "premultiplied RGB");
        return ZARIM_LIDF_PREMULT_RGB;
    }
    // A name's position is the enum value returned, so "rgba" at index 1 gives the value 1. The
    // order must stay in step with eZARIMLightImageDataFormat, and the loop's bound of 7 with the
    // number of names.
    static const char* const names[] = {"rgbpremultiplied", "rgba", "rgbaaa",
                                        "rgbpremultipliedaaa", "rgb8bitaaatiff",
                                        "rgbapremultiplied", "rgbpremultiplied8bitaaatiff"};
    const std::string lower = Lower(text);
    for (uint32_t i = 0; i < 7; ++i)
        if (lower == names[i])
            return static_cast<eZARIMLightImageDataFormat>(i);
    qDebug("CAreaLightHelpers: Host defined area light file set invalid [%s] - defaulting to "
           "[LFS_PREMULT_RGB]",
           text.c_str());
    return ZARIM_LIDF_PREMULT_RGB;
}

bool CAreaLightHelpers::ExportRawDataToFile(IOutputFileConversion& converter, int width,
                                            int height, const CCacheColour* pixels,
                                            std::string& first, std::string& second)
{
    const bool hdr = GetSuitableAreaLightImageFormat() == eEFT_RadianceHDR;
    uint32_t layout = GetSuitableAreaLightImageDataFormat();
    const auto write = [&](const std::string& path, eRawFileFormatFlags set) {
        return hdr ? converter.ExportRawDataToHdr(width, height, pixels, path, set)
                   : converter.ExportRawDataToExr(width, height, pixels, path, set,
                                                  kCardTextureOptions);
    };
    // The TIFF holds the LFS_AAA half of a pair whichever format the colour file has.
    const auto tiff = [&](const std::string& path) {
        return converter.ExportRawDataToTiff(width, height, pixels, path, LFS_AAA,
                                             kCardTextureOptions);
    };
    // This must come before the switch: a replaced layout then takes the single-file case, which
    // also clears the second path. For example, "hdr" with "rgbpremultipliedaaa" writes one
    // premultiplied RGB file, while "rgbaaa" is not replaced and still writes two HDR files.
    if (hdr) {
        const char* fallback = nullptr;
        switch (layout) {
        case ZARIM_LIDF_RGBA: fallback = "RGBA"; break;
        case ZARIM_LIDF_PREMULT_RGB_AAA:
        case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF: fallback = "premultiplied RGB AAA pair"; break;
        case ZARIM_LIDF_PREMULT_RGBA: fallback = "premultiplied RGBA"; break;
        default: break;
        }
        if (fallback) {
            qDebug("CAreaLightHelpers: Cannot generate %s HDR format data! Falling back to "
                   "[ZARIM_LIDF_PREMULT_RGB]",
                   fallback);
            layout = ZARIM_LIDF_PREMULT_RGB;
        }
    }
    switch (layout) {
    case ZARIM_LIDF_PREMULT_RGB:
        second.clear();
        return write(first, LFS_PREMULT_RGB);
    case ZARIM_LIDF_RGBA:
        second.clear();
        return write(first, LFS_RGBA);
    case ZARIM_LIDF_PREMULT_RGBA:
        second.clear();
        return write(first, LFS_PREMULT_RGBA);
    // In each pair the && skips the second file when the first fails, and true means both were
    // written.
    case ZARIM_LIDF_RGB_AAA: return write(first, LFS_RGB) && write(second, LFS_AAA);
    case ZARIM_LIDF_PREMULT_RGB_AAA: return write(first, LFS_PREMULT_RGB) && write(second, LFS_AAA);
    case ZARIM_LIDF_RGB_8BIT_AAA_TIFF: return write(first, LFS_RGB) && tiff(second);
    case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF:
        return write(first, LFS_PREMULT_RGB) && tiff(second);
    }
    // Reached only by a layout with no case above; nothing is written and both paths keep their
    // text.
    return false;
}
