/*
 * Holds one project: its settings and their defaults, its light nodes, the host transform and the
 * names of temporary files. DeleteNode moves a node from m_vecLightNodes to m_vecDeletedNodes;
 * from there PurgeDeletedNodesList frees it at once, or RetireDeletedNodes puts it in a batch that
 * FreeRetiredNodes frees once the jobs have moved on. The node lists are guarded by
 * m_mutexNodeList, which must be recursive because methods holding it call others that take it.
 * The light counter and the CRC maps are static, so one project's Reset clears them for other
 * projects too.
 */
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/project/CProjectWayBack.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

// Three characters and the terminator exactly fill the four bytes of m_szMagic.
const char* const RUZOrAvaruziVazoridu::sm_szMagic = "Qmb";
const uint32_t RUZOrAvaruziVazoridu::sm_eBuild = 1;
const uint32_t RUZOrAvaruziVazoridu::sm_nCurrentVersion = 26;
const uint32_t RUZOrAvaruziVazoridu::sm_nOldestVersion = 8;
const float RUZOrAvaruziVazoridu::sm_fDefaultDAScaler = 1000.0f;
const char* const RUZOrAvaruziVazoridu::sm_strRawFilePrepend = "ZarimTempRawFile";
const char* const RUZOrAvaruziVazoridu::sm_strRawFileCardPrepend = "ZarimTempRawCardFile";
const char* const RUZOrAvaruziVazoridu::sm_strBucketDirPrepend = "ZarimBuckets";

uint32_t RUZOrAvaruziVazoridu::sm_nUniqueLightCount = 0;
int RUZOrAvaruziVazoridu::sm_nLastServedRawFileId = 0;
std::map<uint32_t, uint32_t> RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs;
std::map<uint32_t, uint32_t> RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs;

