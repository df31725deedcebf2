// Prints the single-thread shading rate of an image light on a 4K lat-long EXR and of a sky
// light, beside a bulb light, each rendered pixel by pixel through its graph as a band does.
#include "ShaderHarness.h"
#include "TestImages.h"

#include "scene/shading/CImageLightData.h"
#include "scene/project/CLightCore.h"
#include "scene/shading/CNodeImageLight.h"
#include "scene/shading/CNodeSkyLight.h"
#include "scene/shading/CNodeSynthLight.h"
#include "scene/shading/CSkyLightData.h"
#include "scene/shading/CSynthLightData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

const int kRenderWidth = 2048;
const int kRenderHeight = 1024;

// A smooth 4096 x 2048 half-float lat-long map with a bright spot, written once.
bool WriteLatLong(const std::string& path)
{
    const int width = 4096;
    const int height = 2048;
    return TestImages::WriteImage(path, width, height, OIIO::TypeDesc::HALF, [&](int x, int y) {
        // Samples at pixel centres, so u and v stay strictly between 0 and 1.
        const float u = (x + 0.5f) / width;
        const float v = (y + 0.5f) / height;
        // A round falloff in u and v centred on (0.3, 0.3): 1 at the centre, where red gains 50,
        // and exp(-4), about 0.018, at a distance of 0.1, where red gains only 0.9.
        const float spot = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 400.0f);
        return TestImages::Pixel{
            0.2f + 0.8f * u + 50.0f * spot, 0.3f + 0.5f * v + 40.0f * spot,
            0.5f + 0.4f * std::sin(6.2831853f * u) * std::sin(3.1415927f * v) + 30.0f * spot,
            1.0f};
    });
}

// Shades kRenderWidth x kRenderHeight pixels on this thread; the best of a few runs in Mpixel/s.
double MeasureRate(CNode& shader, int runs)
{
    CShaderHarness harness(shader);
    CThreadState& state = harness.State();
    // Prepares this thread's texture access before the first Shade call and outside the timed
    // loop, so its cost is not part of the rate.
    state.InitialiseOnThreadTextureSystem();
    // The state is given the same size as the grid walked below, so shading that depends on the
    // render size matches the pixels being shaded.
    state.m_fEffectiveRenderWidth = kRenderWidth;
    state.m_fEffectiveRenderHeight = kRenderHeight;

    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    // Summing a channel keeps the shading results in use, so the optimiser cannot drop the work.
    // An infinite or NaN value also carries through the sum, so one check after the loops finds it
    // without a test per pixel.
    double checksum = 0.0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        for (int y = 0; y < kRenderHeight; ++y) {
            const float v = (y + 0.5f) / kRenderHeight;
            for (int x = 0; x < kRenderWidth; ++x) {
                Imath::Color4f hsva;
                if (harness.Shade((x + 0.5f) / kRenderWidth, v, hsva))
                    checksum += hsva.b;
            }
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (!std::isfinite(checksum))
        std::printf("  (non-finite output)\n");
    // The rate counts the full grid, including pixels for which Shade returned false: 2,097,152
    // pixels in 0.5 s give about 4.19 Mpixel/s.
    return static_cast<double>(kRenderWidth) * kRenderHeight / best / 1e6;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumerin-bench";
    std::filesystem::create_directories(folder);
    const std::string map = (folder / "latlong-4k.exr").string();
    if (!WriteLatLong(map)) {
        std::fprintf(stderr, "cannot write %s: %s\n", map.c_str(), OIIO::geterror().c_str());
        return 1;
    }
    CLightCore::InitialiseTextureSystem();
    OIIO::TextureSystem* textures = CLightCore::AccessTextureCache();
    // Lets the cache split an untiled file into 64-pixel tiles and, with automip, make missing MIP
    // levels on demand.
    textures->attribute("autotile", 64);
    textures->attribute("automip", 1);
    // Even as 32-bit floats the map takes 128 MB, about 171 MB with its MIP levels, so it fits
    // whole and the cached runs need not reload tiles.
    textures->attribute("max_memory_MB", 1024.0f);

    std::printf("single thread, %d x %d pixels shaded per run\n", kRenderWidth, kRenderHeight);

    CSynthLightData bulbData;
    bulbData.m_fPeakLuminosity = 100.0f;
    bulbData.m_fBulbExtent = 20.0f;
    CNodeSynthLight bulb(bulbData, "Bulb");
    std::printf("%-34s %8.2f Mpixel/s\n", "bulb (gel colour)", MeasureRate(bulb, 3));

    CImageLightData imageData;
    std::string error;
    imageData.SetTextureFilename(map, error);
    CNodeImageLight image(imageData, "Image");
    // A single run, because the best of several would hide the cost of reading the file and
    // filling the cache. It must come before the cached line, which reuses the tiles loaded here.
    std::printf("%-34s %8.2f Mpixel/s\n", "image light, 4K EXR (first run)", MeasureRate(image, 1));
    std::printf("%-34s %8.2f Mpixel/s\n", "image light, 4K EXR (cached)", MeasureRate(image, 3));

    CSkyLightData skyData;
    skyData.m_pSkyModel->Initialise(3.0f, 0.2f, 25.0f, 1.0f, 1.0f, true, true);
    CNodeSkyLight sky(skyData, "Sky");
    std::printf("%-34s %8.2f Mpixel/s\n", "sky light", MeasureRate(sky, 3));

    CLightCore::ShutdownTextureSystem();
    // Removed after the texture system is shut down, since the cache may hold the file open until
    // then. The folder itself stays.
    std::filesystem::remove(map);
    return 0;
}
