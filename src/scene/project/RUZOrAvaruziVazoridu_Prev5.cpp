// Projects of versions 8 to 20: the background kept as settings, the old kinds of light node
// converted into super lights made from the built-in presets, and the repairs after loading.

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "core/CCacheColour.h"
#include "core/CClsid.h"
#include "core/TaggedText.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/project/IGuiLoadProject.h"
#include "scene/shading/PackedColour.h"
#include "scene/shading/RecordReading.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <memory>

namespace {

constexpr float g_fTwoPi = 6.2831855f;
// Counts the terminating null as well.
constexpr size_t g_nOldNameLength = 32;

const char* const g_szPatchGradient = ":/res/presets/PatchGradient.xml";
const char* const g_szPatchImage = ":/res/presets/PatchImage.xml";

const char* PresetOfOldType(int type)
{
    switch (type) {
    case eLNT_Ellipse:
        return ":/res/presets/RoundLight.xml";
    case eLNT_Rectangle:
        return ":/res/presets/RectLight.xml";
    case eLNT_Hexagon:
        return ":/res/presets/HexLight.xml";
    case eLNT_Photo:
        return ":/res/presets/PictureLight.xml";
    case eLNT_SunShade:
        return ":/res/presets/SunShade.xml";
    default:
        // Null doubles as the validity test: ImportPrev5NewNodeFromStream rejects a node type that
        // has no preset before it reads further.
        return nullptr;
    }
}

eBlendModeTypes MasterBlendOfOldBlend(uint32_t blend)
{
    switch (blend) {
    case 1:
        return eBMT_Over;
    case 2:
        return eBMT_Amplify;
    case 3:
        return eBMT_Saturation;
    case 4:
        return eBMT_Colour;
    default:
        // Covers 0 as well as values the list doesn't know.
        return eBMT_Add;
    }
}

// A bool that may be missing (default kept) but not malformed.
bool ReadOptionalBool(const char** cursor, const char* name, bool& value)
{
    const char* before = *cursor;
    // A missing tag is recognised by the cursor not having moved; a failure after it has moved
    // counts as malformed.
    return ReadDataString(cursor, name, value) || *cursor == before;
}

// Copies at most the 31 characters a name field holds.
void CopyName(wchar_t* field, const wchar_t* name)
{
    std::wcsncpy(field, name, g_nOldNameLength - 1);
    // std::wcsncpy writes no terminator when the name fills the space it is given.
    field[g_nOldNameLength - 1] = 0;
}

} // namespace

