/*
 * Connects the Qt render view, the project settings and the renderer: project values go out as
 * requests through m_rComms, and results come back through a polling timer and through
 * ModelLoaded. Work that changes the renderer sits between StopRendering and StartRendering, whose
 * shared count lets such pairs nest. Several setters remember the last value the renderer took and
 * skip an equal one. Model loads run one at a time, with a single waiting place for the newest
 * request. StartupGlowvex has to run before model loads and the remembering setters are let
 * through, while Startup only sets the polling going.
 */
#include "render/CGlowvexController.h"

#include "core/CCoordinateTransforms.h"
#include "core/eCameraDetails.h"
#include "kit/IGlobalData.h"
#include "kit/eBackgroundMode.h"
#include "render/IFunctionalGlowvex.h"
#include "render/IGuiGlowvex.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CLightPaintMouseEvent.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;
// Event kinds and buttons of the render view's mouse events.
constexpr uint32_t kMoveEvent = 2;
constexpr uint32_t kLeftButton = 1;
// These two ids must match the ones CGlowvexCameraCache gives its first two entries.
constexpr int kFreeCam = -1;
constexpr int kLightCam = -2;

} // namespace

// Static, so the nesting depth is shared by all controller objects, not kept per object.
int CGlowvexController::sm_nStartRenderCount = 0;

// With Imath's row vectors this sends Y to Z and Z to -Y, a quarter turn about X.
// SetEnvironmentState starts from it and undoes the turn when Y is up.
const Imath::M44f CGlowvexController::sm_mDefaultEnvironment(1, 0, 0, 0,
                                                             0, 0, 1, 0,
                                                             0, -1, 0, 0,
                                                             0, 0, 0, 1);

// The camera cache gets the controller itself as its IGlowvex, so a cache refresh comes back
// through GetCameraDetails below.
CGlowvexController::CGlowvexController(IGlobalData& globalData, IGlowvexInternalComms& comms,
                                       IGuiGlowvex& gui, IFunctionalGlowvex& functional,
                                       RUZOrAvaruziVazoridu& project)
    : m_Timer(this), m_rProject(project), m_rGlobalData(globalData), m_rGui(gui),
      m_rFunctional(functional), m_rComms(comms), m_CameraCache(*this)
{
    ResetCachedParameters();
}

CGlowvexController::~CGlowvexController() = default;

// Runs one piece of work with rendering stopped and hands back the work's own result; whether the
// stop or the restart succeeded does not show in it.
template <typename Work>
auto CGlowvexController::Bracketed(Work work) -> decltype(work())
{
    StopRendering();
    auto result = work();
    StartRendering();
    return result;
}

bool CGlowvexController::Startup()
{
    // The timer starts only once the connection holds. Call this once: a second connect would run
    // slotTimerTick twice per timeout.
    if (!connect(&m_Timer, &QTimer::timeout, this, &CGlowvexController::slotTimerTick))
        return false;
    m_Timer.start(kPollIntervalMs);
    return true;
}

// Ends the polling only; m_bStarted stays set, so requests still go through afterwards.
void CGlowvexController::Shutdown()
{
    m_Timer.stop();
}

// True from the moment a load is accepted or queued until its ModelLoaded has brought the project
// and renderer into step. StoreFreeCamInProject relies on it.
bool CGlowvexController::IsModelLoading()
{
    const bool loading = m_nModelLoadsInFlight > 0 || m_bModelQueued;
    qDebug().noquote() << QString("IsModelLoading: ") + (loading ? "true" : "false");
    return loading;
}

// Sets the remembered values that the setters compare against. Some starting values are chosen to
// differ from what is sent later: the rotation of 1000 never equals the 0 that
// UpdateGlowvexFromProject passes, so the first environment state is sent. A width and height of 0
// likewise differ from the sizes UpdateGlowvexDirect accepts, so the first live image sets the
// canvas size.
void CGlowvexController::ResetCachedParameters()
{
    m_fReflectivity = 0.5f;
    m_fLuminosity = 0.5f;
    m_eFresnelStyle = FS_NONE;
    m_afFresnel[0] = m_afFresnel[1] = m_afFresnel[2] = 99.9f;
    m_afFresnel[3] = 2.0f;
    m_afFresnel[4] = 0.0f;
    m_eUpVector = static_cast<eUpVector>(0);
    m_eEnvironmentUpVector = static_cast<eUpVector>(0);
    m_bEnvironmentFlip = false;
    m_fEnvironmentRotation = 1000.0f;
    m_nTraceDepth = -1;
    m_nMaxPasses = 0xFFFFFFFFu;
    m_fTime = 0.0f;
    m_nEnvironmentWidth = 0;
    m_nEnvironmentHeight = 0;
}

void CGlowvexController::Error(const char* text)
{
    qDebug().noquote() << QString("Glowvex Error: ") + text;
}

void CGlowvexController::Success(const char* text)
{
    qDebug().noquote() << QString("Glowvex Msg: ") + text;
}

void CGlowvexController::LogMessage(const std::string& text)
{
    Success(text.c_str());
}

// ---- Poll ----

void CGlowvexController::slotTimerTick()
{
    // Both questions must be answered before anything is touched; otherwise the tick is dropped
    // and the next one tries again with the old counter and pass.
    int pass = 0;
    unsigned counter = 0;
    if (!m_rComms.RequestGetCurrentlyAvailablePass(pass, counter))
        return;
    unsigned status = 0;
    if (!m_rComms.RequestGetCurrentRenderStatus(status))
        return;
    bool sync = false;
    // The status arrives unsigned, and the cast lets the -1 case match.
    switch (static_cast<int>(status)) {
    case 0:
    case 1:
        break;
    case 2:
        sync = true;
        break;
    // In these two states the image is fetched only if the counter has moved since the last tick,
    // which saves copying the same picture again.
    case -1:
    case 3:
        sync = counter != m_nLastImageCounter;
        break;
    default:
        qDebug() << "Un-handled render status!!!";
        break;
    }
    if (sync) {
        const unsigned passes = static_cast<unsigned>(pass);
        // Polling slows down as passes add up: pass 2 gives 50 ms, pass 5 gives 100 ms and pass 9
        // gives 250 ms.
        m_Timer.setInterval(passes <= 2 ? 50 : passes <= 8 ? 100 : 250);
        m_rGui.SyncGlowvexImageView();
    }
    m_rGui.RefreshView();
    // Status -1 leaves the last pass alone, so GetSamplesComplete goes on reporting the progress
    // reached before.
    if (static_cast<int>(status) != -1)
        m_nLastPass = static_cast<uint32_t>(pass);
    // Stored last, because the switch above compares the new counter with the old one.
    m_nLastImageCounter = counter;
}