namespace {

// Not owned: the destructor of the current project sets it back to null.
RUZOrAvaruziVazoridu* g_pCurrentProject = nullptr;

// The kind of area light the program announces for every light.
constexpr eZARIMLightType g_eAreaLight = static_cast<eZARIMLightType>(0);

// Imath multiplies row vectors, so the last row is the translation: about 0.89, -45.0, 10.3.
const Imath::M44f g_mDefaultCamera(0.999993801f, 0.00349065219f, 1.68802161e-09f, 0.0f,
                                   -0.000537895074f, 0.154095024f, 0.988055706f, 0.0f,
                                   0.00344895665f, -0.988049686f, 0.154095888f, 0.0f,
                                   0.891048849f, -45.0049553f, 10.3447247f, 1.0f);

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // A negative char passed to std::tolower is undefined behaviour, hence the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

RUZOrAvaruziVazoridu::RUZOrAvaruziVazoridu(ILightNotifier& notifier,
                                           IGlobalDataController& globalDataController)
    : m_eStartUpMode(eSUM_Standalone)
    , m_nNodeCount(0)
    , m_rLightNotifier(notifier)
    , m_rGlobalDataController(globalDataController)
{
    // Seeds std::rand, from which GetNewRawLiveTempFile draws its file numbers.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Reset(eRF_All);
}

RUZOrAvaruziVazoridu::~RUZOrAvaruziVazoridu()
{
    // Frees the nodes where they are: the deleted list would need room, and nobody is told.
    for (CLightNodeBase* node : m_vecLightNodes)
        delete node;
    m_vecLightNodes.clear();
    // Nodes that DeleteNode took off the list are freed here: first those still in the deleted
    // list, then those in retired batches, whose entries own them.
    PurgeDeletedNodesList();
    m_vecRetiredNodes.clear();
    DeletePresets();
    // If another project has been made current meanwhile, it stays current.
    if (g_pCurrentProject == this)
        SetCurrentProject(nullptr);
}

RUZOrAvaruziVazoridu* RUZOrAvaruziVazoridu::GetCurrentProject()
{
    return g_pCurrentProject;
}

// Keeps this file's pointer and the one in ILightNodeProjectSettings in step; setting just one
// would let the two disagree about the current project.
void RUZOrAvaruziVazoridu::SetCurrentProject(RUZOrAvaruziVazoridu* project)
{
    g_pCurrentProject = project;
    ILightNodeProjectSettings::SetCurrent(project);
}

void RUZOrAvaruziVazoridu::ResetCamera()
{
    m_Camera.m_mMatrix = g_mDefaultCamera;
    // The aperture is in inches and the focal length in millimetres: 1.41732 x 25.4 is 36 mm of
    // film width, which at 23 mm gives a horizontal view of about 76 degrees.
    m_Camera.m_fAperture = 1.41732001f;
    m_Camera.m_fFilmBackX = 0.0f;
    m_Camera.m_fFilmBackY = 0.0f;
    m_Camera.m_fFocalLength = 23.0f;
    m_Camera.m_fAspect = 1.0f;
}

void RUZOrAvaruziVazoridu::ResetRenderView()
{
    m_strGlowvexModel.clear();
    m_eGlowvexUpVector = eUpVector_Z;
    m_nGlowvexBackgroundMode = 0;
    m_strGlowvexBackplate.clear();
    m_strGlowvexBackplateColourSpace.clear();
    m_strGlowvexBackplateConverted.clear();
    m_nGlowvexSolidBgColour = 0xFF909090u;
    m_fGlowvexReflectivity = 0.5f;
    m_fGlowvexLuminosity = 0.5f;
    m_fGlowvexFloorVisibility = 100.0f;
    m_bGlowvexShowFloorPlane = true;
    m_nGlowvexMappingId = -1;
    m_nGlowvexCameraId = 0;
    m_eGlowvexLightPaintMode = eLPM_Reflection;
    m_nGlowvexLightCamMode = 0;
    m_nGlowvexTraceDepth = 2;
    m_nGlowvexFresnelStyle = 1;
    m_fGlowvexFresnelIor = 2.0f;
    m_fGlowvexRoughness = 0.0f;
    m_fGlowvexFresnel0Degrees = 0.2f;
    m_fGlowvexFresnel90Degrees = 1.0f;
    m_fGlowvexFresnelBrdf = 5.0f;
    m_nGlowvexMaxPasses = 80;
    m_nGlowvexViewOpMode = 0;
    m_nRenderViewVisualStyle = 1;
    m_nRenderViewWidth = 400;
    m_nRenderViewHeight = 300;
    m_fRenderViewAlembicTime = 0.0f;
    m_fRenderViewAnimationFps = 24.0f;
    ResetCamera();
    m_fLightCamU = -1.0f;
    m_fLightCamV = -1.0f;
}

// Puts settings back to their defaults. eRF_CameraOnly is compared as a whole value and touches
// nothing but the camera, while eRF_KeepRenderView is tested as a bit and spares what
// ResetRenderView sets, the camera included. The target host, the rotation and the longitude flip
// are not changed.
void RUZOrAvaruziVazoridu::Reset(eResetFlags flags)
{
    if (flags == eRF_CameraOnly) {
        ResetCamera();
        return;
    }
    std::memset(m_szMagic, 0, sizeof(m_szMagic));
    std::strcpy(m_szMagic, sm_szMagic);
    m_nVersion = sm_nCurrentVersion;
    m_nBuild = sm_eBuild;
    m_bCanQuickRender = false;
    std::memset(m_szFile, 0, sizeof(m_szFile));
    m_nSizeID = 0;
    m_bQuickRender = true;
    m_bRenderGuides = false;
    m_bRenderSelectionMarks = true;
    m_nTypeID = 0;
    m_nCustomWidth = 0;
    m_bFastPreview = false;
    m_nCardExportResolution = 1000;
    m_bPrGenerateThumbnails = false;
    m_nPrThumbnailSize = 128;
    m_bPrGenerateRenderViewSnapshot = false;
    m_bPrGenerateProjectFile = false;
    if (!(flags & eRF_KeepRenderView))
        ResetRenderView();
    m_fDefaultDAScaler = sm_fDefaultDAScaler;
    for (Imath::V3f& colour : m_aCachedColours)
        colour = Imath::V3f(0.0f, 0.0f, 1.0f);

    ClearBackplateDidoData();
    // UpdateBackplateDidoData counts up from here, so the first backplate after a reset gets id 0.
    m_nBackplateDataId = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
        // Sets the count and leaves the lists alone. DeleteNode lowers this count for each node it
        // takes off, so the list has to be emptied before a reset, not after it.
        m_nNodeCount = 0;
    }
    m_nFileNodeCount = 0;
    m_nDroppedNodeCount = 0;
    m_bAreaLightsSupported = true;
    sm_mapAreaLightTextureCRCs.clear();
    sm_mapAreaLightTransformCRCs.clear();
    // The next name handed out by GetNewNodeName is "Node 0" again.
    sm_nUniqueLightCount = 0;
}