bool RUZOrAvaruziVazoridu::LoadPrev5Background(const char** cursor, IGuiLoadProject& load)
{
    const uint32_t v = m_nVersion;
    uint32_t type = 0;
    // The tags are read in the order the file holds them, so the reads below can't be rearranged.
    // Type 0 is a gradient, 1 an image, and 2 leaves the project without a background node.
    if (!ReadDataString(cursor, "type", type))
        return false;
    if (type > 2) {
        qDebug("Unknown v4 background type encountered for import!");
        return false;
    }

    std::unique_ptr<CLNSuperLight> background;
    if (type == 0) {
        background = CreateHoldingSuperLight(g_szPatchGradient);
        if (!background)
            return false;
        // The reader adds pegs to those a gradient holds: the old ones replace the preset's.
        CGradientLightData& gradient = background->m_MasterGradientData;
        gradient.m_ColourGradient = CGradient();
        gradient.m_ColourGradient.LoadProjectFromStream(cursor, static_cast<int>(v));
        gradient.m_LuminosityGradient = CGradient();
        gradient.m_LuminosityGradient.LoadProjectFromStream(cursor, static_cast<int>(v));
        uint32_t wattage = 0;
        if (!ReadDataString(cursor, "peakwattage", wattage))
            return false;
        // The old value is a percentage: 250 becomes a multiplier of 2.5.
        background->m_RenderableNodeData.m_fValueMultiplier = static_cast<float>(wattage) / 100.0f;
    } else if (type == 1) {
        background = CreateHoldingSuperLight(g_szPatchImage);
        if (!background)
            return false;
        std::string fileName;
        int rotation = 0;
        int minutes = 0;
        // Stays true when the file has no "flipbackplate" tag.
        bool flip = true;
        float wattage = 0.0f;
        float brightness = 0.0f;
        if (!ReadDataString(cursor, "backplatefilename", fileName) ||
            !ReadDataString(cursor, "backplaterotation", rotation))
            return false;
        ReadDataString(cursor, "backplaterotationminutes", minutes);
        // The wattage is read here to bring the cursor past it; an image background takes its
        // multiplier from the brightness instead.
        if (!ReadOptionalBool(cursor, "flipbackplate", flip) ||
            !ReadFiniteFloat(cursor, "peakwattage", wattage) ||
            !ReadFiniteFloat(cursor, "backplatebrightness", brightness))
            return false;

        // Degrees and minutes become a fraction of a turn, 21600 being 360 times 60, plus half a
        // turn. For 90 degrees and 30 minutes this is 5430 / 21600 + 0.5, about 0.7514 turns or
        // 4.721 radians.
        const double turns = (static_cast<double>(rotation) * 60.0 + minutes) / 21600.0 + 0.5;
        background->UpdatePosition(static_cast<float>(turns) * g_fTwoPi,
                                   background->GetLatitude());
        CImageLightData& image = background->m_MasterImageData;
        std::string error;
        // A refused texture fails the whole load, after the reason has been reported; the
        // unfinished light is freed on return.
        if (!image.SetTextureFilename(fileName, error)) {
            load.InternalProjectLoadError(
                ("Malformed project file. Background image refused: " + error).c_str());
            return false;
        }
        CopyName(image.m_szPhotoBaseName, L"Background");
        image.m_bDarkLight = false;
        image.m_bFlipLight = flip;
        image.m_bRenderHalfNode = false;
        image.m_fSaturation = 1.0f;
        background->m_RenderableNodeData.m_fValueMultiplier = brightness / 100.0f;
    }

    // Null only for type 2, which goes straight on to the soloing flag.
    if (background) {
        uint32_t renderBackground = 0;
        // The solo flag carries "is rendered" for these versions until FixupProjectUpgradeIssues
        // moves it to the light-on state. Without the tag the preset's own flag stays.
        if (ReadDataString(cursor, "renderbackgroundnode", renderBackground))
            background->SetToSolo(renderBackground != 0);
        if (type == 1) {
            uint32_t colourise = 1;
            ReadDataString(cursor, "backplatecolourise", colourise);
            uint32_t gel = 0xFFFFFFFFu;
            // The channels are swapped only for a colour that came from the file; the white
            // default is the same either way.
            if (ReadDataString(cursor, "backplategelcolour", gel) && HoldsSwappedRedBlue(v))
                gel = SwapRedBlue(gel);
            CImageLightData& image = background->m_MasterImageData;
            // A file without the colourise tag gets the tint mode, with white unless a gel colour
            // is given.
            image.m_nColourMode = colourise != 0 ? CImageLightData::ICM_TINT
                                                 : CImageLightData::ICM_IMAGE;
            image.m_nTintColour = gel;
        }
        std::string name;
        background->m_nNodeId = GetNewNodeName(name);
        // The reference is taken before the move, because the unique_ptr must not be dereferenced
        // afterwards. The callback is told of the node only once it has its id and has been added.
        CLNSuperLight& node = *background;
        AddNode(std::move(background));
        load.InternalProjectNodeLoaded(node);
    }

    uint32_t soloing = 0;
    // A missing tag counts as not soloing.
    m_bLoadedSoloingLights = ReadDataString(cursor, "soloinglights", soloing) && soloing != 0;
    return true;
}

