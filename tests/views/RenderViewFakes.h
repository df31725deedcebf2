/*
 * Lets tests run a real CGlowvexController without a renderer or an application behind it.
 * CRenderViewBridge wires the controller to three fakes: requests going down end in
 * CRenderViewComms, which logs or answers them from its public members, while calls going up end
 * in CRenderViewWindows and CRenderViewFunctional. A test sets those members, drives the
 * controller or a page, the latter with SendMouse and Drag, and then reads the log, counters and
 * vectors. A page takes part only after the test has stored it in m_pPage; until then, calls meant
 * for the page do nothing or answer false.
 */
#pragma once

// The render view's test surroundings: a recording fake of the renderer's requests, the render
// controller (the real bridge) over it, and fakes of what the controller asks of the windows
// and of the application. The window fake forwards to a render view page as the application
// controller does.

#include "GlowvexFakes.h"

#include "render/CGlowvexController.h"
#include "render/IFunctionalGlowvex.h"
#include "render/IGuiGlowvex.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLightPaintMouseEvent.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "views/CRenderView.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Records every renderer request with its arguments ("AlterProjectionOffset(-5,3)"); answers
// come from the members. The image is RGBA floats, bottom row first, as the renderer's.
class CRenderViewComms : public IGlowvexInternalComms
{
public:
    // Starts with 4 * 2 * 4 = 32 floats, so a fetch succeeds without any setup; with an empty
    // buffer RequestGetImageData would answer false.
    CRenderViewComms() { SetImage(4, 2, 0.25f); }

