#pragma once

#include "render/CGlowvexCameraCache.h"
#include "render/CGlowvexShader.h"
#include "render/IGlowvex.h"
#include "render/IGlowvexExternalComms.h"
#include "render/IGlowvexHost.h"
#include "render/IGlowvexViewState.h"

#include <Imath/ImathMatrix.h>

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>

class IFunctionalGlowvex;
class IGlobalData;
class IGlowvexInternalComms;
class IGuiGlowvex;
class RUZOrAvaruziVazoridu;

// The application's side of the real-time render view: keeps the renderer in step with the
// project, polls it for new images and answers its callbacks. Every change sent to the renderer
// is bracketed by StopRendering and StartRendering; the brackets nest and only the outermost one
// restarts the renderer. GUI thread only.
class CGlowvexController : public QObject,
                           public IGlowvexExternalComms,
                           public IGlowvex,
                           public IGlowvexHost,
                           public IGlowvexViewState
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 50;

    CGlowvexController(IGlobalData& globalData, IGlowvexInternalComms& comms, IGuiGlowvex& gui,
                       IFunctionalGlowvex& functional, RUZOrAvaruziVazoridu& project);
    ~CGlowvexController() override;

    // Starts the poll timer at 50 ms; false when it cannot be connected.
    bool Startup();
    void Shutdown();
    void SetModelLoading(bool loading) { m_nModelLoadsInFlight = loading ? 1u : 0u; }
    // Whether a load the renderer took has not reported its end yet, or a model waits for it.
    bool IsModelLoading();
    // Whether the last model load that ended read its file.
    bool DidLastModelLoadSucceed() const { return m_bLastModelLoadSucceeded; }
    void ResetCachedParameters();
    QTimer& GetPollTimer() { return m_Timer; }
    // The free camera the view shows, lens, film-back pan and zoom included, into the project's
    // camera. Nothing while another camera is looked through (the project's camera is then the
    // free camera as it was left) or a model loads (the view still shows the camera it had).
    void StoreFreeCamInProject();

    // The environment matrix every SetEnvironmentState starts from.
    static const Imath::M44f sm_mDefaultEnvironment;

    // IGlowvexExternalComms
    void ModelLoaded(const std::string& file, bool success, eUpVector up) override;
    void UpdateInstigated() override {}
    void Error(const char* text) override;
    void Success(const char* text) override;
    CGlowvexCameraCache& AccessCameraCache() override { return m_CameraCache; }
    bool IsInFreecamMode() override;
    bool IsInLightcamMode() override;
    void NotifyLightPaint(const CLightPaintMouseEvent& event) override;
    const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const override;
    void CreateNodeFromPreset(const CLightPaintMouseEvent& event, const CLightPaintData& data,
                              const QString& preset) override;
    void RenderComplete() override;
    void UpdateRenderViewMode(eRenderViewOperationMode mode) override;
    bool GetTimeFrame(double& start, double& end) override;
    void UpdateCamearMatrixInProject(const float* details) override;
    bool LoadDroppedModel(const QString& file) override;
    void ResetFreecamMatrix() override;
    void PositionCurrentNodeViaLightCam() override;

    // IGlowvex
    bool SetHost(IGlowvexHost* host, const wchar_t* name) override;
    bool StartupGlowvex() override;
    bool UpdateGlowvexDirect(const CLiveRenderData& data) override;
    bool UpdateFresnelShaderSettings(eFresnelStyle style, float p1, float p2, float p3, float p4,
                                     float p5) override;
    bool UpdateShaderBalanceSettings(float reflectivity, float luminosity) override;
    bool GetCameraMatrix(float* details, int count) override;
    bool GetCameraWorldLookDirection(Imath::V3f& direction) override;
    bool GetCameraPosition(Imath::V3f& position) override;
    bool GetCameraWorldPosition(Imath::V3f& position) override;
    bool GetCurrentCameraDistance(float& distance) override;
    bool InitialiseModel(const char* file, bool keepInitiated) override;
    bool InitialiseCameraMatrix(float* details, int count) override;
    bool SetUpVector(eUpVector up, bool force) override;
    void LogMessage(const std::string& text) override;
    void SetModelLoadInitiatedFlag() override { m_bModelLoadInitiated = true; }
    void SetLoadedBackplateImageFlag() override { m_bBackplateLoaded = true; }
    bool SetFloorVisibility(bool visible, float level) override;
    bool SetEnvironmentVisibility(bool show, unsigned long colour) override;
    bool SetEnvironmentState(eUpVector up, bool flip, float rotation) override;
    bool SetCameraView(int instance) override;
    bool GetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved) override;
    unsigned GetGlowvexVersion() override;
    bool StopRendering() override;
    bool StartRendering() override;
    bool InitialiseBackplate(const char* file) override;
    bool SetLightPaintMode(eLightPaintMode mode) override;
    bool GetRaytraceOptions(int& depth) override;
    bool SetRaytraceOptions(int depth) override;
    bool SetMaxPasses(unsigned passes) override;
    bool WasModelLoadInitiated() const override { return m_bModelLoadInitiated; }
    void ResetModelLoadInitiated() override { m_bModelLoadInitiated = false; }
    bool PauseSampling(bool pause) override;
    void ViewBeingHidden(bool hidden) override;
    float GetSamplesComplete() override;
    bool DoesGlowvexNeedUpdating() override;
    bool SetTime(float time) override;
    bool SyncRenderViewResolution(unsigned width, unsigned height) override;
    bool CreateAreaLight(int id, const Imath::V3f& position, float a, float b, float c, float d,
                         float e) override;
    bool DeleteAreaLight(int id) override;
    bool UpdateAreaLightTransform(int id, const Imath::M44f& matrix, float width,
                                  float height) override;
    bool UpdateGlowvexAreaLightDirect(int id, unsigned width, unsigned height,
                                      const CCacheColour* pixels) override;

    // IGlowvexHost
    void NotifyMouseEvent(const CLightPaintMouseEvent& event) override;
    void ForceUpdateGlowvexDirect() override;
    void GlowvexSettingsHaveChanged(bool invalidateView) override;
    bool PerformBlockingModelLoad(const char* file, bool flag, bool tempFile) override;
    bool LoadChosenModel(const char* file) override;
    void GetDefaultModel(std::string& path) override;
    bool SwitchToCamera(const char* name, bool pending) override;
    bool SwitchToCamera(int id) override;
    bool SyncToProjectCamera() override;
    void ToggleLightCamMode(bool on) override;
    void SyncToCurrentAnimationFrame() override;
    void UpdateGlowvexFromProject(bool force) override;
    void MoveCamera(float* details) override;
    void ChangeLightPaintMode(eLightPaintMode mode) override;
    void TimeChanged(float time) override;
    void InitialiseUpVector(eUpVector up) override;
    void Get3DModelFilter(std::string& filter) override;
    bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height) override;

    // IGlowvexViewState
    bool GetWindowSize(int& width, int& height) override;
    eUpVector GetUpVector() override;
    eRenderViewOperationMode GetRenderViewMode() override;
    bool IsGlowvexPaused() override { return m_bPaused; }