// Returns 0 with a node the caller then owns, or -1. Once the arguments have passed the null
// check, *node is null on every failure. All the old fields are read and checked before the preset
// light is made, so malformed data costs no preset load.
int RUZOrAvaruziVazoridu::ImportPrev5NewNodeFromStream(const char** cursor, IGuiLoadProject&,
                                                       IGlobalDataController& data,
                                                       CLightNodeBase** node)
{
    if (node == nullptr || cursor == nullptr || *cursor == nullptr)
        return -1;
    *node = nullptr;
    const uint32_t v = m_nVersion;
    const int gradientVersion = static_cast<int>(v);

    int type = 0;
    float longitude = 0.0f, latitude = 0.0f, scaleX = 0.0f, scaleY = 0.0f, rotation = 0.0f;
    uint32_t typeAgain = 0;
    uint32_t gel = 0;
    CCacheColour colour{};
    uint32_t falloffStyle = 0;
    float plateau = 0.0f, peak = 0.0f, minimum = 0.0f;
    bool halfNode = false;
    // The chain relies on short-circuit evaluation: reads follow file order and stop at the first
    // failure. The node type occurs twice; the second one and "colour" are read only to move the
    // cursor on. Tag names, "longitide" included, have to stay spelt as the files have them.
    if (!ReadDataString(cursor, "nodetype", type) || PresetOfOldType(type) == nullptr ||
        !ReadFiniteFloat(cursor, "longitide", longitude) || !ReadFiniteFloat(cursor, "latitude", latitude) ||
        !ReadFiniteFloat(cursor, "scalex", scaleX) || !ReadFiniteFloat(cursor, "scaley", scaleY) ||
        !ReadFiniteFloat(cursor, "rotation", rotation) ||
        !ReadDataString(cursor, "nodetype", typeAgain) ||
        !ReadDataString(cursor, "gelcolour", gel) || !ReadDataString(cursor, "colour", colour) ||
        !ReadDataString(cursor, "falloffstyle", falloffStyle) ||
        !ReadFiniteFloat(cursor, "falloffplateausize", plateau) ||
        !ReadFiniteFloat(cursor, "peakluminosity", peak) ||
        !ReadFiniteFloat(cursor, "minimumluminosity", minimum) ||
        !ReadDataString(cursor, "renderhalfnode", halfNode))
        return -1;
    if (HoldsSwappedRedBlue(v))
        gel = SwapRedBlue(gel);

    uint32_t blend = 0;
    // Files without a blend mode may hold "compositesolid" instead: "true" becomes 1, which maps
    // to eBMT_Over, and anything else 0, which maps to eBMT_Add.
    if (!ReadDataString(cursor, "blendmode", blend)) {
        std::string composite;
        blend = ReadDataString(cursor, "compositesolid", composite) && composite == "true" ? 1 : 0;
    }
    bool darkLight = false, outsideFalloff = false;
    float alphaBlend = 0.0f, bulbExtent = 0.0f, bulbOffset = 0.0f;
    if (!ReadDataString(cursor, "darklight", darkLight) ||
        !ReadDataString(cursor, "outsidefalloff", outsideFalloff) ||
        !ReadFiniteFloat(cursor, "alphablend", alphaBlend) ||
        !ReadFiniteFloat(cursor, "bulbextent", bulbExtent) ||
        !ReadFiniteFloat(cursor, "bulboffset", bulbOffset))
        return -1;
    wchar_t name[g_nOldNameLength] = {};
    if (!ReadDataString(cursor, "nodename", name, g_nOldNameLength))
        CopyName(name, L"Unamed Light");

    // The first gradient becomes the falloff and the second the colour. One that can't be read is
    // replaced by a default instead of failing the node.
    CGradient first;
    CGradient second;
    if (!first.LoadProjectFromStream(cursor, gradientVersion))
        first = CGradient(0xFFFFFF, 0);
    if (!second.LoadProjectFromStream(cursor, gradientVersion))
        second = CGradient(0xFFFFFF, 0);

    // The results of these reads are ignored on purpose of the defaults: a missing tag leaves
    // colour mode 2, rendering enabled and the log transform off.
    uint32_t colourMode = 2;
    ReadDataString(cursor, "colourmode", colourMode);
    uint32_t renderEnabled = 1;
    ReadDataString(cursor, "renderenablednode", renderEnabled);
    uint32_t logTransform = 0;
    ReadDataString(cursor, "applylogtransform", logTransform);
    CClsid clsid{};
    bool tint = false;
    // Only photo nodes carry these two tags, and for them both are required.
    if (type == eLNT_Photo) {
        if (!ReadDataString(cursor, "clsid", clsid) || !ReadDataString(cursor, "tint", tint))
            return -1;
        // The image shader has no other colour modes.
        if (tint && colourMode > CImageLightData::ICM_IMAGE)
            return -1;
    }

    // Style 3 keeps the gradient from the file. Other styles replace it with one built from the
    // minimum luminosity, a percentage: 50 gives 127.5, cut to 127, and so the grey 0x7F7F7F.
    if (falloffStyle != 3) {
        const double grey = static_cast<double>(minimum) / 100.0 * 255.0;
        // Converting a double outside the int64_t range is undefined, so such values are refused
        // first. Writing the test as a negated "less than" makes it catch NaN too.
        if (!(std::fabs(grey) < 9.0e18))
            return -1;
        // Only the low byte is kept: a minimum of 200 gives 510, which ends up as 254.
        const uint32_t g = static_cast<uint32_t>(static_cast<int64_t>(grey) & 0xFF);
        first = CGradient(0xFFFFFF, (g << 16) | (g << 8) | g);
        // Style 2 and those above 3 keep the interpolation the gradient was constructed with.
        if (falloffStyle == 0)
            first.SetInterpolationMethod(CGradient::IM_STEP);
        else if (falloffStyle == 1)
            first.SetInterpolationMethod(CGradient::IM_LINEAR);
    }

    std::unique_ptr<CLNSuperLight> light = CreateHoldingSuperLight(PresetOfOldType(type));
    if (!light)
        return -1;
    light->UpdatePosition(longitude, latitude);
    light->UpdateDimensions(scaleX, scaleY);
    // The three axis rotations are zeroed first, then the file's single rotation is applied
    // through the overload that takes no axis.
    light->UpdateRotation(0.0f, eRot_X);
    light->UpdateRotation(0.0f, eRot_Y);
    light->UpdateRotation(0.0f, eRot_Z);
    light->UpdateRotation(rotation);
    light->UpdateCenterOffset(Imath::V2f(0.0f, 0.0f));
    // As with the background, the solo flag holds the render state until the repair after loading.
    light->SetToSolo(renderEnabled != 0);

    CSynthLightData& bulb = light->m_MasterSynthData;
    bulb.m_nGelColour = gel;
    bulb.m_fFalloffPlateauSize = plateau;
    bulb.m_bRenderHalfNode = halfNode;
    bulb.m_bDarkLight = darkLight;
    bulb.m_bOutsideFalloff = outsideFalloff;
    bulb.m_fBulbExtent = bulbExtent;
    // The offset changes sign on the way in: 5 in the file becomes -5 here.
    bulb.m_fBulbOffset = -bulbOffset;
    bulb.m_FalloffGradient = first;
    bulb.m_ColourGradient = second;
    bulb.m_nColourMode = colourMode;
    bulb.m_bApplyLogTransform = logTransform != 0;
    light->m_RenderableNodeData.m_fValueMultiplier = peak;
    // The alpha is a percentage, so 50 becomes 0.5, while the peak above is used unscaled.
    light->m_RenderableNodeData.m_fAlphaMultiplier = alphaBlend / 100.0f;
    light->UpdateName(name);
    // A sun shade ignores the blend mode read from the file.
    light->m_eMasterBlend = type == eLNT_SunShade ? eBMT_LowPass : MasterBlendOfOldBlend(blend);

    if (type == eLNT_Photo) {
        CImageLightData& image = light->m_MasterImageData;
        // With tint set, the check after reading has already limited the colour mode to at most
        // ICM_IMAGE.
        image.m_nColourMode = tint ? colourMode : CImageLightData::ICM_IMAGE;
        CopyName(image.m_szPhotoBaseName, name);
        image.m_bDarkLight = darkLight;
        image.m_bFlipLight = false;
        image.m_bRenderHalfNode = halfNode;
        image.m_fSaturation = 1.0f;
        image.m_nTintColour = gel;
        CGradientLightData& gradient = image.m_GradientData;
        gradient.m_LuminosityGradient = first;
        gradient.m_ColourGradient = second;
        gradient.m_vCenterPoint = Imath::V2f(0.5f, 0.5f);
        // A unit vector along the gradient's rotation, which comes from the preset: a rotation of
        // 0 gives (0, 1).
        gradient.m_vGrad = Imath::V2f(std::sin(gradient.m_fRotation), std::cos(gradient.m_fRotation));
        gradient.m_fGradLength = 2.0f;
        gradient.m_eGradientType = GT_RADIAL;
        std::string folder;
        data.QueryPresetsDirectory(folder);
        std::string error;
        // The texture is named after the class id. No separator is added here, so the folder
        // string has to bring its own.
        if (!image.SetTextureFilename(folder + clsid.ToString() + ".tx", error))
            return -1;
    }
    *node = light.release();
    return 0;
}

