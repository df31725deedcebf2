// The project text: the settings part with the reading rules of every version from 8 on.

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "core/TaggedText.h"
#include "core/eFresnelStyle.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/project/IGuiLoadProject.h"
#include "scene/project/eRenderViewStyle.h"
#include "scene/shading/PackedColour.h"

#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace {

// Index i stands for row i / 4 and column i % 4, so entry 6, "mat12", is m_mMatrix[1][2]. Saving
// and loading both walk this table, so its order must match that formula.
const char* const g_szMatrixKeys[16] = {"mat00", "mat01", "mat02", "mat03", "mat10", "mat11",
                                        "mat12", "mat13", "mat20", "mat21", "mat22", "mat23",
                                        "mat30", "mat31", "mat32", "mat33"};

const char* const g_szMissingNodeData = "Malformed project file. Light node data missing.";
const char* const g_szNodeNotLoaded = "Failed to load light node";
const char* const g_szInvalidLightId = "Invalid LightID. Light node data missing.";

// The same bits as -1 in a signed int. AcceptLoadedNodeId refuses this value as well, because its
// top bit is set.
constexpr uint32_t g_nNoNodeId = 0xFFFFFFFFu;

// Where the node record whose "nodetype" value starts at typeStart ends: just after its closing
// tag found from the record's structure; when the text from the cursor is not a record of that
// structure, after the next closing tag of "node", or after the "nodetype" element when there is
// none.
const char* RecordEnd(const char* cursor, const char* typeStart)
{
    // The opening tag must lie before the "nodetype" value. One found behind it belongs to a later
    // record, and measuring from there would skip a record that has not been read yet.
    const char* open = std::strstr(cursor, "<node>");
    if (open != nullptr && open < typeStart) {
        // An end at or before typeStart would mean that the record found closes before this
        // "nodetype", so it is not the record being read and the plain tag search takes over.
        const char* end = CLNSuperLight::FindNodeRecordEnd(open);
        if (end != nullptr && end > typeStart)
            return end;
    }
    const char* end = typeStart;
    if (ReadToEndNode(&end, "node"))
        return end;
    // Start again from the value, so that the second search does not depend on where the failed
    // one left the pointer.
    end = typeStart;
    ReadToEndNode(&end, "nodetype");
    return end;
}

// Tells of the image files of a loaded node that it cannot show, once per file and per
// refusal: missing files (the light keeps their names) and files its records refused when
// they were read (the light is kept without them). The files are not opened again here.
void ReportPictures(const CLightNodeBase& node, IGuiLoadProject& load, std::set<std::string>& told)
{
    // The path goes into the set before the file is tested, so a file that several lights share is
    // tested and reported once for as long as the caller keeps the same set.
    for (const CProjectAsset& asset : node.GetAssetList()) {
        const std::string& path = asset.m_strPath;
        if (path.empty() || !told.insert(path).second)
            continue;
        // F_OK asks only whether the path exists. A file that is present but cannot be read gives
        // no message here.
        if (::access(path.c_str(), F_OK) != 0)
            load.InternalProjectLoadError(("Image file not found: " + path).c_str());
    }
    // The list of refused pictures is asked of super lights; for another kind of node the missing
    // files above are all there is to report.
    const auto* light = dynamic_cast<const CLNSuperLight*>(&node);
    if (light == nullptr)
        return;
    // The whole message is the key in the set, so a path already told as missing does not silence
    // a refusal that concerns the same file.
    for (const std::string& refused : light->GetRefusedPictures()) {
        const std::string message = "Image file not loaded for " + refused;
        if (told.insert(message).second)
            load.InternalProjectLoadError(message.c_str());
    }
}

// Largest size in pixels accepted for the render view, the area-light cards and the thumbnails.
constexpr uint32_t g_nLargestSize = 32768;
// Widest custom production render the production settings offer.
constexpr uint32_t g_nWidestCustomRender = 1000000;
// The render view's choices: background modes, Fresnel styles, mouse modes and styles (from 1).
constexpr uint32_t g_nLastBackgroundMode = 2;
constexpr int g_nLastFresnelStyle = FS_IOR;
constexpr uint32_t g_nLastViewOperationMode = 7;
constexpr uint32_t g_nLastVisualStyle = RVS_ACTUAL_SIZE;

// Reads the settings part of one document. Each Mandatory... read fails the load when the key is
// missing or its value is refused; each Optional... read keeps the field when the key is missing
// and fails the load only when the value is refused. A failed read logs the key.
class CSettingsReader
{
public:
    // Keeps the address of the caller's cursor and not a copy, so reads through this object and
    // direct ReadDataString calls on that cursor share one position and can be mixed.
    explicit CSettingsReader(const char** cursor) : m_ppCursor(cursor) {}

    // Reads into a copy and assigns it only after it is accepted, so a refused value leaves the
    // field as it was. The fields read earlier keep their new values.
    template <class T> bool Mandatory(const char* key, T& field)
    {
        T value = field;
        if (!ReadDataString(m_ppCursor, key, value) || !Accept(value))
            return Refuse(key);
        field = value;
        return true;
    }

    // Tells an absent key from a bad value by the cursor: if a failed read left it where it was,
    // the key is missing and the field stays; if it moved, there was a value that could not be
    // taken and the load fails.
    template <class T> bool Optional(const char* key, T& field)
    {
        const char* before = *m_ppCursor;
        T value = field;
        if (!ReadDataString(m_ppCursor, key, value)) {
            // A bool of another text has moved the cursor.
            return *m_ppCursor == before || Refuse(key);
        }
        if (!Accept(value))
            return Refuse(key);
        field = value;
        return true;
    }

