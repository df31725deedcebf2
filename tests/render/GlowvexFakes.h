/*
 * Surrounds a CGlowvexController with fakes so that tests can drive it without a renderer or
 * windows. Requests from the controller land in the fakes, which note the call name, a counter or
 * the latest arguments and answer from public members that a test sets beforehand.
 * CControllerHarness ties the fakes to a test project and starts the controller in its
 * constructor, so whatever startup requests is already recorded when the test body begins. Tests
 * interested in later calls should compare against that state or clear the lists first.
 */
#pragma once

#include "ProjectFakes.h"

#include "core/ZarimDllTypes.h"
#include "kit/CDummySettings.h"
#include "kit/IGlobalData.h"
#include "render/CGlowvexCamera.h"
#include "render/CGlowvexController.h"
#include "render/CGlowvexShader.h"
#include "render/IFunctionalGlowvex.h"
#include "render/IGuiGlowvex.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLightPaintMouseEvent.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <Imath/ImathMatrix.h>

#include <QString>

#include <cstring>
#include <string>
#include <vector>

// The renderer bridge, recording every request by name; answers come from the members.
class CFakeComms : public IGlowvexInternalComms
{
public:
    // Notes the call first and then gives the common answer, so a request that is made to fail
    // through m_bAnswer still shows up in the list.
    bool Record(const std::string& name)
    {
        m_vecCalls.push_back(name);
        return m_bAnswer;
    }
    // Matches whole names, adding 1 for each equal entry: after Stop, Start, Stop, Count("Stop")
    // is 2. A misspelt name gives 0, which a test for absence would accept.
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const std::string& call : m_vecCalls)
            count += call == name;
        return count;
    }

    bool RequestLiveUpdate(const CCacheColour*, unsigned width, bool) override
    {
        // Keeps the width alone; the pixels are not copied, so tests cannot look at them
        // afterwards.
        m_nLiveWidth = width;
        return Record("LiveUpdate");
    }
    bool RequestShaderUpdate(const CGlowvexShader& shader) override
    {
        m_Shader = shader;
        return Record("ShaderUpdate");
    }
    bool RequestDiffuseReflectionUpdate(float diffuse, float reflection) override
    {
        m_fDiffuse = diffuse;
        m_fReflection = reflection;
        return Record("DiffuseReflection");
    }
    bool RequestGetCameraMatrix(float* details) override
    {
        // Copies all 21 floats, so details must have room for that many. The copy is made even
        // when the answer is false.
        std::memcpy(details, m_afCamera, sizeof(m_afCamera));
        // Record stands on the left of && so that the call is noted even if the camera is
        // unreadable; the other way round, short-circuiting would skip it.
        return Record("GetCameraMatrix") && m_bCameraReadable;
    }
    bool RequestGetCameraWorldTranslation(Imath::V3f& position) override
    {
        // Comes from its own member and is not derived from m_afCamera, so a test that moves the
        // camera has to set both to keep them consistent.
        position = m_vCameraWorld;
        return Record("GetCameraWorldTranslation");
    }
    bool RequestModelLoad(const QString& file) override
    {
        // The path is stored even if the load is refused, so a test can see which file was asked
        // for. As with the camera, Record comes before the flag.
        m_strModel = file.toStdString();
        return Record("ModelLoad") && m_bTakesModels;
    }
    // Neither recorded nor governed by m_bAnswer: it succeeds even when other requests are told to
    // fail, and hands over whatever m_strLoadError holds.
    bool RequestGetModelLoadError(QString& error) override
    {
        error = QString::fromStdString(m_strLoadError);
        return true;
    }
    bool RequestSetCameraMatrix(float* matrix) override
    {
        // Replaces the first 16 floats only. The last five keep their values, and a later
        // RequestGetCameraMatrix returns the new matrix together with them.
        std::memcpy(m_afCamera, matrix, 16 * sizeof(float));
        return Record("SetCameraMatrix");
    }
    bool RequestSetUpVector(int up, bool) override
    {
        // Stored where RequestGetUpVector reads it, so a set followed by a get gives the same
        // value back.
        m_nUp = up;
        return Record("SetUpVector");
    }
    bool RequestGetUpVector(int& up) override
    {
        up = m_nUp;
        return Record("GetUpVector");
    }
    bool RequestSetFloorVisibility(bool, float) override { return Record("SetFloor"); }
    bool RequestSetEnvironmentVisibility(bool show, unsigned long, bool) override
    {
        m_bShowSolid = show;
        return Record("SetEnvironmentVisibility");
    }
    bool RequestSetEnvironmentMatrix(const float* m) override
    {
        // Imath takes the 16 values row by row, so m[12], m[13] and m[14] land in the last row,
        // which is the translation in its row-vector convention.
        m_mEnvironment = Imath::M44f(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9],
                                     m[10], m[11], m[12], m[13], m[14], m[15]);
        return Record("SetEnvironmentMatrix");
    }
    bool RequestSetCameraView(int) override { return Record("SetCameraView"); }
    bool RequestGetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved) override
    {
        // The old array is released with delete[], so *cameras must be null or come from new[].
        // The caller owns the replacement.
        delete[] *cameras;
        // The first reserved entries are left default-constructed for the caller, and the named
        // cameras follow. With reserved = 2 and three names, count is 5 and the first name goes to
        // index 2, initialised with number 0.
        count = reserved + static_cast<int>(m_vecCameraNames.size());
        *cameras = new CGlowvexCamera[static_cast<size_t>(count)];
        for (size_t j = 0; j < m_vecCameraNames.size(); ++j)
            (*cameras)[reserved + j].Initialise(static_cast<unsigned>(j),
                                                m_vecCameraNames[j].c_str());
        return Record("GetCameraDetails");
    }
    bool RequestStopRendering() override { return Record("Stop"); }
    bool RequestStartRendering() override { return Record("Start"); }
    bool RequestBackplateLoad(const char* file, std::string&) override
    {
        // Assigning to a std::string needs a non-null file. The error text is left as the caller
        // passed it, also when m_bAnswer makes the load fail.
        m_strBackplate = file;
        return Record("BackplateLoad");
    }
    bool RequestChangeProperties(int a, int b, int c, int d) override
    {
        // Holds the latest four arguments in order; earlier ones are overwritten, though the call
        // list still counts them.
        m_vecProperties = {a, b, c, d};
        return Record("ChangeProperties");
    }
    bool RequestSetLightPaintMode(bool) override { return Record("SetLightPaintMode"); }
    bool RequestSetRaytraceOptions(int) override { return Record("SetRaytraceOptions"); }
    bool RequestSetMaxPasses(unsigned) override { return Record("SetMaxPasses"); }
    bool RequestImageResize(int, int) override { return Record("ImageResize"); }
    bool RequestGetCurrentImageSize(unsigned& width, unsigned& height) override
    {
        width = m_nImageWidth;
        height = m_nImageHeight;
        return Record("GetImageSize");
    }
    bool RequestGetCurrentlyAvailablePass(int& pass, unsigned& counter) override
    {
        // The pass and counter do not advance by themselves. A test imitates rendering progress by
        // changing m_nPass, m_nCounter and m_nStatus between polls.
        pass = m_nPass;
        counter = m_nCounter;
        return Record("GetPass");
    }
    bool RequestGetCurrentRenderStatus(unsigned& status) override
    {
        status = m_nStatus;
        return Record("GetStatus");
    }
    bool RequestPauseSampling(bool pause) override
    {
        // Pausing and resuming are both recorded as "Pause", so this list is what tells them apart
        // and keeps their order.
        m_vecPauses.push_back(pause);
        return Record("Pause");
    }
    bool RequestSetTimeValue(double) override { return Record("SetTime"); }
    bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) override
    {
        m_nTraceX = x;
        m_nTraceY = y;
        // Writes just the hit distance and ray direction into the block, at the offsets
        // CLightPaintData defines; the rest stays as passed in. Both are written even when
        // m_bTraceable makes the trace fail.
        std::memcpy(result.m_aHitBlock + CLightPaintData::sm_nHitDistanceOffset,
                    &m_fHitDistance, sizeof(float));
        std::memcpy(result.m_aHitBlock + CLightPaintData::sm_nRayDirectionOffset,
                    m_afRayDirection, sizeof(m_afRayDirection));
        return Record("TraceRay") && m_bTraceable;
    }
    bool RequestCreateAreaLight(int) override { return Record("CreateAreaLight"); }

    bool m_bAnswer = true;
    // Whether a model load is taken (the renderer refuses one while it reads another).
    bool m_bTakesModels = true;
    std::vector<std::string> m_vecCalls;
    // An identity matrix in the first 16 entries, followed by five more camera values that
    // RequestSetCameraMatrix leaves alone.
    float m_afCamera[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 36, 0, 0, 36, 1};
    bool m_bCameraReadable = true;
    Imath::V3f m_vCameraWorld{0.0f};
    std::string m_strModel;
    std::string m_strLoadError;
    std::string m_strBackplate;
    int m_nUp = 1;
    bool m_bShowSolid = false;
    Imath::M44f m_mEnvironment;
    // One entry per camera reported by RequestGetCameraDetails; empty means that just the reserved
    // entries come back.
    std::vector<std::string> m_vecCameraNames;
    std::vector<int> m_vecProperties;
    unsigned m_nLiveWidth = 0;
    unsigned m_nImageWidth = 0;
    unsigned m_nImageHeight = 0;
    int m_nPass = 0;
    unsigned m_nCounter = 0;
    unsigned m_nStatus = 0;
    std::vector<bool> m_vecPauses;
    float m_fHitDistance = -1.0f;
    float m_afRayDirection[3] = {0.0f, 0.0f, -1.0f};
    bool m_bTraceable = true;
    unsigned m_nTraceX = 0;
    unsigned m_nTraceY = 0;
    CGlowvexShader m_Shader;
    float m_fDiffuse = 0.0f;
    float m_fReflection = 0.0f;
};