    // Logs first and answers afterwards, so a request refused through m_bAnswer still shows up in
    // Count and Calls.
    bool Record(const std::string& call)
    {
        m_vecCalls.push_back(call);
        return m_bAnswer;
    }
    // Matches by prefix, so "Pause" counts both "Pause(true)" and "Pause(false)", while
    // "SetCamera" takes in SetCameraMatrix as well as SetCameraView. An empty prefix counts the
    // whole log.
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& call : m_vecCalls)
            count += call.compare(0, prefix.size(), prefix) == 0;
        return count;
    }
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_vecCalls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }
    // Replaces size and pixels together so that they always agree. The value arrives by copy,
    // which lets callers pass an element of m_vecImage even though assign overwrites that buffer.
    void SetImage(int width, int height, float value)
    {
        m_nWidth = width;
        m_nHeight = height;
        m_vecImage.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, value);
    }

    // A pass the renderer publishes just before the next fetch answers.
    void QueuePass(int width, int height, float value)
    {
        m_Passes.push_back({width, height, value});
    }

    bool RequestGetImageData(float** pixels, int& width, int& height) override
    {
        // Takes one queued pass per fetch, so two queued passes need two fetches to be seen. The
        // pass is used up even if m_bImageReadable then makes this fetch fail.
        if (!m_Passes.empty()) {
            SetImage(m_Passes.front().m_nWidth, m_Passes.front().m_nHeight,
                     m_Passes.front().m_fValue);
            m_Passes.pop_front();
        }
        // On failure the caller's pointer and sizes are left as they were.
        if (!m_bImageReadable || m_vecImage.empty())
            return false;
        *pixels = m_vecImage.data();
        // The pointer handed out aims into m_vecImage and stays owned by this fake. A later
        // SetImage, whether through a queued pass or a resize, may reallocate the buffer and leave
        // the pointer dangling.
        width = m_nWidth;
        height = m_nHeight;
        return true;
    }
    bool RequestImageResize(int width, int height) override
    {
        // Record stands on the left of the && so that the attempt is logged even when
        // m_bResizeAccepted turns it down.
        const bool accepted = Record("ImageResize(" + std::to_string(width) + "," +
                                     std::to_string(height) + ")") &&
                              m_bResizeAccepted;
        // An accepted resize takes effect at once and fills the new size with the old first float,
        // so a uniform image keeps its value: 4x2 at 0.25 resized to 8x4 becomes 128 floats of
        // 0.25. A refused one keeps the old size and pixels.
        if (accepted)
            SetImage(width, height, m_vecImage.empty() ? 0.0f : m_vecImage[0]);
        return accepted;
    }
    bool RequestGetCurrentImageSize(unsigned& width, unsigned& height) override
    {
        width = static_cast<unsigned>(m_nWidth);
        height = static_cast<unsigned>(m_nHeight);
        // The size has been written by now, so it is filled in even when m_bAnswer makes the call
        // report failure.
        return Record("GetImageSize");
    }
    bool RequestStopRendering() override { return Record("Stop"); }
    bool RequestStartRendering() override { return Record("Start"); }
    bool RequestFrameAll() override { return Record("FrameAll"); }
    bool RequestAlterProjectionOffset(int dx, int dy) override
    {
        return Record("AlterProjectionOffset(" + std::to_string(dx) + "," + std::to_string(dy) +
                      ")");
    }
    bool RequestScaleProjectionOffset(float factor) override
    {
        // The factor goes into its own vector instead of the log text, so tests can compare it as
        // a float without depending on how it would be formatted.
        m_vecScales.push_back(factor);
        return Record("ScaleProjectionOffset");
    }
    bool RequestSetCameraMatrix(float* matrix) override
    {
        // Only the 16 matrix floats are replaced; the last five entries of m_afCamera keep their
        // values. m_vCameraWorld and m_vLook don't follow the new matrix, so a test that needs
        // them to agree must set them itself.
        std::memcpy(m_afCamera, matrix, 16 * sizeof(float));
        return Record("SetCameraMatrix");
    }
    bool RequestGetCameraMatrix(float* details) override
    {
        // Copies all 21 floats, so the caller's buffer must have room for 21 and not just for the
        // 16 of a matrix.
        std::memcpy(details, m_afCamera, sizeof(m_afCamera));
        return true;
    }
    bool RequestGetCameraWorldTranslation(Imath::V3f& position) override
    {
        position = m_vCameraWorld;
        return true;
    }
    bool RequestGetCameraWorldLookPos(Imath::V3f& direction) override
    {
        direction = m_vLook;
        return true;
    }
    bool RequestGetUpVector(int& up) override
    {
        up = m_nUp;
        return true;
    }
    bool RequestSetUpVector(int up, bool) override
    {
        m_nUp = up;
        return Record("SetUpVector(" + std::to_string(up) + ")");
    }
    bool RequestGetCurrentRenderStatus(unsigned& status) override
    {
        status = m_nStatus;
        return true;
    }
    bool RequestGetCurrentLoadPercentage(float& load) override
    {
        load = m_fLoad;
        return true;
    }
    bool RequestGetCurrentlyAvailablePass(int& pass, unsigned& counter) override
    {
        pass = m_nPass;
        counter = m_nCounter;
        return true;
    }
    bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) override
    {
        // The distance is copied as raw bytes to its offset in the hit block, and nothing else in
        // the result is touched. This happens before the answer, so it is written for a failed
        // trace too.
        std::memcpy(result.m_aHitBlock + CLightPaintData::sm_nHitDistanceOffset, &m_fHitDistance,
                    sizeof(float));
        return Record("TraceRay(" + std::to_string(x) + "," + std::to_string(y) + ")") &&
               m_bTraceable;
    }
    bool RequestModelLoad(const QString& file) override
    {
        return Record("ModelLoad(" + file.toStdString() + ")");
    }
    bool RequestGetTimeRange(double& start, double& end) override
    {
        // Both ends are written whatever m_bTimeRange says. With the defaults the call succeeds
        // with an empty range, 0 to 0.
        start = m_dStart;
        end = m_dEnd;
        return m_bTimeRange;
    }
    bool RequestSetTimeValue(double time) override
    {
        m_dTime = time;
        return Record("SetTime");
    }
    bool RequestPauseSampling(bool pause) override
    {
        return Record(pause ? "Pause(true)" : "Pause(false)") && m_bPauseAccepted;
    }
    bool RequestGetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved) override
    {
        // The caller's old array is freed here, so *cameras must be null or come from new[]. The
        // caller owns the array that replaces it.
        delete[] *cameras;
        // The first reserved slots are left default constructed for the caller, and the named
        // cameras follow. With reserved = 1 and two names, count is 3, and slots 1 and 2 get the
        // ids 0 and 1.
        count = reserved + static_cast<int>(m_vecCameraNames.size());
        *cameras = new CGlowvexCamera[static_cast<size_t>(count)];
        for (size_t j = 0; j < m_vecCameraNames.size(); ++j)
            (*cameras)[reserved + static_cast<int>(j)].Initialise(static_cast<unsigned>(j),
                                                                  m_vecCameraNames[j].c_str());
        return true;
    }
    bool RequestSetCameraView(int id) override
    {
        return Record("SetCameraView(" + std::to_string(id) + ")");
    }
    // From here on several requests log only a bare name without arguments, so tests can check
    // that they were made and how often, but not with which values.
    bool RequestShaderUpdate(const CGlowvexShader&) override { return Record("ShaderUpdate"); }
    bool RequestDiffuseReflectionUpdate(float, float) override { return Record("Balance"); }
    bool RequestSetFloorVisibility(bool, float) override { return Record("Floor"); }
    bool RequestSetEnvironmentVisibility(bool, unsigned long, bool) override
    {
        return Record("EnvironmentVisibility");
    }
    bool RequestSetEnvironmentMatrix(const float*) override { return Record("EnvironmentMatrix"); }
    bool RequestBackplateLoad(const char* file, std::string&) override
    {
        // A null file is logged as "BackplateLoad()", since appending a null pointer to a
        // std::string is undefined.
        return Record(std::string("BackplateLoad(") + (file ? file : "") + ")");
    }
    bool RequestSetLightPaintMode(bool) override { return Record("LightPaintMode"); }
    bool RequestSetRaytraceOptions(int) override { return Record("Raytrace"); }
    bool RequestSetMaxPasses(unsigned) override { return Record("MaxPasses"); }

    struct Pass
    {
        int m_nWidth;
        int m_nHeight;
        float m_fValue;
    };
    // Consumed from the front, so passes appear in the order they were queued.
    std::deque<Pass> m_Passes;
    // Shared by every request that goes through Record. The flags below refuse a single kind of
    // request and leave the others working.
    bool m_bAnswer = true;
    bool m_bResizeAccepted = true;
    bool m_bImageReadable = true;
    bool m_bTraceable = true;
    bool m_bPauseAccepted = true;
    bool m_bTimeRange = true;
    std::vector<std::string> m_vecCalls;
    std::vector<float> m_vecScales;
    std::vector<float> m_vecImage;
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned m_nStatus = 2;
    float m_fLoad = 0.0f;
    int m_nPass = 0;
    unsigned m_nCounter = 0;
    float m_fHitDistance = 4.0f;
    double m_dStart = 0.0;
    double m_dEnd = 0.0;
    double m_dTime = 0.0;
    int m_nUp = 1;
    Imath::V3f m_vCameraWorld{0.0f, 0.0f, 5.0f};
    Imath::V3f m_vLook{0.0f, 0.0f, -1.0f};
    // Elements 12 to 14 hold the translation 0, 0, 5, which matches the initial m_vCameraWorld.
    float m_afCamera[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1, 36, 0, 0, 36, 1};
    std::vector<std::string> m_vecCameraNames;
};