    // Logs why the load fails; always false.
    static bool Refuse(const char* key)
    {
        qCritical("Project file: \"%s\" is missing or its value is refused", key);
        return false;
    }

    // A size that is used only when it lies within [low, high]: any other value keeps the field
    // and is logged, and the load goes on. False only when a mandatory key is missing.
    bool RenderableSize(const char* key, uint32_t& field, uint32_t low, uint32_t high,
                        bool mandatory)
    {
        uint32_t value = field;
        const char* before = *m_ppCursor;
        // An absent optional key leaves the cursor alone and passes. A failed read that has moved
        // the cursor is refused, whether the key is mandatory or not.
        if (!ReadDataString(m_ppCursor, key, value))
            return (!mandatory && *m_ppCursor == before) || Refuse(key);
        // With the range 1 to 32768, a stored 0 or 40000 is logged and the field keeps its value,
        // while 32768 is taken.
        if (value < low || value > high) {
            qWarning("Project file: %s %u cannot be rendered, keeping %u", key, value, field);
            return true;
        }
        field = value;
        return true;
    }

    // An optional number that must lie within [low, high], also when the key is missing.
    template <class T>
    bool OptionalInRange(const char* key, T& field, typename std::common_type<T>::type low,
                         typename std::common_type<T>::type high)
    {
        // T comes from the field alone, because the common_type form keeps the bounds out of
        // deduction. A literal such as 0 can therefore be passed for an unsigned field without a
        // type conflict.
        T value = field;
        if (!Optional(key, value))
            return false;
        // When the key was missing, value still holds what the field held, and that is tested too.
        // Callers that want a fixed default for a missing key assign it to the field before the
        // call.
        if (value < low || value > high)
            return Refuse(key);
        field = value;
        return true;
    }

private:
    // Overload resolution prefers this plain function to the template for a float, so infinities
    // and NaN are refused there. Values of other types go to the template and pass.
    static bool Accept(float value) { return std::isfinite(value); }
    template <class T> static bool Accept(const T&) { return true; }

    const char** m_ppCursor;
};

} // namespace