// Entering eSUM_Live starts from default settings; other modes keep the current ones.
void RUZOrAvaruziVazoridu::SetLiveMode(eStartUpMode mode)
{
    m_eStartUpMode = mode;
    if (mode == eSUM_Live)
        Reset(eRF_All);
}

void RUZOrAvaruziVazoridu::AddNode(std::unique_ptr<CLightNodeBase> node)
{
    InsertNode(std::move(node), -1);
}

// Places the node directly behind the given one, or at the end when that one is not listed. The
// match is by node id, so a copy of a listed node also serves as the reference.
void RUZOrAvaruziVazoridu::AddNode(std::unique_ptr<CLightNodeBase> node,
                                   const CLightNodeBase& after)
{
    // Held across the search and the insertion, so that the position found is still right when it
    // is used.
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    const auto at = std::find_if(m_vecLightNodes.begin(), m_vecLightNodes.end(),
                                 [&](const CLightNodeBase* entry) {
                                     return entry->m_nNodeId == after.m_nNodeId;
                                 });
    // With the reference at index 1 the new node goes to index 2.
    InsertNode(std::move(node), at == m_vecLightNodes.end()
                                    ? -1
                                    : static_cast<int>(at - m_vecLightNodes.begin()) + 1);
}

// Takes ownership of the node and lists it. A negative position, or one at or past the end,
// appends. Null is ignored.
void RUZOrAvaruziVazoridu::InsertNode(std::unique_ptr<CLightNodeBase> node, int position)
{
    if (node == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    if (std::find(m_vecLightNodes.begin(), m_vecLightNodes.end(), node.get()) !=
        m_vecLightNodes.end()) {
        // The list already owns this node; without the release the unique_ptr would delete it on
        // return and leave a dangling entry.
        node.release();
        return;
    }
    MakeRoomForLeftBehind();
    // The list gets the raw pointer while the unique_ptr still owns the node, so a failed
    // allocation frees the node instead of leaking it. Ownership passes to the list at the release
    // below.
    if (position < 0 || static_cast<size_t>(position) >= m_vecLightNodes.size())
        m_vecLightNodes.push_back(node.get());
    else
        m_vecLightNodes.insert(m_vecLightNodes.begin() + position, node.get());
    CLightNodeBase& listed = *node.release();
    ++m_nNodeCount;
    // Told last, when the list and the count already include the node; the mutex is still held
    // during the call.
    if (listed.GetRenderToCard())
        m_rLightNotifier.NotifyAreaLightCreated(listed, g_eAreaLight, false);
}

// Moves the node to the deleted list without freeing it, so the reference is still valid for the
// notification at the end. A node that is not listed is ignored, which makes a second delete of
// the same node do nothing.
void RUZOrAvaruziVazoridu::DeleteNode(CLightNodeBase& node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    auto at = std::find(m_vecLightNodes.begin(), m_vecLightNodes.end(), &node);
    if (at == m_vecLightNodes.end())
        return;
    // The deleted list takes the node before the list lets it go; it grows geometrically.
    m_vecDeletedNodes.push_back(&node);
    m_vecLightNodes.erase(at);
    --m_nNodeCount;
    if (node.GetRenderToCard())
        m_rLightNotifier.NotifyAreaLightDeleted(node);
}

void RUZOrAvaruziVazoridu::DeleteAllLightNodes()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    // Room for them all first, so that no node is left behind.
    const size_t needed = m_vecDeletedNodes.size() + m_vecLightNodes.size();
    // Doubling keeps repeated calls from reallocating each time: with capacity 8, 6 nodes deleted
    // and 4 listed, 10 places are needed and 16 are reserved.
    if (needed > m_vecDeletedNodes.capacity())
        m_vecDeletedNodes.reserve(std::max(needed, 2 * m_vecDeletedNodes.capacity()));
    // Going through DeleteNode keeps the count right and announces each area light's removal, in
    // list order.
    while (!m_vecLightNodes.empty())
        DeleteNode(*m_vecLightNodes.front());
}