// ---- Start and stop nesting ----

bool CGlowvexController::StopRendering()
{
    // Before StartupGlowvex neither this nor StartRendering counts or sends anything, so early
    // pairs stay balanced.
    if (!m_bStarted)
        return false;
    // Only the outermost stop reaches the renderer. Stop, stop, start, start takes the count 0, 1,
    // 2, 1, 0: the first stop and the last start send a request, the inner pair just counts.
    if (sm_nStartRenderCount < 1 && !m_rComms.RequestStopRendering()) {
        Error("Could not stop glowvex rendering.");
        return false;
    }
    ++sm_nStartRenderCount;
    return true;
}

bool CGlowvexController::StartRendering()
{
    if (!m_bStarted)
        return false;
    // The value before the decrement decides: 2 or more means an outer caller still wants
    // rendering stopped, so no request is sent.
    const int before = sm_nStartRenderCount--;
    if (before >= 2)
        return true;
    if (!m_rComms.RequestStartRendering()) {
        Error("Could not start glowvex rendering.");
        return false;
    }
    return true;
}

// ---- IGlowvexExternalComms ----

void CGlowvexController::ModelLoaded(const std::string& file, bool success, eUpVector up)
{
    // Held stopped until the end, so the stops and starts inside the sync below merely count and
    // the renderer restarts once with everything in place.
    StopRendering();
    // A queued file means that the load just finished is out of date, so its model is not taken
    // into the project.
    if (m_bModelQueued) {
        SupersededModelLoaded(file, success);
        StartRendering();
        return;
    }
    Success(("Model " + file + (success ? " loaded" : " not loaded")).c_str());
    m_bLastModelLoadSucceeded = success;
    // Compared and cleared first, so the failure branch below still knows that the user picked
    // this file.
    const bool chosen = !m_strChosenModel.empty() && m_strChosenModel == file;
    if (chosen)
        m_strChosenModel.clear();
    if (success) {
        m_rProject.m_strGlowvexModel = file;
        // A non-zero up vector came with the model: the GUI locks its choice and the project takes
        // the value. This must precede SyncToLoadedModel, which sends the project's up vector to
        // the renderer.
        m_rGui.LockUpVector(up != 0);
        if (up != 0)
            m_rProject.m_eGlowvexUpVector = up;
    } else {
        m_rGui.ShowError("Failed to load model\n\n [" + file + "]");
        if (chosen) {
            // The renderer keeps the model it had, and so does the project.
            if (m_rProject.m_strGlowvexModel == file)
                m_rProject.m_strGlowvexModel = m_strModelBeforeChoice;
            QString reason;
            m_rComms.RequestGetModelLoadError(reason);
            m_rGui.ShowModelLoadFailure(file, reason.toStdString());
        }
    }
    // Runs after a failed load too, so that project, camera list and view match whatever model the
    // renderer now holds.
    SyncToLoadedModel();
    // Only the recorded temporary scene file is removed, and only once it is the one loaded.
    if (!m_rProject.m_strGlowvexTempSceneFile.empty() &&
        m_rProject.m_strGlowvexTempSceneFile == file) {
        QFile::remove(QString::fromStdString(file));
        // The success branch above has just recorded the temporary file as the project's model; it
        // is gone from disk now, so the name must not stay.
        if (success)
            m_rProject.m_strGlowvexModel.clear();
        m_rProject.m_strGlowvexTempSceneFile.clear();
    }
    m_bModelLoadInitiated = false;
    // Lowered only after the sync. While the count is above 0, StoreFreeCamInProject does nothing,
    // which keeps the renderer's camera after the load from overwriting the project's own during
    // SyncToLoadedModel.
    if (m_nModelLoadsInFlight > 0)
        --m_nModelLoadsInFlight;
    m_rFunctional.ModelLoaded();
    StartRendering();
}

// Handles a load that finished after another file was asked for. The caller has made sure that one
// is queued and holds rendering stopped around this call.
void CGlowvexController::SupersededModelLoaded(const std::string& file, bool success)
{
    // Takes the name out and empties the waiting place, so that a request made from here on can
    // queue again.
    const std::string next = std::exchange(m_strQueuedModel, std::string());
    m_bModelQueued = false;
    Success(("Model " + file + (success ? " loaded" : " not loaded") + " after " + next +
             " was asked for: not kept")
                .c_str());
    // The finished load leaves the count before the next one enters it: 1 goes to 0 here and back
    // to 1 in RequestModelLoadNow.
    if (m_nModelLoadsInFlight > 0)
        --m_nModelLoadsInFlight;
    // A chosen file that gives no model leaves the project with the model the renderer holds.
    if (success && !m_strChosenModel.empty() && m_strChosenModel == next)
        m_strModelBeforeChoice = file;
    std::string& temp = m_rProject.m_strGlowvexTempSceneFile;
    // The temporary file is kept if the next load is for the same file, since it is about to be
    // read again.
    if (!temp.empty() && temp == file && next != file) {
        QFile::remove(QString::fromStdString(file));
        temp.clear();
    }
    // Nothing is synced when the next load starts, because its own ModelLoaded will do that. Only
    // a refusal goes on to the steps below, which settle on the model the renderer has.
    if (RequestModelLoadNow(next))
        return;
    Error("Could not model to load.");
    m_bLastModelLoadSucceeded = false;
    ModelLoadRefused(next);
    SyncToLoadedModel();
    m_bModelLoadInitiated = false;
    m_rFunctional.ModelLoaded();
}