// Appends the keys in the order in which LoadSettingsPart reads them with its one cursor, so a new
// key belongs at the same place in both. The result turns false when a string write reports
// failure; since &= does not short-circuit, the remaining keys are still written.
bool RUZOrAvaruziVazoridu::SaveProjectToStream(std::string& text) const
{
    bool faithful = true;
    WriteDataString("magic", sm_szMagic, text);
    // The current version is written and not the m_nVersion of the document that was loaded. A
    // project read from an old file is therefore saved under the newest rules, and each key below
    // must have its newest form.
    WriteDataString("version", sm_nCurrentVersion, text);
    WriteDataString("build", sm_eBuild, text);
    WriteDataString("canquickrender", m_bCanQuickRender, text);
    // The loader looks up the keys inside "export", "glowvex" and "cameramatrix" directly and
    // never asks for these groups by name. "cachedcolours" and "hsv" are different: they are read
    // as elements of their own.
    WriteNodeStart(text, "export");
    faithful &= WriteDataString("file", m_szFile, text);
    WriteDataString("sizeID", m_nSizeID, text);
    WriteDataString("quickrender", m_bQuickRender, text);
    WriteDataString("renderguides", m_bRenderGuides, text);
    WriteDataString("RenderSelectionMarks", m_bRenderSelectionMarks, text);
    WriteDataString("fliplongitude", m_bFlipLongitude, text);
    WriteDataString("typeID", m_nTypeID, text);
    WriteDataString("customwidth", m_nCustomWidth, text);
    WriteDataString("targethostid", m_nTargetHostId, text);
    WriteDataString("targetrendererid", m_nTargetRendererId, text);
    WriteDataString("customrotation", m_fCustomRotation, text);
    WriteDataString("fastpreview", m_bFastPreview, text);
    WriteDataString("exportfileformatoptions", m_nExportFileFormatOptions, text);
    WriteDataString("exporttiledfile", m_bExportTiledFile, text);
    WriteDataString("exportmipmappedfile", m_bExportMipmappedFile, text);
    faithful &= WriteDataString("exportcolourspace", m_strExportColourSpace.c_str(), text);
    WriteDataString("cardexportresolution", m_nCardExportResolution, text);
    WriteDataString("prgeneratethumbnails", m_bPrGenerateThumbnails, text);
    WriteDataString("prthumbnailsize", m_nPrThumbnailSize, text);
    WriteDataString("prgeneraterenderviewsnapshot", m_bPrGenerateRenderViewSnapshot, text);
    WriteDataString("prgenerateprojectfile", m_bPrGenerateProjectFile, text);
    faithful &= WriteDataString("prsubfolderrenderview", m_strPrSubfolderRenderView.c_str(), text);
    faithful &= WriteDataString("prsubfolderthumbnail", m_strPrSubfolderThumbnail.c_str(), text);
    faithful &=
        WriteDataString("prsubfolderprojectfile", m_strPrSubfolderProjectFile.c_str(), text);
    WriteNodeStop(text, "export");

    WriteNodeStart(text, "glowvex");
    faithful &= WriteDataString("glowvexmodel", m_strGlowvexModel.c_str(), text);
    WriteDataString("glowvexupvector", static_cast<uint32_t>(m_eGlowvexUpVector), text);
    WriteDataString("glowvexbackgroundmode", m_nGlowvexBackgroundMode, text);
    faithful &= WriteDataString("glowvexbackplate", m_strGlowvexBackplate.c_str(), text);
    faithful &= WriteDataString("glowvexbackplatecolourspace",
                                m_strGlowvexBackplateColourSpace.c_str(), text);
    WriteDataString("glowvexsolidbgcolour", static_cast<uint32_t>(m_nGlowvexSolidBgColour), text);
    WriteDataString("glowvexreflectivity", m_fGlowvexReflectivity, text);
    WriteDataString("glowvexluminosity", m_fGlowvexLuminosity, text);
    WriteDataString("glowvexfloorvisibility", m_fGlowvexFloorVisibility, text);
    WriteDataString("glowvexshowfloorplane", m_bGlowvexShowFloorPlane, text);
    WriteDataString("glowvexmappingid", m_nGlowvexMappingId, text);
    WriteDataString("glowvexcameraid", m_nGlowvexCameraId, text);
    WriteDataString("glowvexlightpaintmode", static_cast<uint32_t>(m_eGlowvexLightPaintMode),
                    text);
    WriteDataString("glowvexlightcammode", m_nGlowvexLightCamMode, text);
    WriteDataString("glowvextracedepth", m_nGlowvexTraceDepth, text);
    WriteDataString("glowvexfresnelstyle", m_nGlowvexFresnelStyle, text);
    WriteDataString("glowvexfresnelior", m_fGlowvexFresnelIor, text);
    WriteDataString("glowvexroughness", m_fGlowvexRoughness, text);
    WriteDataString("glowvexfresnel0degrees", m_fGlowvexFresnel0Degrees, text);
    WriteDataString("glowvexfresnel90degrees", m_fGlowvexFresnel90Degrees, text);
    WriteDataString("glowvexfresnelbrdf", m_fGlowvexFresnelBrdf, text);
    WriteDataString("glowvexmaxpasses", m_nGlowvexMaxPasses, text);
    WriteDataString("glowvexviewopmode", m_nGlowvexViewOpMode, text);
    WriteDataString("renderviewvisualstyle", m_nRenderViewVisualStyle, text);
    WriteDataString("renderviewwidth", m_nRenderViewWidth, text);
    WriteDataString("renderviewheight", m_nRenderViewHeight, text);
    WriteDataString("renderviewalembictime", m_fRenderViewAlembicTime, text);
    WriteDataString("renderviewanimationfps", m_fRenderViewAnimationFps, text);
    WriteDataString("defaultdascaler", m_fDefaultDAScaler, text);
    WriteNodeStart(text, "cameramatrix");
    for (int i = 0; i < 16; ++i)
        WriteDataString(g_szMatrixKeys[i], m_Camera.m_mMatrix[i / 4][i % 4], text);
    WriteDataString("aperture", m_Camera.m_fAperture, text);
    WriteDataString("filmbackx", m_Camera.m_fFilmBackX, text);
    WriteDataString("filmbacky", m_Camera.m_fFilmBackY, text);
    WriteDataString("focallength", m_Camera.m_fFocalLength, text);
    WriteDataString("aspect", m_Camera.m_fAspect, text);
    WriteNodeStop(text, "cameramatrix");
    WriteNodeStop(text, "glowvex");

    WriteNodeStart(text, "cachedcolours");
    // The count is the full size of the array, whether or not a colour was ever chosen. The loader
    // cuts a larger count down to its own array size.
    WriteDataString("count", static_cast<uint32_t>(sm_nCachedColourCount), text);
    for (const Imath::V3f& colour : m_aCachedColours) {
        WriteNodeStart(text, "hsv");
        WriteDataString("h", colour.x, text);
        WriteDataString("s", colour.y, text);
        WriteDataString("v", colour.z, text);
        WriteNodeStop(text, "hsv");
    }
    WriteNodeStop(text, "cachedcolours");
    // The loader looks for exactly this many node records behind the settings. The number must
    // match the records WriteProjectText appends: one too many ends the load with an error, one
    // too few leaves the last record unread.
    WriteDataString("nodecount", m_nNodeCount, text);
    return faithful;
}

// The settings come first because they supply the version that selects the node reader and the
// number of records to expect. The upgrade repairs come last, when the nodes are in the list. A
// failure in an early step skips the later ones but does not undo what was already read.
RUZOrAvaruziVazoridu::eLoadProjectResult
RUZOrAvaruziVazoridu::LoadProjectFromStream(const char** cursor, IGuiLoadProject& load,
                                            IGlobalDataController& data,
                                            const std::string& folder)
{
    if (cursor == nullptr || *cursor == nullptr)
        return eLPR_Failure;
    if (!LoadSettingsPart(cursor, load))
        return eLPR_Failure;
    // For a known host and renderer the preset's rotation and flip replace those of the file, so a
    // changed preset reaches old projects when they are opened. Host -1, or a pair without a
    // preset, keeps the values from the file.
    if (m_nVersion >= 20 && m_nTargetHostId != -1) {
        if (const CRendererPresetData* renderer =
                LocateRendererPresetData(m_nTargetHostId, m_nTargetRendererId)) {
            m_fCustomRotation = renderer->m_fRotation;
            m_bFlipLongitude = renderer->m_bFlip;
        }
    }
    if (LoadNodesFromStream(cursor, load, data, folder) != eLPR_Success)
        return eLPR_Failure;
    FixupProjectUpgradeIssues(load, m_bLoadedSoloingLights);
    return eLPR_Success;
}

