// Re-composites 20 light slices onto a canvas at 646 x 323 and 2048 x 1024, with one thread and
// with all threads, for the additive blend and each HSV blend (hue, saturation, colour, low pass),
// and times beside it a plain pass that reads the 20 slices as the compositor reads them and
// writes their sum (the memory-bound floor). Prints milliseconds per composite, the ratio to the
// floor (wall clock, and CPU time of every thread, which a busy machine disturbs less) and the
// scaling from one thread to all.
#include "LightNodeFakes.h"

#include "core/CCacheColour.h"
#include "render/CCanvasSliceCompChunk.h"
#include "render/CRowBandRule.h"
#include "render/PixelsFour.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSlices = 20;

struct CMode
{
    eBlendModeTypes m_eMode;
    const char* m_szName;
};

constexpr CMode kModes[] = {{eBMT_Add, "add"},
                            {eBMT_Hue, "hue"},
                            {eBMT_Saturation, "sat"},
                            {eBMT_Colour, "colour"},
                            {eBMT_LowPass, "lowpass"}};

struct CFloorBand
{
    const std::vector<std::vector<CCacheColour>>* m_pSlices;
    CCacheColour* m_pDestination;
    size_t m_nFirst;
    size_t m_nEnd;
};

// Sums the slices a run of pixels at a time, each slice's run read as one stretch of memory with
// its next run fetched ahead, as the compositor reads them.
void FloorPass(CFloorBand& band)
{
    using PixelsFour::Float4;
    constexpr size_t kRun = 256;
    Float4 sum[kRun];
    for (size_t first = band.m_nFirst; first < band.m_nEnd; first += kRun) {
        const size_t count = std::min(kRun, band.m_nEnd - first);
        std::fill(sum, sum + count, Float4{});
        for (const auto& slice : *band.m_pSlices) {
            const CCacheColour* s = slice.data() + first;
            for (size_t i = 0; i < count; ++i) {
                if (i % 4 == 0)
                    __builtin_prefetch(reinterpret_cast<const void*>(
                        reinterpret_cast<uintptr_t>(s + i) + kRun * sizeof(CCacheColour)));
                Float4 pixel;
                std::memcpy(&pixel, s + i, sizeof pixel);
                sum[i] += pixel;
            }
        }
        std::memcpy(band.m_pDestination + first, sum, count * sizeof(Float4));
    }
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

struct CTimes
{
    double m_fWall; // milliseconds per run
    double m_fCpu;  // CPU milliseconds of every thread per run
};

template <class F> CTimes MillisecondsPerRun(F&& run)
{
    run();
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    double elapsed = 0.0;
    while (runs < 5 || elapsed < 0.5) {
        run();
        ++runs;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return {elapsed * 1000.0 / runs, (ProcessCpuSeconds() - cpuStart) * 1000.0 / runs};
}

} // namespace

int main()
{
    CFakeLightNotifier notifier;
    CFakeGlobalDataController controller;
    std::vector<std::unique_ptr<CLNSuperLight>> lights;
    for (int i = 0; i < kSlices; ++i)
        lights.push_back(std::make_unique<CLNSuperLight>(eLNT_SuperLight, notifier, controller));
    const int allThreads = QThread::idealThreadCount();
    std::printf("slice compositing, %d slices, ideal thread count %d\n", kSlices, allThreads);
    std::printf("%-10s %-8s %8s %12s %10s %8s %9s %9s\n", "size", "mode", "threads",
                "ms/composite", "floor ms", "ratio", "cpu ratio", "scaling");

    for (const int height : {323, 1024}) {
        const int width = 2 * height;
        const size_t pixels = static_cast<size_t>(width) * height;
        std::vector<std::vector<CCacheColour>> slices(kSlices);
        for (int s = 0; s < kSlices; ++s) {
            slices[s].resize(pixels);
            for (size_t i = 0; i < pixels; ++i)
                slices[s][i] = {0.01f * (s + 1), 0.02f * ((i + s) % 7), 0.03f, 0.5f};
        }
        std::vector<CCacheColour> destination(pixels);
        const std::vector<char> renderable(kSlices, 1);

        for (const CMode& mode : kModes) {
            CLiveRenderData::SliceSet set;
            for (int s = 0; s < kSlices; ++s)
                set.push_back({{lights[s].get(), slices[s].data()}, mode.m_eMode});
            double single = 0.0;
            for (const int threads : {1, allThreads}) {
                CRowBandRule::SetIdealThreadCount(threads);
                QThreadPool::globalInstance()->setMaxThreadCount(threads);
                const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(height));
                std::vector<CCanvasSliceCompChunk> storage;
                std::vector<CFloorBand> floorBands;
                QList<CCanvasSliceCompChunk*> bands;
                storage.reserve(static_cast<size_t>(layout.m_nBandCount));
                for (int i = 0; i < layout.m_nBandCount; ++i) {
                    storage.emplace_back(&set, width, layout.FirstRow(i), layout.EndRow(i),
                                         destination.data(), nullptr, &renderable);
                    bands.append(&storage.back());
                    floorBands.push_back({&slices, destination.data(),
                                          static_cast<size_t>(layout.FirstRow(i)) * width,
                                          static_cast<size_t>(layout.EndRow(i)) * width});
                }
                const CTimes composite = MillisecondsPerRun([&] {
                    std::fill(destination.begin(), destination.end(), CCacheColour{0, 0, 0, 0});
                    QtConcurrent::blockingMap(bands, &CCanvasSliceCompChunk::ProcessSliceCompChunk);
                });
                const CTimes floor = MillisecondsPerRun([&] {
                    QtConcurrent::blockingMap(floorBands, +[](CFloorBand& band) { FloorPass(band); });
                });
                if (threads == 1)
                    single = composite.m_fWall;
                char size[16];
                std::snprintf(size, sizeof size, "%dx%d", width, height);
                std::printf("%-10s %-8s %8d %12.2f %10.2f %8.2f %9.2f", size, mode.m_szName,
                            layout.m_nBandCount,
                            composite.m_fWall, floor.m_fWall, composite.m_fWall / floor.m_fWall,
                            composite.m_fCpu / floor.m_fCpu);
                if (threads == 1)
                    std::printf(" %9s\n", "-");
                else
                    std::printf(" %9.2f\n", single / composite.m_fWall / layout.m_nBandCount);
            }
        }
    }
    return 0;
}
