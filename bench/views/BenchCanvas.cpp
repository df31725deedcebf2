// The canvas with 10 lights on the real controller's render managers: a full refresh (composite
// of the cached slices and the display conversion) at 646 x 323 and 3000 x 1500 with one thread
// and with all threads, one light's drag step (its slice re-rendered, composited and converted)
// at 646 x 323 with 2 threads and with all, an edit up to the live update being ready with the
// renderer map at 646, 1024 and 2048 wide, and the memory a light's slice takes per map.
//
// Usage: bench_canvas [drag steps]   (default 40). The host side of an edit is measured by
// bench_host_live.
#include "PrivateStudioFolders.h"
#include "app/CMainUI.h"
#include "core/CCacheColour.h"
#include "core/CWorkerPool.h"
#include "interfaces/ICanvasHandler.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CHdrCanvas.h"
#include "views/IPixelProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Forwards the canvas's calls to the controller and counts the completions; live updates are
// counted only (sending them is the host link's part).
class CCountingCanvasHandler final : public ICanvasHandler
{
public:
    explicit CCountingCanvasHandler(ICanvasHandler& controller) : m_rController(controller) {}

    void CanvasPropertyChanged(ePropChangeOriginator originator, bool flag) override
    {
        m_rController.CanvasPropertyChanged(originator, flag);
    }
    void CanvasInitialiseUndo(eUndoType type) override { m_rController.CanvasInitialiseUndo(type); }
    void CanvasFinaliseUndo(eUndoType type) override { m_rController.CanvasFinaliseUndo(type); }
    void CanvasUpdateComplete() override { ++m_nCanvasUpdates; }
    void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight&) override {}
    void LiveUpdateComplete() override { ++m_nLiveUpdates; }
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

private:
    ICanvasHandler& m_rController;
};

class CNoProbe final : public IPixelProbe
{
public:
    void OverColour(const Imath::Color4<float>&, unsigned) override {}
};

// Runs the event loop until the counter reaches the target; false after a minute.
bool WaitFor(const int& counter, int target)
{
    QElapsedTimer clock;
    clock.start();
    while (counter < target && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return counter >= target;
}

void SetThreads(int threads)
{
    CRowBandRule::SetIdealThreadCount(threads);
    CWorkerPool::Shared().SetThreadCount(static_cast<unsigned>(std::max(threads, 1)));
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

template <class F> double MillisecondsPerRun(F&& run)
{
    run();
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    while (runs < 5 || clock.elapsed() < 1000)
    {
        run();
        ++runs;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6 / runs;
}

double ResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const std::string folder = home.path().toStdString();
    UsePrivateStudioFolders(folder);
    setenv("OCIO", LUMERIN_OCIO_CONFIG, 0);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int dragSteps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    CMainUI controller;
    if (!controller.Startup(eSUM_Standalone))
        return 1;
    RUZOrAvaruziVazoridu& project = *g_pProjectSettings;
    std::vector<CLNSuperLight*> lights;
    for (unsigned i = 0; i < 10; ++i)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, controller, controller);
        light->m_nNodeId = i + 1;
        light->UpdateDimensions(0.2f + 0.03f * static_cast<float>(i), 0.25f);
        light->UpdatePosition(0.6f * static_cast<float>(i), 0.4f + 0.2f * static_cast<float>(i % 5));
        project.AddNode(light);
        lights.push_back(light);
    }
    const int allThreads = QThread::idealThreadCount();
    std::printf("canvas with %zu lights, ideal thread count %d\n", lights.size(), allThreads);
    CCountingCanvasHandler handler(controller);
    CNoProbe probe;
    bool failed = false;

    for (const int height : {323, 1500})
    {
        SetThreads(allThreads);
        const double before = ResidentMB();
        auto canvas = std::make_unique<CHdrCanvas>(nullptr, height, project, controller, handler,
                                                   controller, controller, controller, controller,
                                                   probe);
        // Every slice of the displayed map, once.
        const int target = handler.m_nCanvasUpdates + 1;
        canvas->UpdateOverlay(true, true, true);
        if (!WaitFor(handler.m_nCanvasUpdates, target))
        {
            std::fprintf(stderr, "the full render of %d rows did not finish\n", height);
            failed = true;
            continue;
        }
        const double slicesMB = ResidentMB() - before;
        const double sliceMB = static_cast<double>(canvas->GetCanvasWidth()) * height *
                               sizeof(CCacheColour) / (1024.0 * 1024.0);
        std::printf("%4dx%-4d one light's slice per map %.2f MB (resident growth for the "
                    "canvas and its %zu slices %.1f MB)\n",
                    canvas->GetCanvasWidth(), height, sliceMB, lights.size(), slicesMB);
        for (const int threads : {1, allThreads})
        {
            SetThreads(threads);
            // Without a current light the canvas composites its cached slices and converts
            // them for display.
            const double refresh =
                MillisecondsPerRun([&] { canvas->PerformMultiSliceRender(false, true, false); });
            const double display =
                MillisecondsPerRun([&] { canvas->RefreshControlImage(false); });
            std::printf("%4dx%-4d %2d threads: full refresh %8.2f ms (display conversion %7.2f "
                        "ms)\n",
                        canvas->GetCanvasWidth(), height, threads, refresh, display);
        }
        if (height != 323)
            continue;
        CLNSuperLight* dragged = lights[5];
        canvas->SetCurrentlySelectedNode(dragged);
        for (const int threads : {2, allThreads})
        {
            SetThreads(threads);
            std::vector<double> steps;
            float longitude = dragged->GetLongitude();
            for (int step = 0; step < dragSteps; ++step)
            {
                longitude += 0.01f;
                dragged->UpdatePosition(longitude, dragged->GetLatitude());
                const int done = handler.m_nCanvasUpdates + 1;
                QElapsedTimer clock;
                clock.start();
                canvas->UpdateOverlay(false, true, false);
                if (!WaitFor(handler.m_nCanvasUpdates, done))
                {
                    failed = true;
                    break;
                }
                steps.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            }
            std::printf(" 646x323  %2d threads: drag step (slice render, composite, display) "
                        "median %6.2f ms over %zu steps\n",
                        threads, Median(steps), steps.size());
        }
        // An edit as the host sees it: the current light's slices re-rendered for the display
        // and the renderer map, composited, and the host map derived (live update ready).
        SetThreads(allThreads);
        for (const int liveHeight : {323, 512, 1024})
        {
            const int resized = handler.m_nLiveUpdates + 1;
            canvas->UpdateLiveResolution(static_cast<unsigned>(liveHeight));
            if (!WaitFor(handler.m_nLiveUpdates, resized))
            {
                failed = true;
                break;
            }
            std::vector<double> edits;
            float longitude = dragged->GetLongitude();
            for (int step = 0; step < dragSteps; ++step)
            {
                longitude += 0.01f;
                dragged->UpdatePosition(longitude, dragged->GetLatitude());
                const int done = handler.m_nLiveUpdates + 1;
                QElapsedTimer clock;
                clock.start();
                canvas->UpdateOverlay(false, false, false);
                if (!WaitFor(handler.m_nLiveUpdates, done))
                {
                    failed = true;
                    break;
                }
                edits.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            }
            std::printf("%4dx%-4d %2d threads: edit to live update ready (both slices, "
                        "composites, host map) median %6.2f ms over %zu edits\n",
                        2 * liveHeight, liveHeight, allThreads, Median(edits), edits.size());
        }
        canvas->SetCurrentlySelectedNode(nullptr);
    }
    if (failed)
        std::fprintf(stderr, "some renders never finished\n");
    return failed ? 1 : 0;
}