bool RUZOrAvaruziVazoridu::WriteProjectText(std::string& text) const
{
    // One lock covers both the settings and the records, so "nodecount" and the list cannot drift
    // apart in between. It is recursive, so a caller that already holds it may call this.
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    // Replaces whatever the string held. When false is returned, the string holds an unfinished
    // document without its closing tag and must not be stored.
    text = "<?xml version=\"1.0\"?>\n";
    WriteNodeStart(text, "ZARIMProject");
    if (!SaveProjectToStream(text))
        return false;
    // A text that would not read back whole would lose its light when the project is reopened.
    for (CLightNodeBase* node : m_vecLightNodes)
        if (!node->SaveProjectToStream(text))
            return false;
    WriteNodeStop(text, "ZARIMProject");
    return true;
}

// Runs the real loader on a scratch project instead of checking the text by separate rules, so the
// answer follows each change to the loader. The caller's data controller is used for it, while the
// notifications go to a silent receiver.
bool RUZOrAvaruziVazoridu::IsLoadableProjectText(const char* text, IGlobalDataController& data,
                                                 bool* complete, std::string* asLoaded,
                                                 const std::string& folder, std::string* refused)
{
    // Tells nobody; keeps the first few distinct errors.
    struct CQuiet final : ILightNotifier, IGuiLoadProject
    {
        void NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) override {}
        void NotifyAreaLightDeleted(CLightNodeBase&) override {}
        void CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) override {}
        void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) override {}
        void UpdateAreaLightVisibility() override {}
        void InternalProjectLoadError(const char* error) override
        {
            // Compares the texts and not the pointers. With five different errors held, a sixth is
            // dropped, and so is a repeat of one of the five.
            if (error && m_vecErrors.size() < 5 &&
                std::find(m_vecErrors.begin(), m_vecErrors.end(), error) == m_vecErrors.end())
                m_vecErrors.emplace_back(error);
        }
        void InternalProjectNodeLoaded(CLightNodeBase&) override {}
        void InternalProjectRefreshNodeStates() override {}
        std::vector<std::string> m_vecErrors;
    } quiet;
    // The scratch project resets the shared counters: they are put back however its load ends,
    // by moves, which allocate nothing.
    struct CKeptCounters
    {
        // These initialisers run when the object is created, so the act of declaring it saves the
        // count and takes the maps out of the shared variables.
        const uint32_t m_nUniqueLights = sm_nUniqueLightCount;
        std::map<uint32_t, uint32_t> m_mapTextureCRCs = std::move(sm_mapAreaLightTextureCRCs);
        std::map<uint32_t, uint32_t> m_mapTransformCRCs = std::move(sm_mapAreaLightTransformCRCs);
        // Declaring the deleted copy constructor removes the implicit default constructor, so it
        // has to be asked for.
        CKeptCounters() = default;
        CKeptCounters(const CKeptCounters&) = delete;
        CKeptCounters& operator=(const CKeptCounters&) = delete;
        // Runs on an exception too, for example when memory runs out during the scratch load, so
        // the open project gets its counters back in that case as well.
        ~CKeptCounters()
        {
            sm_nUniqueLightCount = m_nUniqueLights;
            sm_mapAreaLightTextureCRCs = std::move(m_mapTextureCRCs);
            sm_mapAreaLightTransformCRCs = std::move(m_mapTransformCRCs);
        }
    };
    bool loadable = false;
    {
        // Must be declared before the scratch project. Locals are destroyed in reverse order, so
        // the scratch project and its nodes go first, and whatever their destruction does to the
        // shared counters is overwritten by the restore.
        const CKeptCounters kept;
        RUZOrAvaruziVazoridu scratch(quiet, data);
        const char* cursor = text;
        loadable =
            scratch.LoadProjectFromStream(&cursor, quiet, data, folder) == eLPR_Success;
        // Written after a failed load too, so the caller has to look at the returned result before
        // relying on it.
        if (complete)
            *complete = !scratch.HasDroppedNodes();
        // With asLoaded given, a text that loads but cannot be written back faithfully counts as
        // not loadable. The same text can thus give true when the caller does not ask for the
        // written document.
        if (loadable && asLoaded)
            loadable = scratch.WriteProjectText(*asLoaded);
    }
    // The errors are joined with line breaks between them and none at the start or end: three
    // errors give two breaks. The receiver is declared outside the block above, so its errors
    // outlive the scratch project.
    if (!loadable && refused) {
        refused->clear();
        for (const std::string& error : quiet.m_vecErrors)
            *refused += (refused->empty() ? "" : "\n") + error;
    }
    return loadable;
}