// Frees the nodes at once. Unlike RetireDeletedNodes it looks neither at job numbers nor at
// m_pWayBack, so the caller must know that nothing still uses them.
void RUZOrAvaruziVazoridu::PurgeDeletedNodesList()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    for (CLightNodeBase* node : m_vecDeletedNodes)
        delete node;
    m_vecDeletedNodes.clear();
}

// Hands the deleted nodes to a batch marked with the number of the first job that came after them.
// With firstLaterJob 12 the batch is kept until FreeRetiredNodes is called with 12 or more.
void RUZOrAvaruziVazoridu::RetireDeletedNodes(unsigned firstLaterJob)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    // A command's way back may still need them.
    if (m_pWayBack) {
        // Only the request is noted, not the job number; the nodes stay in the deleted list, and
        // the later retirement has to bring its own number.
        m_pWayBack->m_bRetire = true;
        return;
    }
    if (m_vecDeletedNodes.empty())
        return;
    // Room first: once the batch owns a node, nothing may throw before the deleted list
    // forgets it.
    RetiredNodes batch{firstLaterJob, {}};
    batch.m_vecNodes.reserve(m_vecDeletedNodes.size());
    m_vecRetiredNodes.reserve(m_vecRetiredNodes.size() + 1);
    for (CLightNodeBase* node : m_vecDeletedNodes)
        batch.m_vecNodes.emplace_back(node);
    // The entries are plain pointers, so clearing forgets the nodes without deleting them; from
    // here the batch is their one owner.
    m_vecDeletedNodes.clear();
    m_vecRetiredNodes.push_back(std::move(batch));
}

// Erasing a batch deletes its nodes. With batches marked 5 and 9 and oldest job 7, the first is
// freed and the second waits, since job 7 is older than its mark.
void RUZOrAvaruziVazoridu::FreeRetiredNodes(unsigned oldestJob)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    m_vecRetiredNodes.erase(std::remove_if(m_vecRetiredNodes.begin(), m_vecRetiredNodes.end(),
                                           [oldestJob](const RetiredNodes& batch) {
                                               return batch.m_nFirstLaterJob <= oldestJob;
                                           }),
                            m_vecRetiredNodes.end());
}

// Counts nodes, not batches: batches of 3 and 1 nodes give 4.
size_t RUZOrAvaruziVazoridu::GetRetiredNodeCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    size_t count = 0;
    for (const RetiredNodes& batch : m_vecRetiredNodes)
        count += batch.m_vecNodes.size();
    return count;
}

