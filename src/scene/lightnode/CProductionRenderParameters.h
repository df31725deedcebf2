#pragma once

#include <string>

class ILightNodeProjectSettings;
class IProgressCallback;

// The settings of one production render: filled by the production flow, read by the
// production bands of a light, the post-render step and the writers.
class CProductionRenderParameters
{
public:
    virtual ~CProductionRenderParameters() = default;

    static constexpr int sm_nPathLength = 260; // every path field, with its terminating zero

    unsigned m_nRenderableNodeCount = 0;
    bool m_bLongitudeFlip = false;      // the map runs right to left in longitude
    float m_fRotation = 0.0f;           // degrees: horizontal offset of the map
    char m_szOutputPath[sm_nPathLength] = {};      // ".tx" or ".tex" already appended
    char m_szFirstCardPath[sm_nPathLength] = {};   // written by the card conversion
    char m_szSecondCardPath[sm_nPathLength] = {};
    unsigned m_nFinalImageFormat = 1;   // 1 16-bit half, 2 32-bit float
    unsigned m_nOutputFileType = 0;     // eExportFileTypes
    bool m_bMipmap = false;
    bool m_bTiled = false;              // 64 x 64 tiles
    ILightNodeProjectSettings* m_pProjectSettings = nullptr;
    IProgressCallback* m_pProgressCallback = nullptr; // not owned; may be null
    std::string m_strColourSpace;
    bool m_bSuperSampling = true;       // 3 x 3 samples per pixel
    unsigned m_nMapWidth = 0;           // the height is half of it
    bool m_bThumbnails = false;
    unsigned m_nThumbnailSize = 128;    // thumbnail width
    std::string m_strThumbnailFolder;
    unsigned m_nTextureOptions = 0;     // bits: 1 PRMan texture, 2 lat-long, 4 plain texture
};