public Q_SLOTS:
    void slotTimerTick();

private:
    // Runs work between StopRendering and StartRendering.
    template <typename Work>
    auto Bracketed(Work work) -> decltype(work());
    // Hands the file to the renderer; false when it does not take it.
    bool RequestModelLoadNow(const std::string& file);
    // A file the renderer did not take, told to the user; a chosen one gives the project back
    // the model it had.
    void ModelLoadRefused(const std::string& file);
    // The end of a load whose model the project no longer wants: the model asked for since is
    // loaded now.
    void SupersededModelLoaded(const std::string& file, bool success);
    // Brings cameras, canvas and settings of the project to the model the renderer now holds.
    void SyncToLoadedModel();
    // The project's camera, lens and all, in the renderer's units; a lens the renderer refuses
    // leaves it its own lens under the project's matrix.
    bool InitialiseProjectCamera();
    // The project's lens under the renderer's present matrix: the light camera looks through
    // the free camera's lens.
    bool InitialiseProjectLens();

    QTimer m_Timer;
    RUZOrAvaruziVazoridu& m_rProject;
    IGlobalData& m_rGlobalData;
    IGuiGlowvex& m_rGui;
    IFunctionalGlowvex& m_rFunctional;
    IGlowvexInternalComms& m_rComms;
    CGlowvexCameraCache m_CameraCache;
    bool m_bStarted = false;

    // The values last sent to the renderer.
    float m_fReflectivity;
    float m_fLuminosity;
    eFresnelStyle m_eFresnelStyle;
    float m_afFresnel[5];
    eUpVector m_eUpVector;
    eUpVector m_eEnvironmentUpVector;
    bool m_bEnvironmentFlip;
    float m_fEnvironmentRotation;
    int m_nTraceDepth;
    unsigned m_nMaxPasses;
    float m_fTime;
    int m_nEnvironmentWidth;
    int m_nEnvironmentHeight;

    CGlowvexShader m_Shader;
    uint32_t m_nLastPass = 0xFFFFFFFFu;
    uint32_t m_nLastImageCounter = 0xFFFFFFFFu;

    // Loads the renderer took whose ModelLoaded has not run yet. The renderer would take a new
    // file once it has read the last one, before that one's ModelLoaded: a load lasts until its
    // own ModelLoaded, and a model asked for meanwhile waits for it.
    unsigned m_nModelLoadsInFlight = 0;
    // The model asked for while another loads: the last one asked for, loaded once the
    // running load has ended.
    bool m_bModelQueued = false;
    std::string m_strQueuedModel;
    // The file the user chose while it loads, and the project's model before the choice.
    std::string m_strChosenModel;
    std::string m_strModelBeforeChoice;
    bool m_bLastModelLoadSucceeded = true;
    bool m_bModelLoadInitiated = false;
    bool m_bBackplateLoaded = false;
    // The backplate file last reported as not loaded, until one loads.
    std::string m_strRefusedBackplate;
    bool m_bPaused = false;
    bool m_bRememberedPause = false;
    bool m_bShownBefore = false;

    // The stop/start nesting, shared by every instance.
    static int sm_nStartRenderCount;
};