void CGlowvexController::SyncToLoadedModel()
{
    // The image size first: the project's camera, set after it, is seen at the picture's aspect.
    ForceUpdateGlowvexDirect();
    // Sends the settings again, since the remembering setters pass on just what differs from the
    // last accepted value.
    UpdateGlowvexFromProject(false);
    // The list must be fresh before SwitchToCamera looks up the pending name, as the new scene may
    // bring other cameras.
    m_CameraCache.RefreshCameraCache();
    m_rGui.NotifySceneChange();
    // The name was left by SwitchToCamera with pending set, waiting for the scene that holds that
    // camera. It is used once and cleared, even if no camera has it.
    if (!m_rProject.m_strGlowvexPendingCameraName.empty()) {
        const std::string name = m_rProject.m_strGlowvexPendingCameraName;
        SwitchToCamera(name.c_str(), false);
        m_rProject.m_strGlowvexPendingCameraName.clear();
    } else {
        SyncToProjectCamera();
    }
}

// Counts a load only when the renderer accepts it; the matching decrement is in ModelLoaded or
// SupersededModelLoaded.
bool CGlowvexController::RequestModelLoadNow(const std::string& file)
{
    if (!m_rComms.RequestModelLoad(QString::fromStdString(file)))
        return false;
    ++m_nModelLoadsInFlight;
    return true;
}

void CGlowvexController::ModelLoadRefused(const std::string& file)
{
    // Serves mainly a queued choice that is refused later. On a direct request
    // PerformBlockingModelLoad has already emptied m_strChosenModel and puts the old name back
    // itself.
    if (!m_strChosenModel.empty() && m_strChosenModel == file) {
        m_strChosenModel.clear();
        if (m_rProject.m_strGlowvexModel == file)
            m_rProject.m_strGlowvexModel = m_strModelBeforeChoice;
    }
    m_rGui.ShowModelLoadFailure(file, "The renderer did not take the file.");
}

bool CGlowvexController::IsInFreecamMode()
{
    return m_rProject.m_nGlowvexCameraId == kFreeCam;
}

bool CGlowvexController::IsInLightcamMode()
{
    return m_rProject.m_nGlowvexCameraId == kLightCam;
}

void CGlowvexController::NotifyLightPaint(const CLightPaintMouseEvent& event)
{
    m_rFunctional.LightPaintOperation(event);
}

const std::vector<CLightPaintMouseEvent>& CGlowvexController::GetLightPaintEventArray() const
{
    return m_rFunctional.GetLightPaintEventArray();
}

// Turns a light paint click into a place for a new node. The mode picks the UV: reflection and
// illumination need a surface hit, rim uses the view ray and does not, and other modes create
// nothing.
void CGlowvexController::CreateNodeFromPreset(const CLightPaintMouseEvent& event,
                                              const CLightPaintData& data, const QString& preset)
{
    const eLightPaintMode mode = m_rProject.m_eGlowvexLightPaintMode;
    // A distance of exactly -1 marks a ray that met no surface.
    const bool hit = data.GetHitDistance() != -1.0f;
    Imath::V2f uv;
    switch (mode) {
    case eLPM_Reflection:
        if (!hit)
            return;
        uv = data.GetReflectionUV();
        break;
    case eLPM_Illumination:
        if (!hit)
            return;
        uv = data.GetIlluminationUV();
        break;
    case eLPM_Rim:
        uv = data.GetViewRayUV();
        break;
    default:
        return;
    }
    CNodeCreationParams place;
    // U spans a full turn and V half a turn, with V flipped. A UV of (0.25, 0.25) gives longitude
    // pi/2 and latitude 3 pi/4.
    place.m_fLongitude = uv.x * 2.0f * kPi;
    place.m_fLatitude = (1.0f - uv.y) * kPi;
    Imath::V3f camera(0.0f);
    m_rComms.RequestGetCameraWorldTranslation(camera);
    const Imath::V2f view = data.GetViewRayUV();
    Imath::V3f direction;
    // The direction comes from the view ray whatever the mode, with V flipped as for the latitude.
    // Going the hit distance along it from the renderer's camera gives the painted point.
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(Imath::V2f(view.x, 1.0f - view.y),
                                                      direction);
    place.m_vLightPaintPos = camera + direction * data.GetHitDistance();
    place.m_vLightPaintCameraPos = event.m_vCameraPos;
    place.m_nLightPaintMode = mode;
    place.m_bValid = true;
    m_rFunctional.CreateNodeFromPreset(preset, place);
}

// Fetches the image at once instead of leaving it to the next timer tick.
void CGlowvexController::RenderComplete()
{
    m_rGui.SyncGlowvexImageView();
    m_rGui.RefreshView();
}

// The mode lives in the project, so a change marks the project dirty and sends its settings again.
void CGlowvexController::UpdateRenderViewMode(eRenderViewOperationMode mode)
{
    m_rProject.m_nGlowvexViewOpMode = mode;
    GlowvexSettingsHaveChanged(false);
}

bool CGlowvexController::GetTimeFrame(double& start, double& end)
{
    return m_rComms.RequestGetTimeRange(start, end);
}

void CGlowvexController::UpdateCamearMatrixInProject(const float* details)
{
    // The project's camera is the free camera: a light camera drag moves the light instead.
    if (!details || m_rProject.m_nGlowvexCameraId != kFreeCam)
        return;
    // Copies 16 floats, the 4x4 matrix alone; the caller's array must hold at least that many.
    std::copy(details, details + 16, m_rProject.m_Camera.m_mMatrix.getValue());
}

// Goes through LoadChosenModel, so a dropped file that fails to load gives the project its earlier
// model name back.
bool CGlowvexController::LoadDroppedModel(const QString& file)
{
    return LoadChosenModel(file.toStdString().c_str());
}

// Changes the project alone and sends no request here; SyncToProjectCamera is what passes the
// camera on.
void CGlowvexController::ResetFreecamMatrix()
{
    qWarning() << "Resetting freecam matrix";
    m_rProject.Reset(RUZOrAvaruziVazoridu::eRF_CameraOnly);
}