// The windows, recording what the render controller asks of them.
class CFakeGui : public IGuiGlowvex
{
public:
    void SyncCameraView() override { m_vecCalls.push_back("SyncCameraView"); }
    // The two states get different names, so Count("Lock") does not include unlocks.
    void LockUpVector(bool lock) override { m_vecCalls.push_back(lock ? "Lock" : "Unlock"); }
    void RefreshView() override { m_vecCalls.push_back("RefreshView"); }
    void RequestGlowvexImageRefresh() override { m_vecCalls.push_back("ImageRefresh"); }
    void SyncGlowvexImageView() override { m_vecCalls.push_back("SyncImage"); }
    // Leaves no trace, like the other empty bodies here, so Count cannot show whether it was
    // called.
    void SyncGuiToCurrentProjectSettings(bool) override {}
    void SyncCanvasData() override { m_vecCalls.push_back("SyncCanvasData"); }
    void NotifySceneChange() override { m_vecCalls.push_back("NotifySceneChange"); }
    void ShowError(const std::string& text) override { m_vecErrors.push_back(text); }
    void ShowBackplateFailure(const std::string& file, const std::string& reason) override
    {
        // Shares m_vecErrors with ShowError, so a test that expects no errors covers both. Model
        // load failures go to m_vecFailures instead.
        m_vecErrors.push_back(file + ": " + reason);
    }
    void ShowModelLoadFailure(const std::string& file, const std::string& reason) override
    {
        m_vecFailures.push_back(file + " | " + reason);
    }
    bool GetWindowSize(int& width, int& height) override
    {
        // The size is filled in even when m_bHasWindow is false, so a caller that ignores the
        // return value would still see 200 x 100.
        width = m_nWidth;
        height = m_nHeight;
        return m_bHasWindow;
    }
    void InitialiseUpVector(eUpVector) override {}
    bool UpdateRenderView(eRenderViewStyle, unsigned, unsigned) override
    {
        m_vecCalls.push_back("UpdateRenderView");
        return true;
    }
    void BroadcastUnPaused() override { m_vecCalls.push_back("UnPaused"); }
    void SyncPauseButtonState() override { m_vecCalls.push_back("SyncPause"); }
    void SyncToCurrentAnimationFrame() override {}
    void SetToPotentialInvalidViewState() override { m_vecCalls.push_back("Invalid"); }

