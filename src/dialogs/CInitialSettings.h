#pragma once

#include "dialogs/CProductionRenderDlg.h"

#include <cstddef>
#include <string>

// The starting values of the production render dialog, and the host's override text: pairs of
// key "," value separated by ";", nothing trimmed, keys matched exactly.
class CProductionRenderDlg::CInitialSettings
{
public:
    static const char* const sm_strPRSize;
    static const char* const sm_strPRFiletype;
    static const char* const sm_strPRAreaLightRes;
    static const char* const sm_strPREXRFormat;
    static const char* const sm_strPRMipmap;
    static const char* const sm_strPRColorProfile;
    static const char* const sm_strPRSuperSample;
    static const char* const sm_strPROutputThumbs;
    static const char* const sm_strPROutputThumbRes;
    static const char* const sm_strPRRenderViewThumb;
    static const char* const sm_strPRProjectFile;
    static const char* const sm_strPROutputThumbPath;
    static const char* const sm_strPRRenderViewPath;
    static const char* const sm_strPRProjectFilePath;
    static const char* const sm_strPROutputFilePath;
    static const char* const sm_strPRAllowReRender;

    CInitialSettings() = default;
    virtual ~CInitialSettings() = default;
    CInitialSettings(const CInitialSettings&) = default;
    CInitialSettings& operator=(const CInitialSettings&) = default;

    // Applies every recognised pair to the record and to the project's export settings, each
    // when given. Bad pairs, and numbers outside the dialog's ranges, are logged and change
    // nothing or give the key's default.
    static void InitialiseFromSettingsString(const std::string& text, CInitialSettings* record,
                                             RUZOrAvaruziVazoridu* project);
    // Whether the text names a master file too long for the project's field; its length then.
    static bool HasOverlongOutputFilename(const std::string& text, size_t& length);

    std::string m_strOutputFilename;
    // 0 to 4 a preset width, 5 the custom width.
    int m_nPresetSizeIndex = 0;
    bool m_bSuperSample = true;
    bool m_bRenderGuides = false;
    // eExportFileTypes.
    int m_eExportFileType = 0;
    int m_nCustomWidth = 0;
    bool m_bFlipLongitude = false;
    // Degrees.
    float m_fCustomRotation = 0.0f;
    // -2 the canvas, -1 custom, else a host preset's id.
    int m_nTargetHostId = -2;
    int m_nTargetRendererId = 0;
    // eFileFormatOptions.
    int m_eFileFormatOption = 1;
    bool m_bMipmap = false;
    bool m_bTiled = false;
    std::string m_strColourSpace;
    int m_nAreaLightResolution = 1000;
    bool m_bGenerateThumbnails = false;
    int m_nThumbnailResolution = 128;
    bool m_bGenerateRenderViewSnapshot = false;
    bool m_bGenerateProjectFile = false;
    std::string m_strRenderViewSubFolder;
    std::string m_strThumbnailSubFolder;
    std::string m_strProjectFileSubFolder;
};