void CGlowvexController::PositionCurrentNodeViaLightCam()
{
    m_rFunctional.PositionCurrentNodeUsingLightCam();
    SyncToProjectCamera();
}

// ---- IGlowvex ----

bool CGlowvexController::SetHost(IGlowvexHost*, const wchar_t*)
{
    return false;
}

// Sends nothing to the renderer. It sets the flag that StopRendering, StartRendering and most
// setters test first, so calls made earlier are refused.
bool CGlowvexController::StartupGlowvex()
{
    Success("Starting Up Glowvex");
    m_bStarted = true;
    Success("Initial Glowvex initialisation complete");
    return true;
}

bool CGlowvexController::UpdateGlowvexDirect(const CLiveRenderData& data)
{
    if (!m_bStarted)
        return false;
    // Held to the end of the call, because the pixel pointer and the size must stay in step while
    // the renderer reads them. The mutex is recursive, so a caller that already holds it can still
    // call in.
    const std::lock_guard<std::recursive_mutex> lock(data.GetMutex());
    const int width = data.GetWidth();
    const int height = data.GetHeight();
    const CCacheColour* pixels = data.GetImage();
    // Checked before StopRendering, so this return needs no matching start; the later ones each
    // make their own.
    if (!pixels || width < 1 || height < 1) {
        Error("Live update failed");
        return false;
    }
    StopRendering();
    // The canvas is set up again only when the size changes; updates of the same size go straight
    // to the pixels.
    if (width != m_nEnvironmentWidth || height != m_nEnvironmentHeight) {
        m_nEnvironmentWidth = width;
        m_nEnvironmentHeight = height;
        if (!m_rComms.RequestChangeProperties(width, height, 4, 32)) {
            Error("Could not initialise Glowvex canvas properties.");
            Error("Live update failed");
            StartRendering();
            return false;
        }
    }
    if (!m_rComms.RequestLiveUpdate(pixels, static_cast<unsigned>(width), true)) {
        Error("Live update failed");
        StartRendering();
        return false;
    }
    Success("Performed Live update");
    StartRendering();
    return true;
}

bool CGlowvexController::UpdateFresnelShaderSettings(eFresnelStyle style, float p1, float p2,
                                                     float p3, float p4, float p5)
{
    if (!m_bStarted)
        return false;
    const float values[5] = {p1, p2, p3, p4, p5};
    // Exact comparison is enough, because the remembered floats are copies of values passed in
    // earlier.
    if (style == m_eFresnelStyle && std::equal(values, values + 5, m_afFresnel))
        return true;
    // The shader carries the reflectivity and luminosity last accepted, not the project's newest.
    // UpdateShaderBalanceSettings sends those separately.
    for (float& c : m_Shader.m_afColour)
        c = m_fReflectivity;
    m_Shader.m_fValue = m_fLuminosity;
    m_Shader.m_eFresnelStyle = style;
    std::copy(values, values + 5, m_Shader.m_afFresnel);
    if (!m_rComms.RequestShaderUpdate(m_Shader))
        return false;
    // Remembered only after the renderer accepted them, so a refused update is tried again on the
    // next call.
    m_eFresnelStyle = style;
    std::copy(values, values + 5, m_afFresnel);
    return true;
}

bool CGlowvexController::UpdateShaderBalanceSettings(float reflectivity, float luminosity)
{
    if (!m_bStarted)
        return false;
    // The request takes luminosity first, the reverse of this method's own parameters.
    const bool sent = m_rComms.RequestDiffuseReflectionUpdate(luminosity, reflectivity);
    if (sent) {
        m_fReflectivity = reflectivity;
        m_fLuminosity = luminosity;
    }
    return sent;
}

bool CGlowvexController::GetCameraMatrix(float* details, int count)
{
    if (!m_bStarted)
        return false;
    // The caller states the size of its array, which must be exactly CD_COUNT floats, since the
    // request is given no length.
    if (!details || count != CD_COUNT) {
        Error("Camera matrix destination is incorrect size.");
        return false;
    }
    if (!m_rComms.RequestGetCameraMatrix(details)) {
        Error("Could not retrieve camera matrix details.");
        return false;
    }
    return true;
}

bool CGlowvexController::GetCameraWorldLookDirection(Imath::V3f& direction)
{
    return m_rComms.RequestGetCameraWorldLookPos(direction);
}

bool CGlowvexController::GetCameraPosition(Imath::V3f& position)
{
    float details[CD_COUNT];
    if (!GetCameraMatrix(details, CD_COUNT))
        return false;
    // Elements 12 to 14 are the translation in the last row of the matrix.
    position = Imath::V3f(details[12], details[13], details[14]);
    return true;
}

bool CGlowvexController::GetCameraWorldPosition(Imath::V3f& position)
{
    Imath::V3f local;
    int up = 0;
    // Uses the up vector the renderer has now, not the project's, because the position just read
    // is in the renderer's space.
    if (!GetCameraPosition(local) || !m_rComms.RequestGetUpVector(up))
        return false;
    CCoordinateTransforms::ToWorld(local, CCoordinateTransforms::eHostRendererSpace, position,
                                   static_cast<eUpVector>(up));
    return true;
}

bool CGlowvexController::GetCurrentCameraDistance(float& distance)
{
    Imath::V3f position;
    if (!GetCameraPosition(position))
        return false;
    // This is the distance from the origin of the camera's space, not from a model or a focus
    // point.
    distance = position.length();
    return true;
}

