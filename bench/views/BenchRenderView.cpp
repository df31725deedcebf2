// Prints the render view's figures:
//  - one refresh of the picture (pull the renderer image, display transform, 8-bit conversion,
//    paint) at 640x360 and 1920x1080, wall clock and CPU time of every thread, beside its floor:
//    a pass in the same row bands that reads every float pixel once and writes its bytes;
//  - navigation frames per second while the camera is dragged over our renderer's default
//    model, the view at 1920x1080, the process held to two cores (a frame is a drag step and
//    the picture the renderer made for it);
//  - a backplate conversion of an 8192x4096 EXR, and how often a GUI timer of 10 ms fired
//    meanwhile.
//
//   bench_render_view [CORES (default 2)]   (the first CORES of those taskset allows)
#include "RenderViewFakes.h"

#include "core/CWorkerPool.h"
#include "render/CRenditionController.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "views/CBackplateConversion.h"
#include "views/CRenderViewCtrl.h"

#include <OpenImageIO/imageio.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void UseDisplayView(CRenderViewCtrl& ctrl)
{
    ctrl.ViewSpaceChanged("sRGB", "sRGB");
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

struct CTimes
{
    double m_fWall = 1e9; // best milliseconds
    double m_fCpu = 0.0;  // CPU milliseconds of every thread, mean
};

template <class F> CTimes Time(F&& run)
{
    constexpr int repeats = 20;
    CTimes times;
    const double cpuStart = ProcessCpuSeconds();
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        run();
        times.m_fWall = std::min(times.m_fWall, Seconds(start) * 1e3);
    }
    times.m_fCpu = (ProcessCpuSeconds() - cpuStart) * 1e3 / repeats;
    return times;
}

// The memory floor of a refresh: every float pixel read once (copied a row at a time into a
// buffer that stays in the cache) and every byte of the picture written once, bottom row first,
// in the row bands of the band rule.
struct CFloorBand
{
    const float* m_pSource;
    uchar* m_pBits;
    qsizetype m_nBytesPerLine;
    int m_nWidth;
    int m_nHeight;
    int m_nFirstRow;
    int m_nEndRow;
};

void FloorPass(CFloorBand& band)
{
    std::vector<float> row(static_cast<size_t>(band.m_nWidth) * 4);
    for (int y = band.m_nFirstRow; y < band.m_nEndRow; ++y) {
        const float* from =
            band.m_pSource + static_cast<size_t>(band.m_nHeight - 1 - y) * band.m_nWidth * 4;
        std::memcpy(row.data(), from, row.size() * sizeof(float));
        std::memset(band.m_pBits + y * band.m_nBytesPerLine, static_cast<int>(row[0]),
                    static_cast<size_t>(band.m_nWidth) * 3);
    }
}

// One refresh of a width x height picture shown fitted in a widget of the same size.
void BenchRefresh(int width, int height)
{
    CRenderViewBridge bridge;
    CRenderViewCtrl ctrl(nullptr, bridge.m_Controller, bridge.m_Comms, bridge.m_Controller);
    ctrl.Startup();
    ctrl.UpdateRenderView(RVS_SCALED_TO_FIT, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
    ctrl.resize(width, height);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    // Colours at random, alpha 1 as in every image of the renderer.
    std::vector<float>& image = bridge.m_Comms.m_vecImage;
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = i % 4 == 3 ? 1.0f : value(random);
    UseDisplayView(ctrl);
    QImage target(width, height, QImage::Format_RGB32);

    const CTimes refresh = Time([&] { ctrl.RequestGlowvexImageRefresh(); });
    const CTimes paint = Time([&] { ctrl.render(&target); });
    QImage bytes(width, height, QImage::Format_RGB888);
    const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(height));
    QList<CFloorBand> bands;
    for (int band = 0; band < layout.m_nBandCount; ++band)
        bands.append({bridge.m_Comms.m_vecImage.data(), bytes.bits(), bytes.bytesPerLine(), width,
                      height, layout.FirstRow(band), layout.EndRow(band)});
    const CTimes floor = Time([&] { QtConcurrent::blockingMap(bands, &FloorPass); });
    std::printf("refresh %4dx%-4d  pull+transform+8-bit %7.2f ms (cpu %7.2f)  floor %6.2f ms "
                "(cpu %6.2f)  ratio %5.2f (cpu %5.2f)  paint %6.2f ms  total %7.2f ms\n",
                width, height, refresh.m_fWall, refresh.m_fCpu, floor.m_fWall, floor.m_fCpu,
                refresh.m_fWall / floor.m_fWall, refresh.m_fCpu / floor.m_fCpu, paint.m_fWall,
                refresh.m_fWall + paint.m_fWall);
}

