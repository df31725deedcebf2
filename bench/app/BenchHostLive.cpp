// Measures, end to end with the real connection library and the studio program (its real canvas
// driven through a pipe, 10 lights): the latency from an edit of the current light (its slices
// re-rendered and composited, the host map derived) to the host callback of the raw live update
// at 646, 1024 and 2048 wide, and of an area-light transform. Beside each, from the same rounds:
// a bare channel message of the same size, and the canvas's own work for the same edit (slice
// renders, composites, host map; measured on a canvas in this process as bench_canvas does).
// The goal printed for the 2048-wide map: median <= bare + 1.2 x canvas work, p90 <= 2 x bare
// p90. Then the render view's map from the 2048-wide update as the studio makes it: the GUI
// thread's part (a copy of the pixels), the time until the map is built and installed, and a
// copy of the pixels as the floor.
// Each size starts with one untimed edit of each kind. Run it on an idle machine:
// bench_host_live [runs]

#include "CanvasEdits.h"
#include "PrivateStudioFolders.h"
#include "StudioSession.h"

#include "render/CGlowvexMapBuilder.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "views/IPixelProbe.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Figures
{
    double median, p90;
};

Figures Summarise(const std::vector<int64_t>& samples)
{
    return {PercentileMs(samples, 0.5), PercentileMs(samples, 0.9)};
}

class CNoProbe final : public IPixelProbe
{
public:
    void OverColour(const Imath::Color4<float>&, unsigned) override {}
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StudioSession studio(STUDIO_LIBRARY, "bench-host-live");
    if (!studio.Started())
        return 1;
    using S = StudioSession;
    bool failed = false;
    // An area light whose moves mark the end of every earlier live update, and 10 lights of
    // which the last is edited.
    failed |= studio.Change("light", S::eCreated) < 0;
    failed |= studio.Change("lights 10", S::eLiveUpdate) < 0;
    failed |= studio.Change("settle", S::eTransform) < 0;

    // The canvas of this process, in a folder of its own, with the studio's ten lights.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // The session's library finds its channel locks through XDG_RUNTIME_DIR until it closes,
    // and this canvas opens no host link: only the other folders move.
    const std::string sessionLocks = std::getenv("XDG_RUNTIME_DIR");
    UsePrivateStudioFolders(home.path().toStdString());
    setenv("XDG_RUNTIME_DIR", sessionLocks.c_str(), 1);
    setenv("OCIO", LUMERIN_OCIO_CONFIG, 0);
    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    CMainUI controller;
    if (!controller.Startup(eSUM_Standalone)) {
        std::fprintf(stderr, "the canvas of this process did not start\n");
        return 1;
    }
    // The studio's lights: ten made through the Create menu, the last one current.
    for (int i = 0; i < 10; ++i)
        controller.slotMenuCreateNewSuperLight();
    CLightNodeBase* const edited = controller.GetCurrentNode();
    if (!edited) {
        std::fprintf(stderr, "the canvas of this process has no current light\n");
        return 1;
    }
    CCountingCanvasHandler handler(controller);
    CNoProbe probe;
    auto canvas = std::make_unique<CHdrCanvas>(nullptr, 323, *g_pProjectSettings, controller,
                                               handler, controller, controller, controller,
                                               controller, probe);
    canvas->UpdateOverlay(true, true, true);
    failed |= !WaitFor(handler.m_nCanvasUpdates, 1);
    canvas->SetCurrentlySelectedNode(edited);