// What the render controller asks of the application: records light paint, presets and the
// light cam.
class CRenderViewFunctional : public IFunctionalGlowvex
{
public:
    void Get3DModelFilter(std::string& filter) override { filter = "Obj Files (*.obj)"; }
    void CreateNodeFromPreset(const QString& preset, const CNodeCreationParams& place) override
    {
        m_vecPresets.push_back(preset.toStdString());
        // Only the latest placement is kept, while m_vecPresets gathers every preset name.
        m_Place = place;
    }
    bool SelectNodeUsingLightPaint(float, float) override { return false; }
    bool PositionCurrentNodeUsingLightCam() override
    {
        ++m_nLightCamPlacements;
        return true;
    }
    void LightPaintOperation(const CLightPaintMouseEvent& event) override
    {
        m_vecEvents.push_back(event);
    }
    const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const override
    {
        // Returns the live vector, so events painted later show through the same reference, but
        // iterators into it may be invalidated by them.
        return m_vecEvents;
    }
    void ModelLoaded() override { ++m_nModelsLoaded; }

    std::vector<CLightPaintMouseEvent> m_vecEvents;
    std::vector<std::string> m_vecPresets;
    CNodeCreationParams m_Place;
    int m_nLightCamPlacements = 0;
    int m_nModelsLoaded = 0;
};