// Finds a listed node by id; a deleted or retired one gives null. The lock ends with the call, so
// the caller must see to it that the node is not freed while the pointer is in use.
CLightNodeBase* RUZOrAvaruziVazoridu::GetNode(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    for (CLightNodeBase* node : m_vecLightNodes) {
        if (node->m_nNodeId == static_cast<uint32_t>(id))
            return node;
    }
    return nullptr;
}

// Takes positions in the list, not node ids. Both are checked before anything moves, so a false
// result leaves the order unchanged; equal valid positions give true.
bool RUZOrAvaruziVazoridu::SwapNodes(int a, int b)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    const auto isPosition = [this](int position) {
        // The sign is tested before the cast, which would turn -1 into a huge position.
        return position >= 0 && static_cast<size_t>(position) < m_vecLightNodes.size();
    };
    if (!isPosition(a) || !isPosition(b))
        return false;
    std::swap(m_vecLightNodes[static_cast<size_t>(a)], m_vecLightNodes[static_cast<size_t>(b)]);
    return true;
}

bool RUZOrAvaruziVazoridu::CanLightBeRendered(const CLightNodeBase* node)
{
    if (node == nullptr)
        return false;
    // Solo overrides the on switch both ways: while one light is solo, a solo light that is off
    // counts as renderable and a lit one that is not solo does not.
    return AreAnyLightsInSoloMode() ? node->IsSolo() : node->IsLightOn();
}

unsigned RUZOrAvaruziVazoridu::GetRenderableLightNodeCount()
{
    // CanLightBeRendered takes the same mutex again for each node through AreAnyLightsInSoloMode;
    // holding it here keeps the solo state and the list consistent over the whole count.
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    return static_cast<unsigned>(
        std::count_if(m_vecLightNodes.begin(), m_vecLightNodes.end(),
                      [this](const CLightNodeBase* node) { return CanLightBeRendered(node); }));
}

bool RUZOrAvaruziVazoridu::AreAnyLightsInSoloMode()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    return std::any_of(m_vecLightNodes.begin(), m_vecLightNodes.end(),
                       [](const CLightNodeBase* node) { return node && node->IsSolo(); });
}

void RUZOrAvaruziVazoridu::StopAllNodeHighlighting()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexNodeList);
    for (CLightNodeBase* node : m_vecLightNodes)
        node->m_bHighlight = false;
}

unsigned RUZOrAvaruziVazoridu::GetNewNodeName(std::string& name)
{
    // The value before the increment is used for both the name and the result, so the two agree:
    // the first call after a reset gives 0 and "Node 0".
    const unsigned id = sm_nUniqueLightCount++;
    name = "Node " + std::to_string(id);
    return id;
}

void RUZOrAvaruziVazoridu::SetCustomHostRendererTransform(bool flip, float rotation)
{
    // Host -1 stands for a custom transform; GetCurrentHost reports it as "Custom" unless a preset
    // has that id.
    m_nTargetHostId = -1;
    m_nTargetRendererId = 0;
    m_fCustomRotation = rotation;
    m_bFlipLongitude = flip;
}

bool RUZOrAvaruziVazoridu::SyncCurrentHostRendererSettings(int host, int renderer)
{
    const CRendererPresetData* preset = LocateRendererPresetData(host, renderer);
    // The lookup comes before any assignment, so an unknown pair leaves the current target and
    // transform as they were.
    if (preset == nullptr)
        return false;
    m_nTargetHostId = host;
    m_nTargetRendererId = renderer;
    m_fCustomRotation = preset->m_fRotation;
    m_bFlipLongitude = preset->m_bFlip;
    return true;
}

bool RUZOrAvaruziVazoridu::HasHostSpaceTransform() const
{
    // The transform counts only in live and slave mode. The two conversions below do not test the
    // mode themselves, so that is left to their caller.
    return (m_eStartUpMode == eSUM_Live || m_eStartUpMode == eSUM_Slave) &&
           (m_fCustomRotation != 0.0f || m_bFlipLongitude);
}