RUZOrAvaruziVazoridu::eLoadProjectResult
RUZOrAvaruziVazoridu::LoadNodesFromStream(const char** cursor, IGuiLoadProject& load,
                                          IGlobalDataController& data,
                                          const std::string& folder)
{
    if (cursor == nullptr || *cursor == nullptr)
        return eLPR_Failure;
    std::set<std::string> told;
    // Starts with every record counted as dropped and takes one off for each node added, so
    // leaving early needs no extra counting. With 5 records announced, 2 added and the text ending
    // there, 3 remain as dropped.
    m_nDroppedNodeCount = m_nFileNodeCount;
    for (unsigned i = 0; i < m_nFileNodeCount; ++i) {
        const char* typeStart = nullptr;
        // A missing record ends the load, because there is no later place to go on from. A record
        // that is present but bad only costs that one node.
        if (!FindNextDataString(cursor, "nodetype", &typeStart)) {
            load.InternalProjectLoadError(g_szMissingNodeData);
            return eLPR_Failure;
        }
        // Whatever the record gives, the next one is looked for behind it, so every pass moves
        // on and a refused record never hides the ones after it.
        const char* recordEnd = RecordEnd(*cursor, typeStart);

        CLightNodeBase* node = nullptr;
        // A null version makes the importer use the version of this document. Documents before 21
        // hold another kind of record and go to the old reader below.
        if (m_nVersion >= 21) {
            if (!ImportNewNodeFromStream(cursor, &node, folder, nullptr)) {
                load.InternalProjectLoadError(g_szMissingNodeData);
                load.InternalProjectLoadError(g_szNodeNotLoaded);
            }
        } else if (ImportPrev5NewNodeFromStream(cursor, load, data, &node) != 0) {
            node = nullptr;
            load.InternalProjectLoadError(g_szNodeNotLoaded);
        }
        // Moves forward only. A reader that stopped early is taken to the end of its record, and
        // one already past that point is not pulled back to read the same text again.
        if (*cursor < recordEnd)
            *cursor = recordEnd;
        if (node == nullptr)
            continue;
        // Takes ownership before the id is tested, so the continue below frees a node that is
        // refused.
        std::unique_ptr<CLightNodeBase> owned(node);
        if (!AcceptLoadedNodeId(*node)) {
            load.InternalProjectLoadError(g_szInvalidLightId);
            load.InternalProjectLoadError(g_szNodeNotLoaded);
            continue;
        }
        // After the move the list owns the node, so the plain pointer can still be used for the
        // calls below. The counter goes down after AddNode, so an exception from it leaves the
        // record counted as dropped.
        AddNode(std::move(owned));
        --m_nDroppedNodeCount;
        load.InternalProjectNodeLoaded(*node);
        ReportPictures(*node, load, told);
    }
    return eLPR_Success;
}

bool RUZOrAvaruziVazoridu::AcceptLoadedNodeId(CLightNodeBase& node)
{
    // Ids in documents before version 25 are not used: each node gets a fresh one from the shared
    // counter. The generated name is needed only to make the call and is thrown away.
    if (m_nVersion < 25) {
        std::string name;
        node.m_nNodeId = GetNewNodeName(name);
        return true;
    }
    // Ids are handed out counting up from 0: an id with the top bit set (-1 is no id) cannot
    // come from this program and would wrap the counter.
    const uint32_t id = node.m_nNodeId;
    // 0x7FFFFFFF is the largest id accepted; 0x80000000 and 0xFFFFFFFF are refused.
    if ((id & 0x80000000u) != 0)
        return false;
    {
        // Of two records with the same id, the first one read stays and the later one is refused,
        // so looking a node up by id has a single answer.
        std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
        for (const CLightNodeBase* listed : m_vecLightNodes) {
            if (listed->m_nNodeId == id)
                return false;
        }
    }
    // Keeps the next new id clear of the loaded ones: with the counter at 3, id 7 moves it to 8,
    // while id 2 leaves it at 3.
    if (sm_nUniqueLightCount <= id)
        sm_nUniqueLightCount = id + 1;
    return true;
}

bool RUZOrAvaruziVazoridu::ImportNewNodeFromStream(const char** cursor, CLightNodeBase** node,
                                                   const std::string& folder,
                                                   unsigned* version)
{
    if (node == nullptr)
        return false;
    *node = nullptr;
    if (cursor == nullptr || *cursor == nullptr)
        return false;
    // Looks at the type through a copy of the cursor. The record reader below then starts at the
    // beginning of the record, and for another type the caller's cursor has not moved.
    const char* probe = *cursor;
    int type = 0;
    if (!ReadDataString(&probe, "nodetype", type) || type != eLNT_SuperLight)
        return false;
    // A caller whose record does not come from this project's document passes the version the
    // record was written with; otherwise the version of the last document read applies.
    const unsigned recordVersion = version ? *version : m_nVersion;
    // The record reader takes the version as an int, and a larger number would turn negative in
    // the cast.
    if (recordVersion > static_cast<unsigned>(std::numeric_limits<int>::max()))
        return false;
    // Owned here until read whole: a record that fails, or runs out of memory, frees it.
    auto created =
        std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_rLightNotifier, m_rGlobalDataController);
    if (!created->LoadProjectFromStream(cursor, static_cast<int>(recordVersion), folder))
        return false;
    *node = created.release();
    return true;
}

