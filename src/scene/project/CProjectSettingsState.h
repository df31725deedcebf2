#pragma once

#include "core/eUpVector.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/project/CProjectCamera.h"
#include "scene/shading/eExportFileTypes.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The proxy image format a host chooses (0 to 3), of the host-link records.
enum eProxyFormat : uint32_t;

// The project's settings as values: what the project text carries besides the light nodes, and
// the held state that goes with them. A copy taken before a command puts them back by a move,
// which allocates nothing.
struct CProjectSettingsState
{
    static constexpr size_t sm_nFileLength = 260;
    static constexpr int sm_nCachedColourCount = 20;

    // Saved settings, by their keys in the project text.
    char m_szMagic[4];                           // "magic"
    uint32_t m_nVersion;                         // "version"
    uint32_t m_nBuild;                           // "build"
    bool m_bCanQuickRender;                      // "canquickrender"
    char m_szFile[sm_nFileLength];               // "file"
    uint32_t m_nSizeID;                          // "sizeID"
    bool m_bQuickRender;                         // "quickrender"
    bool m_bRenderGuides;                        // "renderguides"
    bool m_bRenderSelectionMarks;                // "RenderSelectionMarks"
    bool m_bFlipLongitude = false;               // "fliplongitude"
    uint32_t m_nTypeID;                          // "typeID"
    uint32_t m_nCustomWidth;                     // "customwidth"
    int m_nTargetHostId = -2;                    // "targethostid": -1 custom, -2 canvas
    int m_nTargetRendererId = 0;                 // "targetrendererid"
    float m_fCustomRotation = 0.0f;              // "customrotation", degrees
    bool m_bFastPreview;                         // "fastpreview"
    uint32_t m_nExportFileFormatOptions = 1;     // "exportfileformatoptions"
    bool m_bExportTiledFile = true;              // "exporttiledfile"
    bool m_bExportMipmappedFile = true;          // "exportmipmappedfile"
    std::string m_strExportColourSpace;          // "exportcolourspace"
    uint32_t m_nCardExportResolution;            // "cardexportresolution"
    bool m_bPrGenerateThumbnails;                // "prgeneratethumbnails"
    uint32_t m_nPrThumbnailSize;                 // "prthumbnailsize"
    bool m_bPrGenerateRenderViewSnapshot;        // "prgeneraterenderviewsnapshot"
    bool m_bPrGenerateProjectFile;               // "prgenerateprojectfile"
    std::string m_strPrSubfolderRenderView;      // "prsubfolderrenderview"
    std::string m_strPrSubfolderThumbnail;       // "prsubfolderthumbnail"
    std::string m_strPrSubfolderProjectFile;     // "prsubfolderprojectfile"
    std::string m_strGlowvexModel;               // "glowvexmodel"
    eUpVector m_eGlowvexUpVector;                // "glowvexupvector"
    uint32_t m_nGlowvexBackgroundMode;           // "glowvexbackgroundmode"
    std::string m_strGlowvexBackplate;           // "glowvexbackplate"
    std::string m_strGlowvexBackplateColourSpace; // "glowvexbackplatecolourspace"
    uint64_t m_nGlowvexSolidBgColour;            // "glowvexsolidbgcolour"
    float m_fGlowvexReflectivity;                // "glowvexreflectivity"
    float m_fGlowvexLuminosity;                  // "glowvexluminosity"
    float m_fGlowvexFloorVisibility;             // "glowvexfloorvisibility"
    bool m_bGlowvexShowFloorPlane;               // "glowvexshowfloorplane"
    int m_nGlowvexMappingId;                     // "glowvexmappingid"
    int m_nGlowvexCameraId;                      // "glowvexcameraid"
    eLightPaintMode m_eGlowvexLightPaintMode;    // "glowvexlightpaintmode"
    uint32_t m_nGlowvexLightCamMode;             // "glowvexlightcammode"
    int m_nGlowvexTraceDepth;                    // "glowvextracedepth"
    int m_nGlowvexFresnelStyle;                  // "glowvexfresnelstyle"
    float m_fGlowvexFresnelIor;                  // "glowvexfresnelior"
    float m_fGlowvexRoughness;                   // "glowvexroughness"
    float m_fGlowvexFresnel0Degrees;             // "glowvexfresnel0degrees"
    float m_fGlowvexFresnel90Degrees;            // "glowvexfresnel90degrees"
    float m_fGlowvexFresnelBrdf;                 // "glowvexfresnelbrdf"
    uint32_t m_nGlowvexMaxPasses;                // "glowvexmaxpasses"
    uint32_t m_nGlowvexViewOpMode;               // "glowvexviewopmode"
    uint32_t m_nRenderViewVisualStyle;           // "renderviewvisualstyle"
    int m_nRenderViewWidth;                      // "renderviewwidth"
    int m_nRenderViewHeight;                     // "renderviewheight"
    float m_fRenderViewAlembicTime;              // "renderviewalembictime"
    float m_fRenderViewAnimationFps;             // "renderviewanimationfps"
    float m_fDefaultDAScaler;                    // "defaultdascaler"
    CProjectCamera m_Camera;                     // "mat00" ... "aspect"
    Imath::V3f m_aCachedColours[sm_nCachedColourCount]; // "cachedcolours": h, s, v

    int m_nBackplateDataId = -1;
    eExportFileTypes m_eProxyImageFormat = eEFT_RadianceHDR;
    eProxyFormat m_eProxyFormat = static_cast<eProxyFormat>(1);
    bool m_bAreaLightsSupported = true;
    float m_fLightCamU = -1.0f;
    float m_fLightCamV = -1.0f;
    // The "nodecount" of the last file read: how many node records the loader reads.
    unsigned m_nFileNodeCount = 0;
    // Node records of the last file read that were skipped.
    unsigned m_nDroppedNodeCount = 0;
    // Render view: the colour-converted backplate the renderer loads, a camera to switch to
    // once the next model has loaded, and the temporary scene file being loaded.
    std::string m_strGlowvexBackplateConverted;
    std::string m_strGlowvexPendingCameraName;
    std::string m_strGlowvexTempSceneFile;
};
