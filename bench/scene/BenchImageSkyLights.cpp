// Prints the single-thread shading rate of an image light on a 4K lat-long EXR and of a sky
// light, beside a bulb light, each rendered pixel by pixel through its graph as a band does.
#include "scene/CImageLightData.h"
#include "scene/CLightCore.h"
#include "scene/CNodeImageLight.h"
#include "scene/CNodeSkyLight.h"
#include "scene/CNodeSynthLight.h"
#include "scene/CRenderableNode.h"
#include "scene/CRenderableNodeData.h"
#include "scene/CSkyLightData.h"
#include "scene/CSynthLightData.h"
#include "scene/CThreadState.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

const int kRenderWidth = 2048;
const int kRenderHeight = 1024;

// A smooth 4096 x 2048 half-float lat-long map with a bright spot, written once.
bool WriteLatLong(const std::string& path)
{
    const int width = 4096;
    const int height = 2048;
    auto out = OIIO::ImageOutput::create(path);
    if (!out)
        return false;
    OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::HALF);
    if (!out->open(path, spec))
        return false;
    std::vector<float> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / height;
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width;
            const float spot = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 400.0f);
            float* p = &row[static_cast<size_t>(x) * 4];
            p[0] = 0.2f + 0.8f * u + 50.0f * spot;
            p[1] = 0.3f + 0.5f * v + 40.0f * spot;
            p[2] = 0.5f + 0.4f * std::sin(6.2831853f * u) * std::sin(3.1415927f * v) + 30.0f * spot;
            p[3] = 1.0f;
        }
        if (!out->write_scanline(y, 0, OIIO::TypeDesc::FLOAT, row.data()))
            return false;
    }
    return out->close();
}

// Shades kRenderWidth x kRenderHeight pixels on this thread; the best of a few runs in Mpixel/s.
double MeasureRate(INode& shader, int runs)
{
    CRenderableNodeData endData;
    CRenderableNode end(endData, "End");
    auto& node = static_cast<CNode&>(shader);
    node.ConnectInputPinToSourceNode(1, &end, 1);
    node.ConnectInputPinToSourceNode(2, &end, 2);
    end.ConnectHSVAOutputPins(&node, 1, &node, 2, &node, 3, &node, 4);
    CThreadState state;
    NodeVisitedMap visited;
    end.ReserveMemoryForRendering(state, visited);
    state.InitialiseOnThreadTextureSystem();
    state.m_fEffectiveRenderWidth = kRenderWidth;
    state.m_fEffectiveRenderHeight = kRenderHeight;

    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    double checksum = 0.0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        for (int y = 0; y < kRenderHeight; ++y) {
            const float v = (y + 0.5f) / kRenderHeight;
            for (int x = 0; x < kRenderWidth; ++x) {
                state.StartPixel((x + 0.5f) / kRenderWidth, v);
                Imath::Color4f hsva;
                if (end.CalcualteHSVA(hsva, state))
                    checksum += hsva.b;
            }
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (!std::isfinite(checksum))
        std::printf("  (non-finite output)\n");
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
    textures->attribute("autotile", 64);
    textures->attribute("automip", 1);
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
    std::printf("%-34s %8.2f Mpixel/s\n", "image light, 4K EXR (first run)", MeasureRate(image, 1));
    std::printf("%-34s %8.2f Mpixel/s\n", "image light, 4K EXR (cached)", MeasureRate(image, 3));

    CSkyLightData skyData;
    skyData.m_pSkyModel->Initialise(3.0f, 0.2f, 25.0f, 1.0f, 1.0f, true, true);
    CNodeSkyLight sky(skyData, "Sky");
    std::printf("%-34s %8.2f Mpixel/s\n", "sky light", MeasureRate(sky, 3));

    CLightCore::ShutdownTextureSystem();
    std::filesystem::remove(map);
    return 0;
}