CLightNodeBase* RUZOrAvaruziVazoridu::CreateNewNodeFromStream(const char** cursor,
                                                              IGuiLoadProject& load,
                                                              unsigned& id,
                                                              const std::string& folder,
                                                              const CNodeCreationParams& place,
                                                              unsigned* version)
{
    // Set before anything can fail, so each early return already hands back "no id".
    id = g_nNoNodeId;
    CLightNodeBase* node = nullptr;
    if (!ImportNewNodeFromStream(cursor, &node, folder, version)) {
        load.InternalProjectLoadError(g_szMissingNodeData);
        return nullptr;
    }
    std::unique_ptr<CLightNodeBase> owned(node);
    // Accepts only a record whose id is still unset. One that brings an id might clash with a
    // listed node, and it is freed here by its owner.
    if (node->m_nNodeId != g_nNoNodeId) {
        load.InternalProjectLoadError(g_szInvalidLightId);
        return nullptr;
    }
    std::string name;
    const unsigned newId = GetNewNodeName(name);
    // Position and id are set before AddNode, so the node is already complete when it becomes
    // visible in the list.
    node->UpdatePosition(place);
    node->m_nNodeId = newId;
    AddNode(std::move(owned));
    id = newId;
    load.InternalProjectNodeLoaded(*node);
    // A new set for each call: a file missing for two nodes created one after the other is
    // reported for both, unlike in a project load, which shares one set.
    std::set<std::string> told;
    ReportPictures(*node, load, told);
    return node;
}

