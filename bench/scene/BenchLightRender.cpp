// Renders one light of each shader kind into a 2048 x 1024 canvas slice and a 4096 x 2048
// production map (3 x 3 supersampled), by row bands on one thread and on every hardware thread,
// and prints million pixels per second and the scaling ratio (all / one / thread count). Each
// light is a spherical light over the whole sphere, so every pixel is shaded. The texture system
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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bands of 16 rows, taken in turn by the given number of threads; seconds for the whole job.
double Render(CFakeRenderJob& job, unsigned threads)
{
    const unsigned rows = 16;
    std::vector<std::unique_ptr<CRenderJobChunk>> bands;
    for (unsigned first = 0; first < job.m_nHeight; first += rows)
        bands.push_back(std::make_unique<CRenderJobChunk>(
            &job, first, std::min(first + rows, job.m_nHeight), 0.0f));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        std::string error;
        for (size_t i = next++; i < bands.size(); i = next++)
            if (!bands[i]->RenderRows(error))
                failed = true;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed)
        std::printf("  (a band failed)\n");
    return seconds;
}

// The best rate of two runs, in million pixels per second.
double Rate(CFakeRenderJob& job, unsigned threads)
{
    const double pixels = static_cast<double>(job.m_nWidth) * job.m_nHeight / 1e6;
    return pixels / std::min(Render(job, threads), Render(job, threads));
}

void Measure(const char* what, CFakeRenderJob& job, unsigned threads)
{
    const double one = Rate(job, 1);
    const double all = Rate(job, threads);
    std::printf("  %-22s %8.2f Mpix/s (1 thread) %8.2f Mpix/s (%u threads)  scaling %.2f\n",
                what, one, all, threads, all / one / threads);
}

// The image light's lookups alone: n x n lookups a pixel of a width x height image, with the
// options and derivatives a render band uses, rows of 16 taken in turn by the threads. Seconds.
double BareLookups(const std::string& image, unsigned width, unsigned height, int n,
                   unsigned threads)
{
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    const OIIO::ustring name(image);
    const unsigned rows = 16;
    std::atomic<unsigned> next{0};
    std::atomic<long> misses{0};
    auto work = [&] {
        CThreadState state;
        state.InitialiseOnThreadTextureSystem();
        OIIO::TextureSystem::TextureHandle* handle = state.GetTextureHandle(name);
        const float dsdx = 1.0f / static_cast<float>(width);
        const float dtdy = 1.0f / static_cast<float>(height);
        const float step = 1.0f / static_cast<float>(n);
        long failed = 0;
        for (unsigned first = next.fetch_add(rows); first < height; first = next.fetch_add(rows)) {
            for (unsigned y = first; y < std::min(first + rows, height); ++y)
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
        }
        misses += failed;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    if (misses)
        std::printf("  (%ld lookups failed)\n", static_cast<long>(misses));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The image light beside its bare lookups, both on one thread and on all.
void MeasureImage(const char* what, CFakeRenderJob& job, const std::string& image, int n,
                  unsigned threads)
{
    const double pixels = static_cast<double>(job.m_nWidth) * job.m_nHeight / 1e6;
    auto bare = [&](unsigned count) {
        return pixels / std::min(BareLookups(image, job.m_nWidth, job.m_nHeight, n, count),
                                 BareLookups(image, job.m_nWidth, job.m_nHeight, n, count));
    };
    const double one = Rate(job, 1);
    const double bareOne = bare(1);
    const double all = Rate(job, threads);
    const double bareAll = bare(threads);
    std::printf("  %-22s %8.2f Mpix/s (1 thread) %8.2f Mpix/s (%u threads)  scaling %.2f\n",
                what, one, all, threads, all / one / threads);
    std::printf("  %-22s %8.2f Mpix/s (1 thread) %8.2f Mpix/s (%u threads)  scaling %.2f\n",
                "  bare lookups", bareOne, bareAll, threads, bareAll / bareOne / threads);
    std::printf("  %-22s %8.2fx (1 thread) %8.2fx (%u threads)\n", "  bare / light",
                bareOne / one, bareAll / all, threads);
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