bool CGlowvexController::InitialiseModel(const char* file, bool keepInitiated)
{
    if (!m_bStarted)
        return false;
    const bool named = file && *file;
    std::string path = named ? file : "";
    // A null or empty name stands for the default model in the application directory.
    if (!named)
        GetDefaultModel(path);
    StopRendering();
    bool accepted = true;
    if (m_nModelLoadsInFlight > 0) {
        // The renderer reads one file at a time: the last one asked for follows the running
        // load, whose model the project then no longer takes.
        m_strQueuedModel = path;
        // Queued counts as accepted, and a refusal shows only later in SupersededModelLoaded.
        // There is one place: if A is loading and B then C are asked for, C replaces B and B is
        // never read.
        m_bModelQueued = true;
    } else {
        accepted = RequestModelLoadNow(path);
    }
    if (accepted) {
        // A named file with keepInitiated leaves the flag as it was; in the other cases it is set
        // here and cleared once the load has been dealt with.
        if (!named || !keepInitiated)
            m_bModelLoadInitiated = true;
    } else {
        Error(named ? "Could not model to load." : "Could not load model.");
        ModelLoadRefused(path);
    }
    StartRendering();
    return accepted;
}

bool CGlowvexController::InitialiseCameraMatrix(float* details, int count)
{
    if (!m_bStarted)
        return false;
    if (!details || count != CD_COUNT) {
        Error("Camera matrix is invalid.");
        return false;
    }
    if (!m_rComms.RequestSetCameraMatrix(details)) {
        Error("Could not set camera matrix details.");
        return false;
    }
    return true;
}

// Sends pose and lens together, and falls back to the matrix request if the renderer refuses them.
// The fallback counts as success although the lens is then the renderer's.
bool CGlowvexController::InitialiseProjectCamera()
{
    if (!m_bStarted)
        return false;
    float details[CD_COUNT];
    m_rProject.m_Camera.ToRendererDetails(details);
    if (m_rComms.RequestSetCameraDetails(details))
        return true;
    Error("Could not set camera details: keeping the renderer's lens.");
    return InitialiseCameraMatrix(details, CD_COUNT);
}

// Gives the renderer the project's lens without moving its camera: the current details are read,
// the values from CD_APERTURE to the end are replaced with the project's, and the whole is sent
// back.
bool CGlowvexController::InitialiseProjectLens()
{
    float details[CD_COUNT];
    if (!GetCameraMatrix(details, CD_COUNT))
        return false;
    float project[CD_COUNT];
    m_rProject.m_Camera.ToRendererDetails(project);
    std::copy(project + CD_APERTURE, project + CD_COUNT, details + CD_APERTURE);
    if (m_rComms.RequestSetCameraDetails(details))
        return true;
    Error("Could not set camera details: keeping the renderer's lens.");
    return false;
}

// Saves the renderer's camera before a switch, so the free camera can return as it was left. Call
// it before m_nGlowvexCameraId changes, as the id tells whether the view is the free camera.
// During a load it does nothing, so the project's camera survives.
void CGlowvexController::StoreFreeCamInProject()
{
    float details[CD_COUNT];
    if (m_rProject.m_nGlowvexCameraId != kFreeCam || IsModelLoading() ||
        !GetCameraMatrix(details, CD_COUNT))
        return;
    m_rProject.m_Camera.FromRendererDetails(details);
}

bool CGlowvexController::SetUpVector(eUpVector up, bool force)
{
    if (!m_bStarted)
        return false;
    if (up == m_eUpVector)
        return true;
    if (!m_rComms.RequestSetUpVector(static_cast<int>(up), force)) {
        Error("Could not set Up Vector.");
        return false;
    }
    // Set only on success, so after a refusal the same value is sent again.
    m_eUpVector = up;
    return true;
}

// Nothing is remembered for the floor, so each call sends a request.
bool CGlowvexController::SetFloorVisibility(bool visible, float level)
{
    if (!m_bStarted)
        return false;
    if (!m_rComms.RequestSetFloorVisibility(visible, level)) {
        Error("Could not set floor visibility.");
        return false;
    }
    return true;
}

bool CGlowvexController::SetEnvironmentVisibility(bool show, unsigned long colour)
{
    if (!m_bStarted)
        return false;
    if (!m_rComms.RequestSetEnvironmentVisibility(show, colour, false)) {
        Error("Could not set environment visibility.");
        return false;
    }
    return true;
}

bool CGlowvexController::SetEnvironmentState(eUpVector up, bool flip, float rotation)
{
    if (!m_bStarted)
        return false;
    if (up == m_eEnvironmentUpVector && flip == m_bEnvironmentFlip &&
        rotation == m_fEnvironmentRotation)
        return true;
    Imath::M44f matrix = sm_mDefaultEnvironment;
    const float sign = flip ? -1.0f : 1.0f;
    // Negating the first row mirrors the environment along X.
    for (int c = 0; c < 4; ++c)
        matrix[0][c] *= sign;
    // This turn cancels the one in the default matrix. For Y up, with no flip and rotation 0, the
    // result is the identity, apart from rounding.
    if (up == eUpVector_Y)
        matrix.rotate(Imath::V3f(-kPi / 2.0f, 0.0f, 0.0f));
    // Imath's rotate multiplies from the left, so this turns the environment about its own Y axis
    // before the turns already in the matrix.
    matrix.rotate(Imath::V3f(0.0f, rotation, 0.0f));
    if (!m_rComms.RequestSetEnvironmentMatrix(matrix.getValue())) {
        Error("Could not set environment state.");
        return false;
    }
    m_eEnvironmentUpVector = up;
    m_bEnvironmentFlip = flip;
    m_fEnvironmentRotation = rotation;
    return true;
}

bool CGlowvexController::SetCameraView(int instance)
{
    if (!m_bStarted)
        return false;
    if (!m_rComms.RequestSetCameraView(instance)) {
        Error("Could not set camera count.");
        return false;
    }
    // The cache follows only after the renderer has accepted the view. An id missing from the list
    // leaves the cache as it was and does not change the result.
    m_CameraCache.SetCurrentCamera(instance);
    return true;
}

// RefreshCameraCache calls this and keeps the array it delivers; on false it keeps its old list.
bool CGlowvexController::GetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved)
{
    if (!m_bStarted)
        return false;
    if (!m_rComms.RequestGetCameraDetails(count, cameras, reserved)) {
        Error("Could not get camera count.");
        return false;
    }
    return true;
}