void RUZOrAvaruziVazoridu::TransformToHostSpace(float longitude, float latitude, float& u,
                                                float& v) const
{
    constexpr float twoPi = 6.2831855f;
    constexpr float pi = 3.1415927f;
    u = longitude / twoPi;
    v = latitude / pi;
    if (m_bFlipLongitude) {
        u = 1.0f - u;
        if (m_fCustomRotation > 0.0f) {
            u -= m_fCustomRotation / 360.0f;
            if (u < 0.0f)
                u += 1.0f;
        }
    } else if (m_fCustomRotation > 0.0f) {
        u += m_fCustomRotation / 360.0f;
        // One correction is enough for u from 0 to 1 and a rotation up to 360 degrees: 0.9 plus
        // 0.25 is 1.15 and wraps to 0.15.
        if (u > 1.0f)
            u -= 1.0f;
    }
}

// Undoes TransformToHostSpace by taking its steps in reverse order: with a flip, the rotation is
// added back before u is mirrored. For 90 degrees, u = 0.5 becomes 0.75, then 0.25, which is the
// longitude pi/2 again. Mirroring first would turn the wrong way.
void RUZOrAvaruziVazoridu::TransformFromHostSpace(float u, float v, float& longitude,
                                                  float& latitude) const
{
    constexpr float twoPi = 6.2831855f;
    constexpr float pi = 3.1415927f;
    if (m_bFlipLongitude) {
        if (m_fCustomRotation > 0.0f) {
            u += m_fCustomRotation / 360.0f;
            if (u > 1.0f)
                u -= 1.0f;
        }
        u = 1.0f - u;
    } else if (m_fCustomRotation > 0.0f) {
        u -= m_fCustomRotation / 360.0f;
        if (u < 0.0f)
            u += 1.0f;
    }
    longitude = u * twoPi;
    latitude = v * pi;
}

// The result points into m_vecHostPresets and is valid until that vector changes; null when no
// host has the id.
CHostPresetData* RUZOrAvaruziVazoridu::LocateHostPresetData(int id)
{
    for (CHostPresetData& host : m_vecHostPresets) {
        if (host.m_nHostId == id)
            return &host;
    }
    return nullptr;
}

CHostPresetData* RUZOrAvaruziVazoridu::LocateHostPresetData(const std::string& name)
{
    for (CHostPresetData& host : m_vecHostPresets) {
        if (EqualNoCase(host.m_strHostName, name))
            return &host;
    }
    return nullptr;
}

CRendererPresetData* RUZOrAvaruziVazoridu::LocateRendererPresetData(int host, int renderer)
{
    // Renderer ids are looked up within their host, so two hosts may use the same id for different
    // renderers.
    CHostPresetData* preset = LocateHostPresetData(host);
    if (preset == nullptr)
        return nullptr;
    for (CRendererPresetData& entry : preset->m_vecRenderers) {
        if (entry.m_nRendererId == renderer)
            return &entry;
    }
    return nullptr;
}

CRendererPresetData* RUZOrAvaruziVazoridu::LocateRendererPresetData(int host,
                                                                    const std::string& name)
{
    CHostPresetData* preset = LocateHostPresetData(host);
    if (preset == nullptr)
        return nullptr;
    for (CRendererPresetData& entry : preset->m_vecRenderers) {
        if (EqualNoCase(entry.m_strRendererName, name))
            return &entry;
    }
    return nullptr;
}

// Presets are searched before the two fixed ids, so a preset's own name wins. An id that is
// neither listed nor fixed gives an empty text.
std::string RUZOrAvaruziVazoridu::GetCurrentHost() const
{
    for (const CHostPresetData& host : m_vecHostPresets) {
        if (host.m_nHostId == m_nTargetHostId)
            return host.m_strHostName;
    }
    if (m_nTargetHostId == -1)
        return "Custom";
    if (m_nTargetHostId == -2)
        return "Canvas";
    return std::string();
}