void BenchNavigation()
{
    CTestProject project;
    RUZOrAvaruziVazoridu& settings = project.m_Project;
    settings.m_nRenderViewWidth = 1920;
    settings.m_nRenderViewHeight = 1080;
    settings.m_nGlowvexViewOpMode = RVOMFreeCamRotate;
    settings.m_nGlowvexCameraId = -1;
    CRenderViewWindows windows;
    CRenderViewFunctional functional;
    CFakeGlobalData globalData;
    CRenditionController rendition;
    CGlowvexController controller(globalData, rendition, windows, functional, settings);
    controller.Startup();
    auto page = std::make_unique<CRenderView>(nullptr, controller, controller, rendition,
                                              controller, controller, settings,
                                              project.m_Controller);
    windows.m_pPage = page.get();
    rendition.Startup(page->GetSiteForGlowvexCtrl(), controller);
    page->Startup();
    controller.StartupGlowvex();
    page->resize(1920, 1130);
    page->show();
    QApplication::processEvents();

    CLiveRenderSettings sky(false, 128, true, &settings, false);
    for (int i = 0; i < sky.GetWidth() * sky.GetHeight(); ++i)
        sky.GetImage()[i] = CCacheColour{0.9f, 0.85f, 0.8f, 1.0f};
    controller.UpdateGlowvexDirect(sky);
    controller.PerformBlockingModelLoad(RENDERVIEW_TEST_MODEL, false, false);
    controller.ViewBeingHidden(false);
    QElapsedTimer wait;
    wait.start();
    while (functional.m_nModelsLoaded == 0 && wait.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    controller.SwitchToCamera(-1);

    CRenderViewCtrl& ctrl = *page->GetSiteForGlowvexCtrl();
    std::printf("navigation: view %dx%d, picture %dx%d while dragging\n", ctrl.width(),
                ctrl.height(), CRenderViewCtrl::kNavigationWidth,
                1080 * CRenderViewCtrl::kNavigationWidth / 1920);
    const QPoint centre(ctrl.width() / 2, ctrl.height() / 2);
    SendMouse(ctrl, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    constexpr int steps = 120;
    int frames = 0;
    const auto start = Clock::now();
    for (int step = 1; step <= steps; ++step) {
        int pass = 0;
        unsigned before = 0;
        rendition.RequestGetCurrentlyAvailablePass(pass, before);
        SendMouse(ctrl, QEvent::MouseMove, centre + QPoint(3 * step, step), Qt::NoButton,
                  Qt::LeftButton);
        // The frame is there when the renderer has an image of the new camera.
        unsigned counter = before;
        const auto stepStart = Clock::now();
        while (counter == before && Seconds(stepStart) < 2.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            rendition.RequestGetCurrentlyAvailablePass(pass, counter);
        }
        if (counter != before) {
            ctrl.RequestGlowvexImageRefresh();
            ctrl.repaint();
            ++frames;
        }
    }
    const double elapsed = Seconds(start);
    SendMouse(ctrl, QEvent::MouseButtonRelease, centre + QPoint(3 * steps, steps),
              Qt::LeftButton, Qt::NoButton);
    std::printf("navigation: %d frames in %.2f s: %.1f frames/s\n", frames, elapsed,
                frames / elapsed);
    controller.Shutdown();
    windows.m_pPage = nullptr;
}

bool WritePlate(const std::string& path, int width, int height)
{
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    if (!output)
        return false;
    OIIO::ImageSpec spec(width, height, 3, OIIO::TypeDesc::HALF);
    if (!output->open(path, spec))
        return false;
    std::vector<float> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<float>(x) / static_cast<float>(width);
            row[3 * x + 1] = static_cast<float>(y) / static_cast<float>(height);
            row[3 * x + 2] = 0.5f;
        }
        if (!output->write_scanline(y, 0, OIIO::TypeDesc::FLOAT, row.data()))
            return false;
    }
    return output->close();
}

void BenchConversion()
{
    QTemporaryDir folder;
    const std::string plate = QDir(folder.path()).filePath("plate8k.exr").toStdString();
    if (!WritePlate(plate, 8192, 4096)) {
        std::printf("conversion: cannot write the test plate\n");
        return;
    }
    CRenderViewBridge bridge;
    RUZOrAvaruziVazoridu& project = bridge.Project();
    project.m_nGlowvexBackgroundMode = 2;
    project.m_strGlowvexBackplate = plate;
    CBackplateConversion conversion(nullptr, nullptr);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    const auto start = Clock::now();
    conversion.UpdateColourCorrectedBackgroundImage(project, "sRGB");
    const double elapsed = Seconds(start);
    timer.stop();
    std::printf("conversion: 8192x4096 EXR in %.2f s (%s); GUI timer fired %d times: %.1f Hz\n",
                elapsed, project.m_strGlowvexBackplateConverted.empty() ? "failed" : "written",
                ticks, ticks / elapsed);
}

// The first cores of those the process may run on (taskset chooses them).
void HoldToCores(int cores)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    cpu_set_t set;
    CPU_ZERO(&set);
    int held = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && held < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &set);
            ++held;
        }
    }
    if (held < cores || sched_setaffinity(0, sizeof(set), &set) != 0)
        std::printf("could not hold the process to %d cores\n", cores);
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    CWorkerPool::Shared().SetThreadCount(static_cast<unsigned>(cores));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int cores = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    QApplication app(argc, argv);
    OCIO_NAMESPACE::SetCurrentConfig(
        OCIO_NAMESPACE::Config::CreateFromFile(RENDERVIEW_TEST_OCIO_CONFIG));
    HoldToCores(cores);
    std::printf("render view benchmark on %d cores\n", cores);
    BenchRefresh(640, 360);
    BenchRefresh(1920, 1080);
    BenchNavigation();
    BenchConversion();
    return 0;
}