    BareChannel bare(1000);
    for (const int width : {646, 1024, 2048}) {
        const int height = width / 2;
        // The live-update message: frame header, size, format and the pixels.
        std::vector<char> message(32 + size_t(width) * height * 16, 1);
        std::vector<int64_t> host, channel, work;
        failed |= studio.Change("live " + std::to_string(width), S::eLiveUpdate) < 0;
        failed |= studio.Change("settle", S::eTransform) < 0;
        failed |= !SetLiveHeight(*canvas, handler, height);
        // One edit of each kind first: the first after a resize finds no buffers of the new
        // size to reuse.
        failed |= studio.Change("edit", S::eLiveUpdate) < 0;
        failed |= studio.Change("settle", S::eTransform) < 0;
        bare.Exchange(message, true);
        failed |= TimeLiveEdit(*canvas, handler, *edited) < 0.0;
        for (int run = 0; run < runs; ++run) {
            const int64_t latency = studio.Change("edit", S::eLiveUpdate);
            failed |= latency < 0;
            host.push_back(std::max<int64_t>(latency, 0));
            failed |= studio.Change("settle", S::eTransform) < 0;
            channel.push_back(bare.Exchange(message, true));
            const double edit = TimeLiveEdit(*canvas, handler, *edited);
            failed |= edit < 0.0;
            work.push_back(int64_t(std::max(edit, 0.0) * 1e6));
        }
        const Figures h = Summarise(host), c = Summarise(channel), w = Summarise(work);
        const double medianGoal = c.median + 1.2 * w.median, p90Goal = 2.0 * c.p90;
        std::printf("edit of the current light, 10 lights, %4dx%-4d (%5.1f MB), %d runs (ms): to "
                    "host callback median %6.2f p90 %6.2f | bare channel message median %6.2f "
                    "p90 %6.2f | canvas work median %6.2f p90 %6.2f\n",
                    width, height, double(message.size()) / 1e6, runs, h.median, h.p90, c.median,
                    c.p90, w.median, w.p90);
        if (width == 2048)
            std::printf("  goal: median %6.2f <= %6.2f (bare + 1.2 x canvas work) %s; p90 %6.2f "
                        "<= %6.2f (2 x bare p90) %s\n",
                        h.median, medianGoal, h.median <= medianGoal ? "met" : "NOT met", h.p90,
                        p90Goal, h.p90 <= p90Goal ? "met" : "NOT met");
    }
    {
        const CLiveRenderSettings& map = canvas->GetGlowvexRenderData();
        const std::lock_guard<std::recursive_mutex> lock(map.GetMutex());
        const int width = map.GetWidth(), height = map.GetHeight();
        const auto* pixels = reinterpret_cast<const float*>(map.GetImage());
        int installed = 0;
        CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment>) { ++installed; });
        std::vector<float> copy(size_t(width) * height * 4);
        std::vector<int64_t> gui, built, floor;
        for (int run = 0; run < runs; ++run) {
            const int64_t start = NowNs();
            failed |= !builder.Build(pixels, width, height);
            gui.push_back(NowNs() - start);
            failed |= !WaitFor(installed, run + 1);
            built.push_back(NowNs() - start);
            const int64_t copyStart = NowNs();
            std::memcpy(copy.data(), pixels, copy.size() * sizeof(float));
            floor.push_back(NowNs() - copyStart);
        }
        const Figures g = Summarise(gui), b = Summarise(built), f = Summarise(floor);
        std::printf("render view map of the %dx%d update, %d runs (ms): GUI thread median %6.2f "
                    "p90 %6.2f | built and installed median %6.2f p90 %6.2f | floor: a copy of "
                    "the pixels median %6.2f p90 %6.2f\n",
                    width, height, runs, g.median, g.p90, b.median, b.p90, f.median, f.p90);
    }
    {
        std::vector<char> message(8 + 4 + 36, 1);
        std::vector<int64_t> host, channel;
        for (int run = 0; run < runs; ++run) {
            const int64_t latency = studio.Change("move", S::eTransform);
            failed |= latency < 0;
            host.push_back(std::max<int64_t>(latency, 0));
            channel.push_back(bare.Exchange(message, true));
        }
        const Figures h = Summarise(host), c = Summarise(channel);
        std::printf("area-light transform (%zu bytes), %d runs (ms): canvas change to host "
                    "callback median %6.2f p90 %6.2f | bare channel message median %6.2f p90 "
                    "%6.2f\n",
                    message.size(), runs, h.median, h.p90, c.median, c.p90);
    }
    canvas.reset();
    if (failed)
        std::fprintf(stderr, "some changes never reached the host\n");
    return failed ? 1 : 0;
}
