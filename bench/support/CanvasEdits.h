#pragma once

// The canvas's own work for an edit: a canvas with 10 lights on a real controller's render
// managers, one light moved and timed until its live update is ready (the light's slices
// re-rendered for the display and the renderer map, composited, and the host map derived).
// Live updates are counted only; sending them is the host link's part. Needs a QApplication.

#include "app/CMainUI.h"
#include "interfaces/ICanvasHandler.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CHdrCanvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

// Forwards the canvas's calls to the controller and counts the completions.
class CCountingCanvasHandler final : public ICanvasHandler
{
public:
    explicit CCountingCanvasHandler(ICanvasHandler& controller) : m_rController(controller)
    {
        m_Clock.start();
    }

    void CanvasPropertyChanged(ePropChangeOriginator originator, bool flag) override
    {
        m_rController.CanvasPropertyChanged(originator, flag);
    }
    void CanvasInitialiseUndo(eUndoType type) override { m_rController.CanvasInitialiseUndo(type); }
    void CanvasFinaliseUndo(eUndoType type) override { m_rController.CanvasFinaliseUndo(type); }
    void CanvasUpdateComplete() override
    {
        ++m_nCanvasUpdates;
        m_nCanvasShownAt = m_Clock.nsecsElapsed();
    }
    void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight&) override {}
    void LiveUpdateComplete() override
    {
        ++m_nLiveUpdates;
        m_nLiveReadyAt = m_Clock.nsecsElapsed();
    }
    void CanvasLightNodeSelected(int nodeId) override
    {
        m_rController.CanvasLightNodeSelected(nodeId);
    }
    void UpdateCanvas(bool refreshProperties, bool refreshPreviews) override
    {
        m_rController.UpdateCanvas(refreshProperties, refreshPreviews);
    }
    void RefreshCanvas() override { m_rController.RefreshCanvas(); }

    int m_nCanvasUpdates = 0;
    int m_nLiveUpdates = 0;
    // When the last canvas and live updates completed, on m_Clock.
    QElapsedTimer m_Clock;
    qint64 m_nCanvasShownAt = 0;
    qint64 m_nLiveReadyAt = 0;

private:
    ICanvasHandler& m_rController;
};

// Runs the event loop until the counter reaches the target; false after a minute.
inline bool WaitFor(const int& counter, int target)
{
    QElapsedTimer clock;
    clock.start();
    while (counter < target && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return counter >= target;
}

// The 10 lights, made and added to the project.
inline std::vector<CLNSuperLight*> AddBenchLights(CMainUI& controller,
                                                  RUZOrAvaruziVazoridu& project)
{
    std::vector<CLNSuperLight*> lights;
    for (unsigned i = 0; i < 10; ++i)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, controller, controller);
        light->m_nNodeId = i + 1;
        light->UpdateDimensions(0.2f + 0.03f * static_cast<float>(i), 0.25f);
        light->UpdatePosition(0.6f * static_cast<float>(i),
                              0.4f + 0.2f * static_cast<float>(i % 5));
        project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        lights.push_back(light);
    }
    return lights;
}

// Sets the renderer map to 2 x height by height and waits for its first live update.
inline bool SetLiveHeight(CHdrCanvas& canvas, CCountingCanvasHandler& handler, int height)
{
    const int resized = handler.m_nLiveUpdates + 1;
    canvas.UpdateLiveResolution(static_cast<unsigned>(height));
    return WaitFor(handler.m_nLiveUpdates, resized);
}

// Moves the canvas's current light a little; the milliseconds until its live update is ready,
// or -1 when it never comes. With shown, it also waits for the canvas to show the edit and gives
// when it did.
inline double TimeLiveEdit(CHdrCanvas& canvas, CCountingCanvasHandler& handler,
                           CLightNodeBase& light, double* shown = nullptr)
{
    light.UpdatePosition(light.GetLongitude() + 0.01f, light.GetLatitude());
    const int done = handler.m_nLiveUpdates + 1;
    const int canvasDone = handler.m_nCanvasUpdates + 1;
    handler.m_Clock.start();
    canvas.UpdateOverlay(false, false, false);
    if (!WaitFor(handler.m_nLiveUpdates, done) ||
        (shown && !WaitFor(handler.m_nCanvasUpdates, canvasDone)))
        return -1.0;
    if (shown)
        *shown = static_cast<double>(handler.m_nCanvasShownAt) / 1e6;
    return static_cast<double>(handler.m_nLiveReadyAt) / 1e6;
}
