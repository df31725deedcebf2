// Prints what a light does with pictures whose headers claim 16384 x 8192 pixels or more: an
// OpenEXR file of a few kilobytes cut after its first chunk, a PNG of 40 KB, a JPEG of a few
// kilobytes, a run-length
// Radiance file of 98 KB that really holds 16384 x 8192 pixels, and a Radiance file of 119 bytes
// claiming 44444444 x 2. For each: whether the light takes the picture (else why not), and the
// peak memory of the process after shading the light at 646 x 323 on 6 threads as the canvas
// does. Each case runs in a child process of its own, so each peak is its own.
// Run: bench_lying_pictures
#include "ShaderHarness.h"
#include "TestImages.h"

#include "scene/project/CLightCore.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CNodeImageLight.h"

#include <OpenImageIO/texture.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kThreads = 6;
const int kWidth = 646;
const int kHeight = 323;

// A Radiance picture of width x height pixels, each scanline one pixel and its repeat records.
void WriteRepeatedRadiance(const std::string& path, unsigned width, unsigned height)
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    std::string line("\x80\x60\x40\x81", 4);
    int shift = 0;
    for (unsigned rest = width - 1; rest != 0; rest >>= 8, shift += 8)
        line += std::string("\x01\x01\x01", 3) + static_cast<char>(rest & 0xFF);
    for (unsigned row = 0; row < height; ++row)
        out << line;
}

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The child's work: take the picture as a light's, shade the light, print the figures.
int RunCase(const char* label, const std::string& path)
{
    CLightCore::InitialiseTextureSystem();
    OIIO::TextureSystem* textures = CLightCore::AccessTextureCache();
    textures->attribute("autotile", 64);
    textures->attribute("automip", 1);
    textures->attribute("max_memory_MB", 1024.0f);

    const auto start = std::chrono::steady_clock::now();
    CImageLightData data;
    std::string error;
    const bool taken = data.SetTextureFilename(path, error);
    if (taken) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&data, t] {
                CNodeImageLight image(data, "Image");
                CShaderHarness harness(image);
                CThreadState& state = harness.State();
                state.InitialiseOnThreadTextureSystem();
                state.m_fEffectiveRenderWidth = kWidth;
                state.m_fEffectiveRenderHeight = kHeight;
                for (int y = t; y < kHeight; y += kThreads) {
                    for (int x = 0; x < kWidth; ++x) {
                        Imath::Color4f hsva;
                        harness.Shade((x + 0.5f) / kWidth, (y + 0.5f) / kHeight, hsva);
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %-8s %6ld MB peak %7.1f s  %s\n", label, taken ? "taken" : "refused",
                PeakMegabytes(), seconds, taken ? "" : error.c_str());
    std::fflush(stdout);
    CLightCore::ShutdownTextureSystem();
    return 0;
}

} // namespace

int main()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumerin-lying-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string exr = (folder / "lying.exr").string();
    const std::string png = (folder / "lying.png").string();
    const std::string jpeg = (folder / "lying.jpg").string();
    const std::string hdr = (folder / "repeated.hdr").string();
    const std::string wide = (folder / "wide.hdr").string();
    TestImages::WriteUnfinishedExr(exr, 16384, 8192, 16);
    TestImages::WriteLyingPng(png, 16384, 8192);
    TestImages::WriteLyingJpeg(jpeg, 16384, 8192);
    WriteRepeatedRadiance(hdr, 16384, 8192);
    WriteRepeatedRadiance(wide, 44444444, 2);

    const struct
    {
        const char* label;
        std::string path;
    } cases[] = {{"EXR 16384x8192, cut", exr},
                 {"PNG 16384x8192, 40 KB", png},
                 {"JPEG 16384x8192, 4 KB", jpeg},
                 {"Radiance 16384x8192 RLE", hdr},
                 {"Radiance 44444444x2", wide}};
    std::printf("light picture, shaded %d x %d on %d threads; bytes on disk in brackets\n",
                kWidth, kHeight, kThreads);
    for (const auto& c : cases) {
        std::printf("[%ju bytes] ", static_cast<uintmax_t>(std::filesystem::file_size(c.path)));
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(RunCase(c.label, c.path));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status))
            std::printf("%s: the child ended by signal %d\n", c.label, WTERMSIG(status));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