// Gives "Host|Renderer" for a listed pair. A listed host without the target renderer gives an
// empty text, not the host's name; a host that is not listed falls back to GetCurrentHost, for
// example "Custom".
std::string RUZOrAvaruziVazoridu::GetCurrentHostAndRenderer() const
{
    for (const CHostPresetData& host : m_vecHostPresets) {
        if (host.m_nHostId != m_nTargetHostId)
            continue;
        for (const CRendererPresetData& renderer : host.m_vecRenderers) {
            if (renderer.m_nRendererId == m_nTargetRendererId)
                return host.m_strHostName + "|" + renderer.m_strRendererName;
        }
        return std::string();
    }
    return GetCurrentHost();
}

// Appends to the text without clearing it, repeating the host before each of its renderers: host A
// with x and y, then host B with z, add "A,x,A,y,B,z".
void RUZOrAvaruziVazoridu::GetHostRenderers(std::string& text) const
{
    for (size_t h = 0; h < m_vecHostPresets.size(); ++h) {
        const CHostPresetData& host = m_vecHostPresets[h];
        for (size_t r = 0; r < host.m_vecRenderers.size(); ++r) {
            if (r > 0)
                text += ",";
            text += host.m_strHostName + "," + host.m_vecRenderers[r].m_strRendererName;
        }
        if (h + 1 < m_vecHostPresets.size())
            text += ",";
    }
}

// Joins the two as they stand, so base must end in a separator if the folder is to lie inside it.
std::string RUZOrAvaruziVazoridu::GetRawLiveTempDir(const std::string& base)
{
    return base + sm_strBucketDirPrepend;
}

bool RUZOrAvaruziVazoridu::GetNewRawLiveTempFile(const std::string& base,
                                                 const std::string& name, std::string& folder,
                                                 std::string& file, eExportFileTypes type,
                                                 bool card)
{
    sm_nLastServedRawFileId = std::rand();
    folder = GetRawLiveTempDir(base);
    std::string extension;
    switch (type) {
    case eEFT_OpenEXR:
        extension = ".exr";
        // The suffix is added to the extension, not put in its place: format 3 gives ".exr.tx",
        // format 2 gives ".exr.tex" and other formats plain ".exr". HDR files do not depend on the
        // format.
        if (m_eProxyFormat == 3)
            extension += ".tx";
        else if (m_eProxyFormat == 2)
            extension += ".tex";
        break;
    case eEFT_RadianceHDR:
        extension = ".hdr";
        break;
    default:
        qDebug("Invalid file type encountered in GetNewRawLiveTempFile!");
        // By now folder and the last served id have changed already; file keeps its old text.
        return false;
    }
    file = folder + name + (card ? sm_strRawFileCardPrepend : sm_strRawFilePrepend) +
           std::to_string(sm_nLastServedRawFileId) + extension;
    return !file.empty();
}

// Assigning through the index adds the id when it is new, so afterwards both maps hold an entry of
// 0 for it, whereas Reset empties the maps.
void RUZOrAvaruziVazoridu::ClearAreaLightCRCs(unsigned id)
{
    sm_mapAreaLightTextureCRCs[id] = 0;
    sm_mapAreaLightTransformCRCs[id] = 0;
}

void RUZOrAvaruziVazoridu::UpdateBackplateDidoData(CCacheColour* a, int widthA, int heightA,
                                                   CCacheColour* b, int widthB, int heightB)
{
    m_BackplateImage.UpdateData(a, widthA, heightA);
    m_BackplateImage2.UpdateData(b, widthB, heightB);
    // The id moves on after both images are updated, so each update ends with a new number: 0
    // after a reset, then 1.
    ++m_nBackplateDataId;
}

// Leaves m_nBackplateDataId alone; Reset sets it back itself.
void RUZOrAvaruziVazoridu::ClearBackplateDidoData()
{
    m_BackplateImage.ClearImageData();
    m_BackplateImage2.ClearImageData();
}