// A result of 0 means that the version could not be read.
unsigned CGlowvexController::GetGlowvexVersion()
{
    unsigned version = 0;
    if (!m_rComms.RequestGetGlowvexVersion(version)) {
        Error("Could not get Glowvex version.");
        return 0;
    }
    return version;
}

// A true result means that the load was tried, not that the file was accepted; m_bBackplateLoaded
// holds the outcome.
bool CGlowvexController::InitialiseBackplate(const char* file)
{
    if (!m_bStarted || !file)
        return false;
    std::string reason;
    m_bBackplateLoaded = m_rComms.RequestBackplateLoad(file, reason);
    if (m_bBackplateLoaded) {
        // Forgetting the refused name after a success means that a later refusal of the same file
        // is shown again.
        m_strRefusedBackplate.clear();
        return true;
    }
    Error("Could not initialise a backplate.");
    // Every settings change loads the backplate again: a file is reported once, by the name
    // the user gave it.
    if (m_strRefusedBackplate != file) {
        m_strRefusedBackplate = file;
        // If the refused file is the converted copy, the message names the project's original
        // backplate instead.
        const bool converted = !m_rProject.m_strGlowvexBackplateConverted.empty() &&
                               m_rProject.m_strGlowvexBackplateConverted == file;
        m_rGui.ShowBackplateFailure(converted ? m_rProject.m_strGlowvexBackplate : file, reason);
    }
    return true;
}

bool CGlowvexController::SetLightPaintMode(eLightPaintMode mode)
{
    if (!m_bStarted)
        return false;
    // The renderer learns just on or off. Which mode it is stays in the project, where
    // CreateNodeFromPreset reads it.
    if (!m_rComms.RequestSetLightPaintMode(mode != 0)) {
        Error("Could not toggle light paint mode.");
        return false;
    }
    return true;
}

bool CGlowvexController::GetRaytraceOptions(int& depth)
{
    if (!m_bStarted)
        return false;
    if (!m_rComms.RequestGetRaytraceOptions(depth)) {
        Error("Could not get Glowvex ray-trace options.");
        return false;
    }
    return true;
}

bool CGlowvexController::SetRaytraceOptions(int depth)
{
    if (!m_bStarted)
        return false;
    // The remembered depth starts at -1, so the first depth of 0 or more is sent.
    if (depth == m_nTraceDepth)
        return true;
    if (!m_rComms.RequestSetRaytraceOptions(depth)) {
        Error("Could not set Glowvex ray-trace options.");
        return false;
    }
    m_nTraceDepth = depth;
    return true;
}

bool CGlowvexController::SetMaxPasses(unsigned passes)
{
    if (!m_bStarted)
        return false;
    if (passes == m_nMaxPasses)
        return true;
    if (!m_rComms.RequestSetMaxPasses(passes)) {
        Error("Could not set Glowvex max passes option.");
        return false;
    }
    m_nMaxPasses = passes;
    return true;
}

bool CGlowvexController::PauseSampling(bool pause)
{
    // Records what was asked for, whatever the renderer answers; ViewBeingHidden reads it when the
    // view goes away.
    m_bPaused = pause;
    if (!pause)
        m_rGui.BroadcastUnPaused();
    const bool result = m_rComms.RequestPauseSampling(pause);
    m_rGui.SyncPauseButtonState();
    return result;
}

void CGlowvexController::ViewBeingHidden(bool hidden)
{
    if (hidden) {
        // Must be read before PauseSampling, which overwrites m_bPaused with true.
        m_bRememberedPause = m_bPaused;
        PauseSampling(true);
    } else if (!m_bShownBefore) {
        // The first showing starts sampling. Later ones bring back the state from before hiding,
        // so a view the user had paused stays paused.
        m_bShownBefore = true;
        m_bRememberedPause = false;
        PauseSampling(false);
    } else {
        PauseSampling(m_bRememberedPause);
    }
}

// Progress in percent, capped at 100: pass 50 of 200 gives 25, and pass 250 of 200 gives 100. No
// pass yet gives 0, and the test for a maximum of 0 avoids dividing by it.
float CGlowvexController::GetSamplesComplete()
{
    const unsigned last = m_nLastPass;
    const unsigned maximum = m_rProject.m_nGlowvexMaxPasses;
    if (last == 0)
        return 0.0f;
    if (maximum == 0)
        return 100.0f;
    return std::min(100.0f, static_cast<float>(last) / static_cast<float>(maximum) * 100.0f);
}

bool CGlowvexController::DoesGlowvexNeedUpdating()
{
    const RUZOrAvaruziVazoridu& p = m_rProject;
    // Compares the project with what the setters last got accepted. The single project up vector
    // is checked against both remembered ones, and no flip with rotation 0 is expected, because
    // UpdateGlowvexFromProject sends exactly that.
    const bool same =
        p.m_fGlowvexReflectivity == m_fReflectivity && p.m_fGlowvexLuminosity == m_fLuminosity &&
        static_cast<eFresnelStyle>(p.m_nGlowvexFresnelStyle) == m_eFresnelStyle &&
        p.m_fGlowvexFresnel0Degrees == m_afFresnel[0] &&
        p.m_fGlowvexFresnel90Degrees == m_afFresnel[1] &&
        p.m_fGlowvexFresnelBrdf == m_afFresnel[2] && p.m_fGlowvexFresnelIor == m_afFresnel[3] &&
        p.m_eGlowvexUpVector == m_eUpVector && p.m_eGlowvexUpVector == m_eEnvironmentUpVector &&
        !m_bEnvironmentFlip && m_fEnvironmentRotation == 0.0f;
    return !same;
}

bool CGlowvexController::SetTime(float time)
{
    if (!m_bStarted)
        return false;
    if (time == m_fTime)
        return true;
    if (!m_rComms.RequestSetTimeValue(time)) {
        Error("Could not set Glowvex time parameter.");
        return false;
    }
    m_fTime = time;
    return true;
}