// The windows as the application controller serves them: each call reaches the page when one
// is attached.
class CRenderViewWindows : public IGuiGlowvex
{
public:
    void SyncCameraView() override
    {
        if (m_pPage)
            m_pPage->SyncCameraView();
    }
    void LockUpVector(bool) override {}
    void RefreshView() override
    {
        if (m_pPage)
            m_pPage->RefreshProgressBar();
    }
    void RequestGlowvexImageRefresh() override
    {
        if (m_pPage)
            m_pPage->RequestGlowvexImageRefresh();
    }
    // Takes the same route as a refresh request, so a page can't tell the two apart.
    void SyncGlowvexImageView() override { RequestGlowvexImageRefresh(); }
    void SyncGuiToCurrentProjectSettings(bool) override
    {
        if (m_pPage)
            m_pPage->SyncGlowvexViewToProjectSettings();
    }
    void SyncCanvasData() override {}
    void NotifySceneChange() override
    {
        if (m_pPage)
            m_pPage->NotifySceneChange();
    }
    void ShowError(const std::string& text) override { m_vecErrors.push_back(text); }
    void ShowBackplateFailure(const std::string& file, const std::string& reason) override
    {
        m_vecErrors.push_back(file + ": " + reason);
    }
    void ShowModelLoadFailure(const std::string& file, const std::string&) override
    {
        // Kept apart from m_vecErrors and without the reason, so a failed model load doesn't count
        // as a shown error.
        m_vecFailures.push_back(file);
    }
    bool GetWindowSize(int& width, int& height) override
    {
        // Without a page the answer is false and the sizes stay untouched.
        return m_pPage && m_pPage->GetGlowvexViewSize(width, height);
    }
    void InitialiseUpVector(eUpVector up) override
    {
        if (m_pPage)
            m_pPage->InitialiseUpVector(up);
    }
    bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height) override
    {
        return m_pPage && m_pPage->UpdateRenderView(style, width, height);
    }
    void BroadcastUnPaused() override
    {
        if (m_pPage)
            m_pPage->BroadcastUnPaused();
    }
    void SyncPauseButtonState() override
    {
        if (m_pPage)
            m_pPage->SyncPauseButtonState();
    }
    void SyncToCurrentAnimationFrame() override
    {
        if (m_pPage)
            m_pPage->SyncToCurrentAnimationFrame();
    }
    void SetToPotentialInvalidViewState() override
    {
        // Counted before the page check, so tests can observe invalidations without having a page.
        ++m_nInvalidations;
        if (m_pPage)
            m_pPage->SetToPotentialInvalidViewState();
    }

    // Not owned: the test must keep the page alive while it is attached, or set this back to null
    // first.
    CRenderView* m_pPage = nullptr;
    std::vector<std::string> m_vecErrors;
    std::vector<std::string> m_vecFailures;
    int m_nInvalidations = 0;
};

// A started render controller over the fakes, on a test project with the shipped colours.
class CRenderViewBridge
{
public:
    CRenderViewBridge() : m_Controller(m_GlobalData, m_Comms, m_Windows, m_Functional, m_Project.m_Project)
    {
        // Sets the process-wide colour configuration before the controller starts, so startup
        // already sees it. CreateFromFile throws if the file can't be loaded, which makes building
        // the bridge fail.
        OCIO_NAMESPACE::SetCurrentConfig(
            OCIO_NAMESPACE::Config::CreateFromFile(RENDERVIEW_TEST_OCIO_CONFIG));
        m_Controller.StartupGlowvex();
    }

    RUZOrAvaruziVazoridu& Project() { return m_Project.m_Project; }

    CTestProject m_Project;
    CRenderViewComms m_Comms;
    CRenderViewWindows m_Windows;
    CRenderViewFunctional m_Functional;
    CFakeGlobalData m_GlobalData;
    // Must stay the last member: it is constructed with references to the ones above, so they have
    // to exist before it and be destroyed after it.
    CGlowvexController m_Controller;
};

// Sends one mouse event with explicit buttons and modifiers (QTest's moves carry no buttons).
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The button is the one that changed and buttons are those held after the event. The widget
    // gets its own coordinates plus the matching global position.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(at), button, buttons, modifiers);
    // Delivery is synchronous, so the handlers have run when this returns and the event can live
    // on the stack.
    QApplication::sendEvent(&widget, &event);
}

// A press, moves through the points and a release, all with one button and the modifiers.
inline void Drag(QWidget& widget, const std::vector<QPoint>& points, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The list must not be empty, because front and back are undefined then. Three points give a
    // press at the first, moves to the second and third and a release at the third; a single point
    // gives a plain click.
    SendMouse(widget, QEvent::MouseButtonPress, points.front(), button, button, modifiers);
    // A move changes no button, so the dragged one is passed only as held.
    for (size_t i = 1; i < points.size(); ++i)
        SendMouse(widget, QEvent::MouseMove, points[i], Qt::NoButton, button, modifiers);
    // Nothing is held any more once the button is up, hence the empty button set.
    SendMouse(widget, QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton, modifiers);
}