    int Count(const std::string& name) const
    {
        int count = 0;
        for (const std::string& call : m_vecCalls)
            count += call == name;
        return count;
    }

    std::vector<std::string> m_vecCalls;
    std::vector<std::string> m_vecErrors;
    // "file | reason" of each load failure shown to the user.
    std::vector<std::string> m_vecFailures;
    int m_nWidth = 200;
    int m_nHeight = 100;
    bool m_bHasWindow = true;
};

// Takes the place of the node operations: creation, positioning and model-loaded notices are
// counted, while selection by light paint is refused.
class CFakeFunctional : public IFunctionalGlowvex
{
public:
    void Get3DModelFilter(std::string&) override {}
    void CreateNodeFromPreset(const QString& preset, const CNodeCreationParams& place) override
    {
        // Keeps the latest preset and place; m_nCreated shows whether there was more than one
        // creation.
        m_strPreset = preset.toStdString();
        m_Place = place;
        ++m_nCreated;
    }
    bool SelectNodeUsingLightPaint(float, float) override { return false; }
    bool PositionCurrentNodeUsingLightCam() override
    {
        ++m_nPositioned;
        return true;
    }
    void LightPaintOperation(const CLightPaintMouseEvent&) override {}
    const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const override
    {
        // Returns a reference to the list the test fills. LightPaintOperation does not add to it,
        // so paint events must be put there by hand.
        return m_vecEvents;
    }
    void ModelLoaded() override { ++m_nModelLoaded; }