bool CGlowvexController::SyncRenderViewResolution(unsigned width, unsigned height)
{
    unsigned currentWidth = 0;
    unsigned currentHeight = 0;
    // Asks the renderer for its real size rather than trusting a remembered one, so an equal size
    // costs no resize.
    if (!m_rComms.RequestGetCurrentImageSize(currentWidth, currentHeight))
        return false;
    if (currentWidth == width && currentHeight == height)
        return true;
    const bool resized =
        m_rComms.RequestImageResize(static_cast<int>(width), static_cast<int>(height));
    // The view is updated whether or not the resize was accepted; the returned value speaks for
    // the resize alone.
    UpdateRenderView(static_cast<eRenderViewStyle>(m_rProject.m_nRenderViewVisualStyle), width,
                     height);
    return resized;
}

// Only the id is used here. Position and size reach the renderer through UpdateAreaLightTransform.
bool CGlowvexController::CreateAreaLight(int id, const Imath::V3f&, float, float, float, float,
                                         float)
{
    if (!m_bStarted)
        return false;
    return Bracketed([&] { return m_rComms.RequestCreateAreaLight(id); });
}

bool CGlowvexController::DeleteAreaLight(int id)
{
    if (!m_bStarted)
        return false;
    return Bracketed([&] { return m_rComms.RequestDeleteAreaLight(id); });
}

bool CGlowvexController::UpdateAreaLightTransform(int id, const Imath::M44f& matrix, float width,
                                                  float height)
{
    if (!m_bStarted)
        return false;
    // The result tells whether the transform was accepted; the restart that follows does not
    // affect it.
    return Bracketed(
        [&] { return m_rComms.RequestSetAreaLightTransform(id, matrix, width, height); });
}

bool CGlowvexController::UpdateGlowvexAreaLightDirect(int id, unsigned width, unsigned height,
                                                      const CCacheColour* pixels)
{
    if (!m_bStarted)
        return false;
    return Bracketed([&] {
        return m_rComms.RequestLiveAreaLightUpdate(id, static_cast<int>(width),
                                                   static_cast<int>(height), pixels);
    });
}

// ---- IGlowvexHost ----

void CGlowvexController::NotifyMouseEvent(const CLightPaintMouseEvent& event)
{
    // Dragging with the left button and a modifier key held moves the current node, but only in
    // light camera mode and with light painting off.
    if (event.m_nKind == kMoveEvent && event.m_nButton == kLeftButton &&
        event.m_nModifiers != 0 && m_rProject.m_nGlowvexLightCamMode == 1 &&
        m_rProject.m_eGlowvexLightPaintMode == 0)
        m_rFunctional.PositionCurrentNodeUsingLightCam();
}

void CGlowvexController::ForceUpdateGlowvexDirect()
{
    m_rGui.SyncCanvasData();
}

// Marks the project dirty before sending its settings, so the change counts as unsaved even if the
// renderer refuses some of it.
void CGlowvexController::GlowvexSettingsHaveChanged(bool invalidateView)
{
    m_rGlobalData.SetCurrentProjectAsDirty();
    UpdateGlowvexFromProject(false);
    if (invalidateView)
        m_rGui.SetToPotentialInvalidViewState();
}

// Returns once the load is accepted or queued; the outcome arrives later in ModelLoaded. A
// temporary scene is recorded apart from the project's model, so that its file can be deleted
// after loading.
bool CGlowvexController::PerformBlockingModelLoad(const char* file, bool, bool tempFile)
{
    StopRendering();
    // The model asked for now is the one wanted, whoever chose the one before.
    m_strChosenModel.clear();
    const std::string name = file ? file : "";
    std::string& recorded =
        tempFile ? m_rProject.m_strGlowvexTempSceneFile : m_rProject.m_strGlowvexModel;
    const bool changed = recorded != name;
    // Keeps the old name for both failure paths below.
    std::string before = std::exchange(recorded, name);
    bool initialised = false;
    // When memory runs out, swap puts the old name back without needing any more.
    try {
        initialised = InitialiseModel(name.c_str(), true);
    } catch (const std::bad_alloc&) {
        // The caller's command returns the project; the renderer goes on with the model it has.
        recorded.swap(before);
        StartRendering();
        throw;
    }
    if (!initialised) {
        recorded = before;
        StartRendering();
        return false;
    }
    // Asking for the same file again loads it again but does not mark the project dirty.
    if (changed)
        GlowvexSettingsHaveChanged(false);
    StartRendering();
    return true;
}

// Loads a file the user picked and remembers what to go back to. With X in the project, picking A
// and then B while A loads keeps X. If A then loads, SupersededModelLoaded changes that to A, so a
// failing B returns the project to A, otherwise to X.
bool CGlowvexController::LoadChosenModel(const char* file)
{
    const std::string name = file ? file : "";
    // A choice made while another chosen one is loading keeps the model from before the first.
    const std::string before =
        m_strChosenModel.empty() ? m_rProject.m_strGlowvexModel : m_strModelBeforeChoice;
    // The old name had to be read first: this call empties m_strChosenModel and writes the new
    // name into the project.
    if (!PerformBlockingModelLoad(name.c_str(), true, false))
        return false;
    m_strModelBeforeChoice = before;
    m_strChosenModel = name;
    return true;
}

void CGlowvexController::GetDefaultModel(std::string& path)
{
    m_rGlobalData.GetApplicationDirectory(path);
    // Joined with no separator, so the directory has to end in one.
    path += "default.mi";
}

bool CGlowvexController::SwitchToCamera(const char* name, bool pending)
{
    if (pending) {
        // Nothing is switched yet, hence false; SyncToLoadedModel uses the name after the next
        // load.
        m_rProject.m_strGlowvexPendingCameraName = name ? name : "";
        return false;
    }
    const int id = m_CameraCache.GetCameraId(name);
    // The lookup returns -1 both for FreeCam and for an unknown name, so the name is checked as
    // well. An unknown or null name keeps the current camera, which is then just synced again.
    if (id != -1 || (name && std::string(name) == "FreeCam")) {
        StoreFreeCamInProject();
        m_rProject.m_nGlowvexCameraId = id;
    }
    return SyncToProjectCamera();
}

