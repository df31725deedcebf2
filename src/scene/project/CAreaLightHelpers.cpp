/*
 * Turns two live settings into a file type and a layout, then writes a card's pixels as one or two
 * files through the converter. GetSuitableCardFormat gathers the settings into a CCardFormat. One
 * ExportRawDataToFile overload takes such a format and goes straight to WriteCard; the other
 * builds the format itself, asks the callbacks for file names and hands out results only after the
 * writing succeeded. LayoutForType swaps layouts that the file type cannot hold, and WriteFile
 * picks the HDR or EXR writer, while the 8 bit alpha layouts send their second file to the TIFF
 * writer.
 */
#include "scene/project/CAreaLightHelpers.h"

#include "core/CLiveSettings.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"

#include <QtGlobal>

#include <cctype>
#include <string>

// Expected values are "hdr" and "exr", in upper or lower case.
const char* const CAreaLightHelpers::sm_strAreaLightFormat = "area_light_format";
// Expected values are the texts of g_aszFileSets, in upper or lower case when the layout is
// chosen.
const char* const CAreaLightHelpers::sm_strAreaLightFileSet = "area_light_file_set";

namespace {

// The EXR and TIFF writers' options for area-light files, before the controller's own.
constexpr unsigned int g_nWriterOptions = 4;

// The setting texts of the layouts, by layout value.
const char* const g_aszFileSets[] = {"rgbpremultiplied",        "rgba",
                                     "rgbaaa",                  "rgbpremultipliedaaa",
                                     "rgb8bitaaatiff",          "rgbapremultiplied",
                                     "rgbpremultiplied8bitaaatiff"};

std::string LowerCase(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void DebugLine(const std::string& line)
{
    // The line is passed as an argument and not as the format, so a percent sign in a host's
    // setting is printed as it stands.
    qDebug("%s", line.c_str());
}

// One file of the card in the given type.
bool WriteFile(IOutputFileConversion& converter, const CAreaLightHelpers::CCardFormat& format,
               int width, int height, const CCacheColour* pixels, const std::string& path,
               eRawFileFormatFlags layout)
{
    // The HDR writer takes no texture options; every other type goes to the EXR writer.
    if (format.m_eType == eEFT_RadianceHDR)
        return converter.ExportRawDataToHdr(width, height, pixels, path, layout);
    return converter.ExportRawDataToExr(width, height, pixels, path, layout,
                                        format.m_nTextureOptions);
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
    // Premultiplied RGB passes unchanged, and so do the pairs with plain RGB colour, since their
    // alpha goes to a file of its own.
    default:
        return layout;
    }
}

// The card in the given format, its layout one the type can hold.
bool WriteCard(IOutputFileConversion& converter, const CAreaLightHelpers::CCardFormat& format,
               int width, int height, const CCacheColour* pixels, std::string& file1,
               std::string& file2)
{
    // A card without pixels has nothing to write.
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    const auto write = [&](const std::string& path, eRawFileFormatFlags layout) {
        return WriteFile(converter, format, width, height, pixels, path, layout);
    };
    // The alpha file of the 8 bit layouts is a TIFF whatever the card's type is, and it uses the
    // fixed writer options instead of the format's texture options.
    const auto tiff = [&](const std::string& path) {
        return converter.ExportRawDataToTiff(width, height, pixels, path, LFS_AAA,
                                             g_nWriterOptions);
    };
    switch (LayoutForType(format.m_eType, format.m_eLayout)) {
    case ZARIM_LIDF_PREMULT_RGB:
        // An empty second name tells the caller that the layout has one file. It is cleared before
        // the write, so it is empty after a failure too.
        file2.clear();
        return write(file1, LFS_PREMULT_RGB);
    case ZARIM_LIDF_RGBA:
        file2.clear();
        return write(file1, LFS_RGBA);
    case ZARIM_LIDF_RGB_AAA:
        // When the alpha file fails, the result is false although the colour file was already
        // written; nothing here removes it.
        return write(file1, LFS_RGB) && write(file2, LFS_AAA);
    case ZARIM_LIDF_PREMULT_RGB_AAA:
        return write(file1, LFS_PREMULT_RGB) && write(file2, LFS_AAA);
    case ZARIM_LIDF_RGB_8BIT_AAA_TIFF:
        return write(file1, LFS_RGB) && tiff(file2);
    case ZARIM_LIDF_PREMULT_RGBA:
        file2.clear();
        return write(file1, LFS_PREMULT_RGBA);
    case ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF:
        return write(file1, LFS_PREMULT_RGB) && tiff(file2);
    }
    // Reached only by a layout value that matches no case: nothing is written and both names stay
    // as they were.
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
    // The lower-case copy is only for comparing; the debug line below shows the host's text
    // unchanged.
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
    // The position in the table is the layout's value, so the table must stay in the order of the
    // enumeration: "rgb8bitaaatiff" at position 4 gives layout value 4. A new layout needs its
    // text at the matching place.
    for (uint32_t layout = 0; layout < sizeof(g_aszFileSets) / sizeof(g_aszFileSets[0]); ++layout) {
        if (lower == g_aszFileSets[layout])
            return static_cast<eZARIMLightImageDataFormat>(layout);
    }
    DebugLine("CAreaLightHelpers: Host defined area light file set invalid [" + text +
              "] - defaulting to [LFS_PREMULT_RGB]");
    return ZARIM_LIDF_PREMULT_RGB;
}

CAreaLightHelpers::CCardFormat
CAreaLightHelpers::GetSuitableCardFormat(IOutputFileConversion& converter)
{
    CCardFormat format;
    format.m_eType = GetSuitableAreaLightImageFormat();
    format.m_eLayout = GetSuitableAreaLightImageDataFormat();
    // The EXR options come from the converter, which is given the default writer options to start
    // from. Keeping its answer in the format spares the writing code from asking again.
    format.m_nTextureOptions = converter.ExrTextureOptions(g_nWriterOptions);
    return format;
}

bool CAreaLightHelpers::ExportRawDataToFile(IOutputFileConversion& converter,
                                            const CCardFormat& format, int width, int height,
                                            const CCacheColour* pixels, std::string& file1,
                                            std::string& file2)
{
    return WriteCard(converter, format, width, height, pixels, file1, file2);
}

bool CAreaLightHelpers::ExportRawDataToFile(IApiOutboundCommsCallbacks& callbacks,
                                            IOutputFileConversion& converter, int width,
                                            int height, const CCacheColour* pixels,
                                            std::string* file1, std::string* file2,
                                            eZARIMLightImageDataFormat* layout)
{
    CCardFormat format = GetSuitableCardFormat(converter);
    // Resolved before writing so that the layout reported to the caller matches the files.
    // WriteCard resolves it once more without effect, as the fallback, premultiplied RGB, maps to
    // itself.
    const eZARIMLightImageDataFormat written = LayoutForType(format.m_eType, format.m_eLayout);
    format.m_eLayout = written;
    std::string first;
    std::string second;
    callbacks.GetNewRawFilenames(first, second, format.m_eType, true);

    // Only the exact lower-case texts rename the alpha file.
    std::string text;
    // The table is indexed by layout here, which relies on the same order as the search by text.
    // For an HDR card the premultiplied pair has already fallen back to one file, so WriteCard
    // empties the renamed second name again.
    if (CLiveSettings::sm_cSettings.GetSettingValue(sm_strAreaLightFileSet, text) &&
        (text == g_aszFileSets[ZARIM_LIDF_RGB_8BIT_AAA_TIFF] ||
         text == g_aszFileSets[ZARIM_LIDF_PREMULT_RGB_8BIT_AAA_TIFF])) {
        const size_t dot = second.rfind('.');
        if (dot == std::string::npos) {
            DebugLine("*** ExportRawDataToFile: Invalid filename for exporting to rgb8bitaaatiff, "
                      "cannot find file extension ***");
            second += ".exr";
        } else {
            // Replaces the dot and up to three characters after it: "card.exr" becomes "card.tif".
            // A shorter extension works too, because replace stops at the end of the string.
            second.replace(dot, 4, ".tif");
        }
    }

    // The names are still in local strings, so after a failure the caller's strings and layout are
    // unchanged.
    if (!WriteCard(converter, format, width, height, pixels, first, second))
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
    // Switching on the int lets the plain value -1 have a case beside the enumerators.
    switch (static_cast<int>(type)) {
    case eEFT_OpenEXR:
        return eEFT_OpenEXR;
    case eEFT_RadianceHDR:
    case eEFT_Live:
    case -1:
        return eEFT_RadianceHDR;
    // An unlisted value still gives HDR, but the debug line shows its number.
    default:
        DebugLine("CAreaLightHelpers: Unknown internal file format [" +
                  std::to_string(static_cast<int>(type)) + "] - defaulting to HDR");
        return eEFT_RadianceHDR;
    }
}