    std::vector<CLightPaintMouseEvent> m_vecEvents;
    std::string m_strPreset;
    CNodeCreationParams m_Place;
    int m_nCreated = 0;
    int m_nPositioned = 0;
    int m_nModelLoaded = 0;
};

// An application with nothing configured: attribute queries fail, live data updates fail, and no
// key or drag state is reported. Marking the project dirty is the one request it counts.
class CFakeGlobalData : public IGlobalData
{
public:
    void GetApplicationDirectory(std::string& path) const override { path = "/opt/lumerin/"; }
    bool CanEditBoxProcessGlobalKeyEvent(unsigned, unsigned) override { return false; }
    void GlobalKeyEvent(unsigned, unsigned) override {}
    void SetCurrentProjectAsDirty() override { ++m_nDirty; }
    int GetRenderThreadCount() const override { return 1; }
    bool DraggingMouse() const override { return false; }
    void SetDraggingNodeOnCanvas(bool) override {}
    unsigned GetCurrentlyLoadedProjectVersion() override { return 0; }
    eDllReturn UpdateLiveData(const CLiveRenderData&, const CLiveRenderData&) override
    {
        return ZARIM_FAILED;
    }
    bool GetApplicationName(char*, int) override { return false; }
    bool GetApplicationName(std::string&) override { return false; }
    IZarimSettings& GetSettingsInterface() override { return scDummySettings; }
    // Reports failure and leaves the output argument untouched, as the other attribute queries do,
    // so callers must have their own value ready.
    eSettingType QueryAttribute(eSettingName, std::string&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, unsigned&) const override { return eST_Failed; }
    eSettingType QueryAttribute(eSettingName, float&) const override { return eST_Failed; }
    eSettingType GetDefaultAttribute(eSettingName, std::string&) const override
    {
        return eST_Failed;
    }
    eSettingType GetDefaultAttribute(eSettingName, unsigned&) const override { return eST_Failed; }
    eSettingType GetDefaultAttribute(eSettingName, float&) const override { return eST_Failed; }

    int m_nDirty = 0;
};

// A started render controller over the fakes and a test project.
class CControllerHarness
{
public:
    CControllerHarness()
        : controller(globalData, comms, gui, functional, project.m_Project)
    {
        // Runs after all members are built, since startup may already call into the fakes.
        controller.StartupGlowvex();
    }

    // Members are built in this order, whatever the initialiser list says. The controller takes
    // the others as arguments, so it must stay last: it is then built after them and destroyed
    // before them.
    CTestProject project;
    CFakeComms comms;
    CFakeGui gui;
    CFakeFunctional functional;
    CFakeGlobalData globalData;
    CGlowvexController controller;
};
