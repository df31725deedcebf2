// Renders one light of each shader kind into a 2048 x 1024 canvas slice and a 4096 x 2048
// production map (3 x 3 supersampled), on one thread and on every hardware thread (one band of
// rows a thread), and prints million pixels per second, the scaling ratio (all / one / thread
// count) and the CPU-time ratio, which other load on the machine does not change. Each light is
// a spherical light over the whole sphere, so every pixel is shaded. The texture system
// has the program's start-up settings; beside the image light runs a bare loop of the same
// texture lookups (one per slice pixel, nine per production pixel) on one thread and on all.
//   bench_light_render [KIND...]   only the named kinds (bulb, image, gradient, flat, sky)
#include "LightNodeFakes.h"
#include "RenderJobFakes.h"
#include "TestImages.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightCore.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/shading/CThreadState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Wall-clock seconds of a run and the CPU seconds its threads spent.
struct CTiming
{
    double m_fWall;
    double m_fCpu;
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// First row of band i of n bands over height rows.
unsigned BandStart(unsigned height, unsigned i, unsigned n)
{
    return static_cast<unsigned>(static_cast<unsigned long long>(height) * i / n);
}

// Runs work(i) on thread i of the given number of threads.
template <typename Work>
CTiming RunThreads(unsigned threads, Work work)
{
    std::vector<double> cpu(threads, 0.0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            const double begin = ThreadCpuSeconds();
            work(t);
            cpu[t] = ThreadCpuSeconds() - begin;
        });
    for (std::thread& t : pool)
        t.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double total = 0.0;
    for (double seconds : cpu)
        total += seconds;
    return {wall, total};
}

// The faster of two runs.
template <typename Run>
CTiming Best(Run run)
{
    const CTiming first = run();
    const CTiming second = run();
    return first.m_fWall < second.m_fWall ? first : second;
}

// One contiguous band of rows a thread, as the program splits a render job.
CTiming Render(CFakeRenderJob& job, unsigned threads)
{
    std::vector<std::unique_ptr<CRenderJobChunk>> bands;
    for (unsigned i = 0; i < threads; ++i)
        bands.push_back(std::make_unique<CRenderJobChunk>(
            &job, BandStart(job.m_nHeight, i, threads), BandStart(job.m_nHeight, i + 1, threads),
            0.0f));
    std::atomic<bool> failed{false};
    const CTiming timing = RunThreads(threads, [&](unsigned i) {
        std::string error;
        if (!bands[i]->RenderRows(error))
            failed = true;
    });
    if (failed)
        std::printf("  (a band failed)\n");
    return timing;
}

// Rates in million pixels per second on one thread and on all, the scaling (all / one /
// thread count) and the CPU time a pixel takes on one thread over that on all: below 1 the
// threads slow each other down, whatever else the machine runs.
struct CRates
{
    double m_fOne;
    double m_fAll;
    double m_fScaling;
    double m_fCpu;
};

CRates Rates(double megapixels, unsigned threads, const CTiming& one, const CTiming& all)
{
    return {megapixels / one.m_fWall, megapixels / all.m_fWall,
            one.m_fWall / all.m_fWall / threads, one.m_fCpu / all.m_fCpu};
}

void Print(const char* what, const CRates& rates, unsigned threads)
{
    std::printf("  %-22s %8.2f Mpix/s (1 thread) %8.2f Mpix/s (%u threads)  scaling %.2f"
                "  cpu %.2f\n",
                what, rates.m_fOne, rates.m_fAll, threads, rates.m_fScaling, rates.m_fCpu);
}

double Megapixels(const CFakeRenderJob& job)
{
    return static_cast<double>(job.m_nWidth) * job.m_nHeight / 1e6;
}

void Measure(const char* what, CFakeRenderJob& job, unsigned threads)
{
    const CTiming one = Best([&] { return Render(job, 1); });
    const CTiming all = Best([&] { return Render(job, threads); });
    Print(what, Rates(Megapixels(job), threads, one, all), threads);
}