// Reads the keys in file order and stores each one as it goes, so a refusal halfway leaves the
// earlier fields changed. For keys that a version does not carry, many branches assign fixed
// values, so that settings of the project open before do not leak into the one being read.
bool RUZOrAvaruziVazoridu::LoadSettingsPart(const char** cursor, IGuiLoadProject& load)
{
    CSettingsReader in(cursor);

    char magic[sizeof(m_szMagic)] = {};
    uint32_t version = 0;
    if (!ReadDataString(cursor, "magic", magic, sizeof(magic)) ||
        std::strcmp(magic, sm_szMagic) != 0)
        return in.Refuse("magic");
    // The upper limit is the largest int, because the node reader takes the version as an int. A
    // version above the current one is not refused here; it takes the newest branch at each test
    // below.
    if (!ReadDataString(cursor, "version", version) || version < sm_nOldestVersion ||
        version > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return in.Refuse("version");
    std::memcpy(m_szMagic, magic, sizeof(m_szMagic));
    m_nVersion = version;
    const uint32_t v = version;

    if (!in.Mandatory("build", m_nBuild) || !in.Mandatory("canquickrender", m_bCanQuickRender))
        return false;
    // Read into a local buffer first, so a path that does not fit leaves the member unchanged. The
    // memcpy below takes sizeof(m_szFile) bytes from it, so the member must not be larger than
    // sm_nFileLength.
    char file[sm_nFileLength] = {};
    if (!ReadDataString(cursor, "file", file, sizeof(file))) {
        // The second read has no length limit. If it succeeds where the first failed, the key
        // exists and its value was too long, which gets its own message; the load is refused
        // either way.
        std::string text;
        if (ReadDataString(cursor, "file", text))
            load.InternalProjectLoadError("Malformed project file. Output file path too long.");
        return in.Refuse("file");
    }
    std::memcpy(m_szFile, file, sizeof(m_szFile));
    if (!in.Mandatory("sizeID", m_nSizeID) || !in.Mandatory("quickrender", m_bQuickRender) ||
        !in.Mandatory("renderguides", m_bRenderGuides))
        return false;
    if (v >= 21) {
        if (!in.Mandatory("RenderSelectionMarks", m_bRenderSelectionMarks))
            return false;
    } else {
        m_bRenderSelectionMarks = true;
    }
    if (!in.Optional("fliplongitude", m_bFlipLongitude))
        return false;
    uint32_t typeId = m_nTypeID;
    // Types above 2 came with version 22 documents.
    if (!in.Mandatory("typeID", typeId))
        return false;
    // Type 3 in a version 21 document is refused, while a version 22 document may carry it. The
    // local copy keeps the old type in the field when this test fails.
    if (v < 22 && typeId > static_cast<uint32_t>(eEFT_Live))
        return in.Refuse("typeID");
    m_nTypeID = typeId;
    if (!in.RenderableSize("customwidth", m_nCustomWidth, 0, g_nWidestCustomRender, true))
        return false;
    if (v >= 20) {
        if (!in.Optional("targethostid", m_nTargetHostId) ||
            !in.Optional("targetrendererid", m_nTargetRendererId) ||
            !in.Optional("customrotation", m_fCustomRotation))
            return false;
    } else {
        // Documents before version 20 knew only the flip, so the host id is derived from it: -1
        // when flipped, -2 when not. The preset lookup in LoadProjectFromStream skips these
        // versions, so these values are not looked up there.
        m_nTargetHostId = m_bFlipLongitude ? -1 : -2;
        m_nTargetRendererId = 0;
        m_fCustomRotation = 0.0f;
    }
    if (!in.Mandatory("fastpreview", m_bFastPreview))
        return false;
    {
        // Zeroed before the old background part is read, so that nothing counted by that step is
        // wiped. The count belongs to the list and is changed under its lock.
        std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
        m_nNodeCount = 0;
    }

    // Cleared for each version, because the repairs after the load receive this flag and must not
    // see the one of an earlier document.
    m_bLoadedSoloingLights = false;
    if (v <= 20 && !LoadPrev5Background(cursor, load))
        return false;
    if (v >= 21) {
        if (!in.Optional("exportfileformatoptions", m_nExportFileFormatOptions) ||
            !in.Optional("exporttiledfile", m_bExportTiledFile) ||
            !in.Optional("exportmipmappedfile", m_bExportMipmappedFile) ||
            !in.Optional("exportcolourspace", m_strExportColourSpace))
            return false;
    } else {
        m_nExportFileFormatOptions = 1;
        m_bExportTiledFile = false;
        m_bExportMipmappedFile = false;
        m_strExportColourSpace.clear();
    }
    if (v >= 25) {
        if (!in.RenderableSize("cardexportresolution", m_nCardExportResolution, 1,
                               g_nLargestSize, false) ||
            !in.Optional("prgeneratethumbnails", m_bPrGenerateThumbnails) ||
            !in.RenderableSize("prthumbnailsize", m_nPrThumbnailSize, 1, g_nLargestSize,
                               false) ||
            !in.Optional("prgeneraterenderviewsnapshot", m_bPrGenerateRenderViewSnapshot) ||
            !in.Optional("prgenerateprojectfile", m_bPrGenerateProjectFile) ||
            !in.Optional("prsubfolderrenderview", m_strPrSubfolderRenderView) ||
            !in.Optional("prsubfolderthumbnail", m_strPrSubfolderThumbnail) ||
            !in.Optional("prsubfolderprojectfile", m_strPrSubfolderProjectFile))
            return false;
    } else {
        m_nCardExportResolution = 1000;
        m_bPrGenerateThumbnails = false;
        m_nPrThumbnailSize = 128;
        m_bPrGenerateRenderViewSnapshot = false;
        m_bPrGenerateProjectFile = false;
    }

    if (!in.Optional("glowvexmodel", m_strGlowvexModel))
        return false;
    // A missing key gives Z and not the vector held before. Only the two known values get as far
    // as the cast, so the enum never receives another number from a file.
    uint32_t upVector = eUpVector_Z;
    if (!in.Optional("glowvexupvector", upVector))
        return false;
    if (upVector != eUpVector_Y && upVector != eUpVector_Z)
        return in.Refuse("glowvexupvector");
    m_eGlowvexUpVector = static_cast<eUpVector>(upVector);
    m_nGlowvexBackgroundMode = 0;
    if (!in.OptionalInRange("glowvexbackgroundmode", m_nGlowvexBackgroundMode, 0,
                            g_nLastBackgroundMode) ||
        !in.Optional("glowvexbackplate", m_strGlowvexBackplate) ||
        !in.Optional("glowvexbackplatecolourspace", m_strGlowvexBackplateColourSpace))
        return false;
    // Read without the checking reader: a missing or unreadable colour keeps the present one and
    // does not fail the load. For versions that stored red and blue the other way round, the two
    // are exchanged here, so the field has one layout whatever the file's age.
    uint32_t solidColour = 0;
    if (ReadDataString(cursor, "glowvexsolidbgcolour", solidColour))
        m_nGlowvexSolidBgColour = HoldsSwappedRedBlue(v) ? SwapRedBlue(solidColour) : solidColour;
    if (!in.Optional("glowvexreflectivity", m_fGlowvexReflectivity) ||
        !in.Optional("glowvexluminosity", m_fGlowvexLuminosity))
        return false;
    if (v >= 21) {
        // Versions 21 to 24 have no key for the floor plane, so it is shown; from 25 on, the
        // optional key below can switch it off. Older documents carry "glowvexfloorshown" instead
        // and get a visibility of 0.
        m_bGlowvexShowFloorPlane = true;
        if (!in.Optional("glowvexfloorvisibility", m_fGlowvexFloorVisibility))
            return false;
    } else {
        if (!in.Optional("glowvexfloorshown", m_bGlowvexShowFloorPlane))
            return false;
        m_fGlowvexFloorVisibility = 0.0f;
    }
    if (v >= 25 && !in.Optional("glowvexshowfloorplane", m_bGlowvexShowFloorPlane))
        return false;
    if (!in.Optional("glowvexmappingid", m_nGlowvexMappingId) ||
        !in.Optional("glowvexcameraid", m_nGlowvexCameraId))
        return false;
    uint32_t paintMode = 0;
    if (!in.Optional("glowvexlightpaintmode", paintMode))
        return false;
    // Tested before the cast, so that the enum cannot receive a number beyond its last mode. A 0,
    // whether stored or left by a missing key, becomes reflection.
    if (paintMode > eLPM_Illumination)
        return in.Refuse("glowvexlightpaintmode");
    m_eGlowvexLightPaintMode =
        paintMode == 0 ? eLPM_Reflection : static_cast<eLightPaintMode>(paintMode);
    m_nGlowvexLightCamMode = 0;
    if (!in.Optional("glowvexlightcammode", m_nGlowvexLightCamMode))
        return false;
    if (v >= 19) {
        if (!in.OptionalInRange("glowvextracedepth", m_nGlowvexTraceDepth, 0, 1 << 16))
            return false;
    } else {
        // The 160 passes set here stay, because "glowvexmaxpasses" is read only from version 21
        // on.
        m_nGlowvexTraceDepth = 2;
        m_nGlowvexMaxPasses = 160;
    }
    if (v >= 25) {
        m_nGlowvexFresnelStyle = 1;
        if (!in.OptionalInRange("glowvexfresnelstyle", m_nGlowvexFresnelStyle, 0,
                                g_nLastFresnelStyle) ||
            !in.Optional("glowvexfresnelior", m_fGlowvexFresnelIor) ||
            !in.Optional("glowvexroughness", m_fGlowvexRoughness))
            return false;
    } else if (v >= 21) {
        // Versions 21 to 24 stored a switch where later ones store a style: 0 gives style 0, and
        // any other number, or a missing key, gives style 1. The index of refraction and the
        // roughness had no keys then and get fixed values.
        uint32_t applyFresnel = 1;
        if (!in.Optional("glowvexapplyfresnel", applyFresnel))
            return false;
        m_nGlowvexFresnelStyle = applyFresnel != 0 ? 1 : 0;
        m_fGlowvexFresnelIor = 2.0f;
        m_fGlowvexRoughness = 0.0f;
    }
    if (v >= 21) {
        if (!in.Optional("glowvexfresnel0degrees", m_fGlowvexFresnel0Degrees) ||
            !in.Optional("glowvexfresnel90degrees", m_fGlowvexFresnel90Degrees) ||
            !in.Optional("glowvexfresnelbrdf", m_fGlowvexFresnelBrdf) ||
            !in.Optional("glowvexmaxpasses", m_nGlowvexMaxPasses) ||
            !in.OptionalInRange("glowvexviewopmode", m_nGlowvexViewOpMode, 0,
                                g_nLastViewOperationMode))
            return false;
    } else {
        m_nGlowvexViewOpMode = 1;
    }
    if (v >= 22) {
        if (!in.OptionalInRange("renderviewvisualstyle", m_nRenderViewVisualStyle, 1,
                                g_nLastVisualStyle) ||
            !in.OptionalInRange("renderviewwidth", m_nRenderViewWidth, 1, g_nLargestSize) ||
            !in.OptionalInRange("renderviewheight", m_nRenderViewHeight, 1, g_nLargestSize))
            return false;
    } else {
        m_nRenderViewVisualStyle = 1;
        m_nRenderViewWidth = 400;
        m_nRenderViewHeight = 300;
    }
    m_fRenderViewAlembicTime = 0.0f;
    if (v >= 24 && !in.Optional("renderviewalembictime", m_fRenderViewAlembicTime))
        return false;
    m_fRenderViewAnimationFps = 24.0f;
    if (v >= 25 && !in.Optional("renderviewanimationfps", m_fRenderViewAnimationFps))
        return false;
    // Zero and negative rates are refused. Written as "not greater than", the test would turn away
    // a NaN as well.
    if (!(m_fRenderViewAnimationFps > 0.0f))
        return in.Refuse("renderviewanimationfps");
    m_fDefaultDAScaler = sm_fDefaultDAScaler;
    if (v >= 25 && !in.Optional("defaultdascaler", m_fDefaultDAScaler))
        return false;

    // Each element is optional on its own, so one that is missing keeps the matrix value held
    // before the load.
    for (int i = 0; i < 16; ++i) {
        if (!in.Optional(g_szMatrixKeys[i], m_Camera.m_mMatrix[i / 4][i % 4]))
            return false;
    }
    if (!in.Optional("aperture", m_Camera.m_fAperture))
        return false;
    if (v >= 18) {
        if (!in.Optional("filmbackx", m_Camera.m_fFilmBackX) ||
            !in.Optional("filmbacky", m_Camera.m_fFilmBackY))
            return false;
    } else {
        m_Camera.m_fFilmBackX = 0.0f;
        m_Camera.m_fFilmBackY = 0.0f;
    }
    if (v >= 21) {
        if (!in.Optional("focallength", m_Camera.m_fFocalLength) ||
            !in.Optional("aspect", m_Camera.m_fAspect))
            return false;
    } else {
        m_Camera.m_fFocalLength = 23.0f;
        m_Camera.m_fAspect = 1.0f;
    }
    // Called after the branches above have given every film back and focal length a value,
    // whatever the version, so the conversion never meets a half-read camera.
    m_Camera.ConvertOlderMillimetres();

    std::string colours;
    // The element is copied out and read with its own cursor. Short keys such as "count" or "h"
    // are thus looked for only inside it, and the main cursor is not disturbed. Without the
    // element the colours stay as they are.
    if (ReadDataString(cursor, "cachedcolours", colours)) {
        const char* inner = colours.c_str();
        uint32_t count = 0;
        // The result is not needed: a missing count leaves 0, and then no colour is read.
        ReadDataString(&inner, "count", count);
        // Keeps the index inside m_aCachedColours whatever the file claims; entries beyond the
        // array are ignored.
        count = std::min<uint32_t>(count, sm_nCachedColourCount);
        for (uint32_t i = 0; i < count; ++i) {
            std::string hsv;
            // A missing entry leaves its colour as it was and does not fail the load.
            if (!ReadDataString(&inner, "hsv", hsv))
                continue;
            const char* entry = hsv.c_str();
            // A separate reader for each entry, so a component missing from one colour cannot be
            // taken from the next. A component that is present but refused fails the whole load.
            CSettingsReader colour(&entry);
            if (!colour.Optional("h", m_aCachedColours[i].x) ||
                !colour.Optional("s", m_aCachedColours[i].y) ||
                !colour.Optional("v", m_aCachedColours[i].z))
                return false;
        }
    }
    // Kept apart from m_nNodeCount, which counts the nodes in the list: this is what the file
    // promises, and LoadNodesFromStream loops over it. Without it the load is refused, since the
    // number of records would be unknown.
    return in.Mandatory("nodecount", m_nFileNodeCount);
}