void RUZOrAvaruziVazoridu::FixupProjectUpgradeIssues(IGuiLoadProject& load, bool soloing)
{
    if (m_nVersion > 20)
        return;
    // Without soloing, the solo flags set while loading mean "is rendered". They move to the
    // light-on state and are then cleared, and the flag must be read before it is cleared. With
    // soloing they are left as loaded.
    if (!soloing) {
        // Held for the loop only; the upgrade below takes the same mutex for itself.
        std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
        for (CLightNodeBase* node : m_vecLightNodes) {
            node->SetToLightOn(node->IsSolo());
            node->SetToSolo(false);
        }
    }
    // Both ids have to match for the lights to be mirrored.
    if (m_nTargetHostId == 112 && m_nTargetRendererId == 12001)
        UpgradeBunkspeedProject();
    // Comes last so that the refresh sees the final flags and positions.
    load.InternalProjectRefreshNodeStates();
}

void RUZOrAvaruziVazoridu::UpgradeBunkspeedProject()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    for (CLightNodeBase* node : m_vecLightNodes) {
        auto* light = static_cast<CLNSuperLight*>(node);
        CImageLightData& image = light->m_MasterImageData;
        // Lights without a texture have no image to mirror and only change position.
        if (!image.m_TextureName.empty())
            image.m_bFlipLight = !image.m_bFlipLight;
        // Mirrors the longitude: 1.0 becomes about 5.283, and 0 becomes a full turn. Both changes
        // undo themselves when repeated, so this may run only once for a loaded project.
        light->UpdatePosition(g_fTwoPi - light->GetLongitude(), light->GetLatitude());
    }
}