// The image light's lookups alone: n x n lookups a pixel of a width x height image, with the
// options and derivatives a render band uses, one contiguous band of rows a thread.
CTiming BareLookups(const std::string& image, unsigned width, unsigned height, int n,
                    unsigned threads)
{
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    const OIIO::ustring name(image);
    std::atomic<long> misses{0};
    const CTiming timing = RunThreads(threads, [&](unsigned band) {
        CThreadState state;
        state.InitialiseOnThreadTextureSystem();
        OIIO::TextureSystem::TextureHandle* handle = state.GetTextureHandle(name);
        const float dsdx = 1.0f / static_cast<float>(width);
        const float dtdy = 1.0f / static_cast<float>(height);
        const float step = 1.0f / static_cast<float>(n);
        long failed = 0;
        for (unsigned y = BandStart(height, band, threads);
             y < BandStart(height, band + 1, threads); ++y)
            for (unsigned x = 0; x < width; ++x)
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        const float s = (x + (i + 0.5f) * step) * dsdx;
                        const float t = (y + (j + 0.5f) * step) * dtdy;
                        float sample[4];
                        if (!textures->texture(handle, state.m_pPT, state.m_TextureOpt, s, t,
                                               dsdx, 0.0f, 0.0f, dtdy, 4, sample))
                            ++failed;
                    }
        misses += failed;
    });
    if (misses)
        std::printf("  (%ld lookups failed)\n", static_cast<long>(misses));
    return timing;
}

// The image light beside its bare lookups, both on one thread and on all.
void MeasureImage(const char* what, CFakeRenderJob& job, const std::string& image, int n,
                  unsigned threads)
{
    auto bare = [&](unsigned count) {
        return Best([&] { return BareLookups(image, job.m_nWidth, job.m_nHeight, n, count); });
    };
    const CTiming lightOne = Best([&] { return Render(job, 1); });
    const CTiming bareOne = bare(1);
    const CTiming lightAll = Best([&] { return Render(job, threads); });
    const CTiming bareAll = bare(threads);
    const CRates light = Rates(Megapixels(job), threads, lightOne, lightAll);
    const CRates lookups = Rates(Megapixels(job), threads, bareOne, bareAll);
    Print(what, light, threads);
    Print("  bare lookups", lookups, threads);
    std::printf("  %-22s %8.2fx (1 thread) %8.2fx (%u threads) %8.2fx (CPU time, 1 thread)\n",
                "  bare / light", lookups.m_fOne / light.m_fOne, lookups.m_fAll / light.m_fAll,
                threads, lightOne.m_fCpu / bareOne.m_fCpu);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> only(argv + 1, argv + argc);
    CLightCore::InitialiseTextureSystem();
    CFakeGlobalDataController settings;
    CSharedTextureSystem::ApplyTextureSystemStartupAttributes(settings);
    const std::string image =
        (std::filesystem::temp_directory_path() / "bench-light-render.exr").string();
    const bool written = TestImages::WriteImage(
        image, 1024, 512, OIIO::TypeDesc::HALF, [](int x, int y) {
            return TestImages::Pixel{0.5f + 0.5f * std::sin(x * 0.02f),
                                     0.5f + 0.5f * std::cos(y * 0.03f), 0.3f, 1.0f};
        });
    if (!written) {
        std::printf("Could not write %s\n", image.c_str());
        return 1;
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    CFakeLightNotifier notifier;
    CLiveRenderSettings slice(1024, false);
    CProductionRenderParameters production;

    const struct
    {
        const char* name;
        eShaderTypes shader;
    } kinds[] = {{"bulb", eST_Bulb}, {"image", eST_Image}, {"gradient", eST_Gradient},
                 {"flat", eST_Flat}, {"sky", eST_Sky}};
    for (const auto& kind : kinds) {
        if (!only.empty() && std::find(only.begin(), only.end(), kind.name) == only.end())
            continue;
        CLNSuperLight light(eLNT_SuperLight, notifier, settings);
        light.m_eMasterShader = kind.shader;
        std::string error;
        light.m_MasterImageData.SetTextureFilename(image, error);
        light.SetMasterProjection(ePT_Spherical);
        light.UpdateLightShaderConnections();
        std::printf("%s light\n", kind.name);

        CFakeRenderJob canvas(JT_CANVAS_SLICE_UPDATE, light, 2048, 1024);
        canvas.m_pTarget = &slice;
        CFakeRenderJob map(JT_PRODUCTION_RENDER, light, 4096, 2048);
        map.m_pParameters = &production;
        if (kind.shader == eST_Image) {
            MeasureImage("2048 x 1024 slice", canvas, image, 1, threads);
            MeasureImage("4096 x 2048 production", map, image,
                         production.m_bSuperSampling ? 3 : 1, threads);
            continue;
        }
        Measure("2048 x 1024 slice", canvas, threads);
        Measure("4096 x 2048 production", map, threads);
    }
    CLightCore::ShutdownTextureSystem();
    std::filesystem::remove(image);
    return 0;
}
