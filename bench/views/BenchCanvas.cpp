// The canvas with 10 lights on the real controller's render managers: a full refresh (composite
// of the cached slices and the display conversion) at 646 x 323 and 3000 x 1500 with one thread
// and with all threads, beside its floor (the same bands writing the map's floats and the
// picture's bytes once, the least a refresh writes), untransformed and with the sRGB
// display's sRGB view (the studio's canvas starts with it), each also as the CPU time all
// threads spent on it, and with all threads in the sRGB view once more with its translucent
// pixels four at a time, as on a processor without AVX2; one light's drag step (its slice
// re-rendered, composited and converted) at 646 x 323 with 2 threads and with all; an edit up
// to the live update being ready with the renderer map at 646, 1024 and 2048 wide, with when
// the canvas showed the same edit and the page faults an edit takes; and the memory a light's
// slice takes per map.
//
// Usage: bench_canvas [drag steps]   (default 40). The host side of an edit is measured by
// bench_host_live.
#include "CanvasEdits.h"
#include "PrivateStudioFolders.h"
#include "app/CMainUI.h"
#include "core/CCacheColour.h"
#include "core/CWorkerPool.h"
#include "interfaces/ICanvasHandler.h"
#include "render/CBandMap.h"
#include "render/CDisplayConversion.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CHdrCanvas.h"
#include "views/IPixelProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CNoProbe final : public IPixelProbe
{
public:
    void OverColour(const Imath::Color4<float>&, unsigned) override {}
};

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

// CPU time of all the process's threads so far, in milliseconds.
double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A run's wall time and the CPU time all threads spent on it, in milliseconds: on a loaded
// machine the second shows the work apart from the waits for a core.
struct CRunTime
{
    double m_fWall;
    double m_fCpu;
};

template <class F> CRunTime MillisecondsPerRun(F&& run)
{
    run();
    int runs = 0;
    QElapsedTimer clock;
    const double cpu = ProcessCpuMilliseconds();
    clock.start();
    while (runs < 5 || clock.elapsed() < 1000)
    {
        run();
        ++runs;
    }
    return {static_cast<double>(clock.nsecsElapsed()) / 1e6 / runs,
            (ProcessCpuMilliseconds() - cpu) / runs};
}

// The least a full refresh writes: each band of the rule fills its rows of a float map and of
// an RGB888 picture once.
class CWriteFloor
{
public:
    CWriteFloor(int width, int height)
        : m_nWidth(width)
        , m_vecMap(static_cast<size_t>(width) * height)
        , m_vecBytes(static_cast<size_t>(width) * height * 3)
    {
        const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(height));
        for (int i = 0; i < layout.m_nBandCount; ++i)
            m_vecBands.push_back({this, layout.FirstRow(i), layout.EndRow(i)});
        for (CBand& band : m_vecBands)
            m_lstBands.append(&band);
    }

    void Run()
    {
        ++m_fValue;
        CBandMap::Run(m_lstBands, &Fill);
    }

private:
    struct CBand
    {
        CWriteFloor* m_pFloor;
        int m_nFirstRow;
        int m_nEndRow;
    };

    static void Fill(CBand* band)
    {
        CWriteFloor& floor = *band->m_pFloor;
        const size_t first = static_cast<size_t>(band->m_nFirstRow) * floor.m_nWidth;
        const size_t end = static_cast<size_t>(band->m_nEndRow) * floor.m_nWidth;
        const float v = floor.m_fValue;
        std::fill(floor.m_vecMap.begin() + first, floor.m_vecMap.begin() + end,
                  CCacheColour{v, v, v, 1.0f});
        std::fill(floor.m_vecBytes.begin() + 3 * first, floor.m_vecBytes.begin() + 3 * end,
                  static_cast<unsigned char>(v));
    }

    int m_nWidth;
    float m_fValue = 0.0f;
    std::vector<CCacheColour> m_vecMap;
    std::vector<unsigned char> m_vecBytes;
    std::vector<CBand> m_vecBands;
    QList<CBand*> m_lstBands;
};

// Page faults of the process so far that the kernel met without reading a file: each is a page
// of fresh memory being handed out.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
    const std::vector<CLNSuperLight*> lights = AddBenchLights(controller, project);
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
        CWriteFloor floor(canvas->GetCanvasWidth(), height);
        // Untransformed, then with the sRGB display's sRGB view as the studio starts.
        for (const char* view : {"", "sRGB"})
        {
            canvas->ViewSpaceChanged(view, view);
            for (const int threads : {1, allThreads})
            {
                SetThreads(threads);
                // Without a current light the canvas composites its cached slices and converts
                // them for display.
                const CRunTime refresh = MillisecondsPerRun(
                    [&] { canvas->PerformMultiSliceRender(false, true, false); });
                const CRunTime display =
                    MillisecondsPerRun([&] { canvas->RefreshControlImage(false); });
                const CRunTime least = MillisecondsPerRun([&] { floor.Run(); });
                std::printf("%4dx%-4d %2d threads%s: full refresh %8.2f ms (display conversion "
                            "%7.2f ms), floor %6.2f ms, refresh / floor %5.2f; CPU time of all "
                            "threads: refresh %7.2f ms, floor %6.2f ms\n",
                            canvas->GetCanvasWidth(), height, threads,
                            *view ? ", sRGB view" : "", refresh.m_fWall, display.m_fWall,
                            least.m_fWall, refresh.m_fWall / least.m_fWall, refresh.m_fCpu,
                            least.m_fCpu);
                if (!*view || threads == 1)
                    continue;
                // The translucent pixels four at a time, as on a processor without AVX2.
                CDisplayConversion::AllowEightWide(false);
                const CRunTime four = MillisecondsPerRun(
                    [&] { canvas->PerformMultiSliceRender(false, true, false); });
                CDisplayConversion::AllowEightWide(true);
                std::printf("%4dx%-4d %2d threads, sRGB view, translucent pixels four at a time: "
                            "full refresh %8.2f ms, CPU time of all threads %7.2f ms\n",
                            canvas->GetCanvasWidth(), height, threads, four.m_fWall, four.m_fCpu);
            }
        }
        canvas->ViewSpaceChanged("", "");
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
            // The renderer map's resize also re-renders every canvas slice: the edits start once
            // both are in, so no series waits behind them.
            const int redrawn = handler.m_nCanvasUpdates + 1;
            if (!SetLiveHeight(*canvas, handler, liveHeight)
                || !WaitFor(handler.m_nCanvasUpdates, redrawn))
            {
                failed = true;
                break;
            }
            const long faultsBefore = MinorFaults();
            std::vector<double> edits;
            std::vector<double> shown;
            for (int step = 0; step < dragSteps; ++step)
            {
                double shownAt = 0.0;
                const double edit = TimeLiveEdit(*canvas, handler, *dragged, &shownAt);
                if (edit < 0.0)
                {
                    failed = true;
                    break;
                }
                edits.push_back(edit);
                shown.push_back(shownAt);
            }
            const double faults = static_cast<double>(MinorFaults() - faultsBefore)
                                  / static_cast<double>(std::max<size_t>(edits.size(), 1));
            std::printf("%4dx%-4d %2d threads: edit to live update ready (both slices, "
                        "composites, host map) median %6.2f ms over %zu edits (canvas shown "
                        "at %6.2f ms; %.0f page faults an edit)\n",
                        2 * liveHeight, liveHeight, allThreads, Median(edits), edits.size(),
                        Median(shown), faults);
        }
        canvas->SetCurrentlySelectedNode(nullptr);
    }
    if (failed)
        std::fprintf(stderr, "some renders never finished\n");
    return failed ? 1 : 0;
}