bool CGlowvexController::SwitchToCamera(int id)
{
    // The free camera comes back as it was left.
    StoreFreeCamInProject();
    m_rProject.m_nGlowvexCameraId = id;
    const bool set = m_CameraCache.SetCurrentCamera(id);
    // The sync stands first so that it runs even when the list does not hold the id.
    return SyncToProjectCamera() && set;
}

// Brings the renderer to the camera the project names. The free camera gets pose and lens from the
// project, the light camera just the lens, and a scene camera is selected by id. The light camera
// flag is set to match in each case.
bool CGlowvexController::SyncToProjectCamera()
{
    StopRendering();
    bool result = false;
    const int id = m_rProject.m_nGlowvexCameraId;
    if (id == kFreeCam) {
        m_rProject.m_nGlowvexLightCamMode = 0;
        result = InitialiseProjectCamera();
    } else if (id == kLightCam) {
        m_rProject.m_nGlowvexLightCamMode = 1;
        // The result is ignored: a refused lens still leaves the light camera in use.
        InitialiseProjectLens();
        result = true;
    } else {
        m_rProject.m_nGlowvexLightCamMode = 0;
        result = SetCameraView(id);
    }
    m_rGui.SyncCameraView();
    StartRendering();
    return result;
}

// Changes the flag that NotifyMouseEvent tests, not the camera; the next SyncToProjectCamera sets
// it again from the camera id.
void CGlowvexController::ToggleLightCamMode(bool on)
{
    m_rProject.m_nGlowvexLightCamMode = on ? 1 : 0;
}

void CGlowvexController::SyncToCurrentAnimationFrame()
{
    m_rGui.SyncToCurrentAnimationFrame();
}

void CGlowvexController::UpdateGlowvexFromProject(bool force)
{
    const RUZOrAvaruziVazoridu& p = m_rProject;
    // One stop around the whole list keeps the nested stops from interrupting the renderer again
    // and again. The setters' results are not checked, so a refused one does not hold up the rest.
    StopRendering();
    UpdateFresnelShaderSettings(static_cast<eFresnelStyle>(p.m_nGlowvexFresnelStyle),
                                p.m_fGlowvexFresnel0Degrees, p.m_fGlowvexFresnel90Degrees,
                                p.m_fGlowvexFresnelBrdf, p.m_fGlowvexFresnelIor,
                                p.m_fGlowvexRoughness);
    UpdateShaderBalanceSettings(p.m_fGlowvexReflectivity, p.m_fGlowvexLuminosity);
    SetUpVector(p.m_eGlowvexUpVector, force);
    SetFloorVisibility(p.m_bGlowvexShowFloorPlane, p.m_fGlowvexFloorVisibility);
    SetEnvironmentState(p.m_eGlowvexUpVector, false, 0.0f);
    SetRaytraceOptions(p.m_nGlowvexTraceDepth);
    SetMaxPasses(p.m_nGlowvexMaxPasses);
    SyncRenderViewResolution(static_cast<unsigned>(p.m_nRenderViewWidth),
                             static_cast<unsigned>(p.m_nRenderViewHeight));
    const unsigned long colour = static_cast<unsigned long>(p.m_nGlowvexSolidBgColour);
    // The environment shows only in its own mode, and the backplate gets a file name only in image
    // mode. An unknown mode leaves both as they are.
    switch (p.m_nGlowvexBackgroundMode) {
    case BM_ENVIRONMENT:
        SetEnvironmentVisibility(true, colour);
        InitialiseBackplate("");
        break;
    case BM_IMAGE_FILE:
        SetEnvironmentVisibility(false, colour);
        // The converted copy is preferred; without one the original file is used.
        if (!p.m_strGlowvexBackplateConverted.empty()) {
            InitialiseBackplate(p.m_strGlowvexBackplateConverted.c_str());
        } else {
            qDebug() << "*** Falling back to using background image without incoming colour "
                        "LUT applied.";
            InitialiseBackplate(p.m_strGlowvexBackplate.c_str());
        }
        break;
    case BM_SOLID_COLOUR:
        SetEnvironmentVisibility(false, colour);
        InitialiseBackplate("");
        break;
    default:
        break;
    }
    StartRendering();
}

// The caller must pass CD_COUNT floats, because the count is filled in here rather than taken from
// the caller.
void CGlowvexController::MoveCamera(float* details)
{
    StopRendering();
    InitialiseCameraMatrix(details, CD_COUNT);
    StartRendering();
}

void CGlowvexController::ChangeLightPaintMode(eLightPaintMode mode)
{
    m_rProject.m_eGlowvexLightPaintMode = mode;
    SetLightPaintMode(mode);
}

void CGlowvexController::TimeChanged(float time)
{
    StopRendering();
    SetTime(time);
    // Selects the project's camera again after the time change, within the same stop, so the next
    // image has both.
    SetCameraView(m_rProject.m_nGlowvexCameraId);
    StartRendering();
    m_rGui.RequestGlowvexImageRefresh();
}

void CGlowvexController::InitialiseUpVector(eUpVector up)
{
    m_rGui.InitialiseUpVector(up);
}

void CGlowvexController::Get3DModelFilter(std::string& filter)
{
    m_rFunctional.Get3DModelFilter(filter);
}

bool CGlowvexController::UpdateRenderView(eRenderViewStyle style, unsigned width,
                                          unsigned height)
{
    return m_rGui.UpdateRenderView(style, width, height);
}

// ---- IGlowvexViewState ----

bool CGlowvexController::GetWindowSize(int& width, int& height)
{
    return m_rGui.GetWindowSize(width, height);
}

// Gives the project's choice, which can differ from the renderer's until the next
// UpdateGlowvexFromProject.
eUpVector CGlowvexController::GetUpVector()
{
    return m_rProject.m_eGlowvexUpVector;
}

// The project stores the mode as a number; UpdateRenderViewMode is where it is written.
eRenderViewOperationMode CGlowvexController::GetRenderViewMode()
{
    return static_cast<eRenderViewOperationMode>(m_rProject.m_nGlowvexViewOpMode);
}
