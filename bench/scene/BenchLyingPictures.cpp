// Prints what the program does with pictures whose headers claim more than their bytes hold,
// beside two honest Radiance pictures of 16384 x 8192 pixels (a run-length gradient as the image
// library writes it, and one of repeat records): OpenEXR files of 16, 8
// and 4 half channels whose 512 chunks (scanlines or tiles) are 8 bytes each, TIFF files of 20
// channels and of float RGBA with 64-byte strips, a BigTIFF whose strips lie past its end,
// JPEG files with fill bytes or a stray byte before the frame, a 1-bit PNG of 20 KB, a cut
// OpenEXR file, a Radiance picture cut after three scanlines, and the older lying files. Each
// goes, in a child process of its own, to each way in: as an image light's picture (shaded at
// 646 x 323 on 6 threads as the canvas does), as a backplate, through the texture conversion
// and into the image matcher. Per case: taken or refused (and why), the child's peak resident
// memory and its time. Children run under a 6 GB address-space limit.
// Run: bench_lying_pictures [CASE-SUBSTRING]
#include "BenchApplication.h"
#include "QuietMatcherController.h"
#include "ShaderHarness.h"
#include "TestImages.h"

#include "colour/CColourMatcherImageDlg.h"
#include "core/CCacheColour.h"
#include "dialogs/CImageConversionHelperDlg.h"
#include "kit/CDummySettings.h"
#include "pictures/CImagePixels.h"
#include "render/CBackplateHelper.h"
#include "scene/project/CLightCore.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CNodeImageLight.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/texture.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
    for (unsigned rest = width - 1; rest != 0; rest >>= 8)
        line += std::string("\x01\x01\x01", 3) + static_cast<char>(rest & 0xFF);
    for (unsigned row = 0; row < height; ++row)
        out << line;
}

// A Radiance gradient of width x height pixels, run-length encoded by the image library.
void WriteGradientRadiance(const std::string& path, int width, int height)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out || !out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT)))
        return;
    std::vector<float> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + c] =
                    0.05f + 3.0f * static_cast<float>(y) / height + 0.25f * static_cast<float>(c);
        out->write_scanline(y, 0, OIIO::TypeDesc::FLOAT, row.data());
    }
    out->close();
}

// A Radiance picture declaring 16384 x 8192 whose run-length scanlines of changing values
// (literal runs, 66 KB each) stop after three.
void WriteCutRadiance(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 16384\n";
    for (int row = 0; row < 3; ++row) {
        out << std::string("\x02\x02\x40\x00", 4);
        for (int component = 0; component < 4; ++component) {
            for (int at = 0; at < 16384; at += 128) {
                out.put(static_cast<char>(128));
                for (int i = 0; i < 128; ++i)
                    out.put(static_cast<char>(component == 3 ? 128 : (at + i + row) & 0x7F));
            }
        }
    }
}

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

bool AsLight(const std::string& path, std::string& error)
{
    CLightCore::InitialiseTextureSystem();
    OIIO::TextureSystem* textures = CLightCore::AccessTextureCache();
    textures->attribute("autotile", 64);
    textures->attribute("automip", 1);
    textures->attribute("max_memory_MB", 1024.0f);
    CImageLightData data;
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
    CLightCore::ShutdownTextureSystem();
    return taken;
}

bool AsBackplate(const std::string& path, std::string& error)
{
    int width = 0;
    CImagePixels data;
    const bool taken = CBackplateHelper::LoadBackplateImage(path.c_str(), width, data, error);
    return taken;
}

bool ThroughConversion(const std::string& path, std::string& error)
{
    const std::string output = path + ".converted.tx";
    const bool taken = CImageConversionHelperDlg::ConvertFile(path, true, output, &error);
    std::filesystem::remove(output);
    return taken;
}

bool InMatcher(const std::string& path, std::string& error)
{
    const CBenchApplication application("bench_lying_pictures");
    CQuietMatcherController controller;
    CDummySettings settings;
    CColourMatcherImageDlg dialog("BENCH", nullptr, settings, controller);
    if (!dialog.Startup()) {
        error = "the matcher did not start";
        return false;
    }
    return dialog.LoadImageFile(path, error);
}

struct Way
{
    const char* name;
    std::function<bool(const std::string&, std::string&)> run;
};

// Runs one way in for one file in a child process and prints its line.
void RunChild(const Way& way, const std::string& path)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit limit = {6ull << 30, 6ull << 30};
        setrlimit(RLIMIT_AS, &limit);
        std::string error;
        bool taken = false;
        try {
            taken = way.run(path, error);
        } catch (const std::exception& exception) {
            error = std::string("exception: ") + exception.what();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (char& c : error)
            if (c == '\n')
                c = ' ';
        std::printf("  %-12s %-8s %6ld MB peak %6.1f s  %s\n", way.name, taken ? "taken" : "refused",
                    PeakMegabytes(), seconds, taken ? "" : error.substr(0, 150).c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status)) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("  %-12s %-8s %6ld MB peak %6.1f s  ended by signal %d (%s)\n", way.name,
                    "died", usage.ru_maxrss / 1024, seconds, WTERMSIG(status),
                    strsignal(WTERMSIG(status)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* only = argc > 1 ? argv[1] : "";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumerin-lying-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&folder](const char* name) { return (folder / name).string(); };

    using namespace TestImages;
    const struct
    {
        const char* label;
        std::string path;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"EXR 16 half channels, 8-byte chunks", file("16-channels.exr"),
         [](const std::string& p) { WriteExrOfChunks(p, 16384, 8192, 16, 0, 8); }},
        {"EXR 8 half channels, 8-byte chunks", file("8-channels.exr"),
         [](const std::string& p) { WriteExrOfChunks(p, 16384, 8192, 8, 0, 8); }},
        {"EXR 4 half channels, 8-byte chunks", file("4-channels.exr"),
         [](const std::string& p) { WriteExrOfChunks(p, 16384, 8192, 4, 0, 8); }},
        {"EXR 16 channels, 8-byte tiles", file("16-channels-tiled.exr"),
         [](const std::string& p) { WriteExrOfChunks(p, 16384, 8192, 16, 512, 8); }},
        {"EXR 16384x8192, cut", file("cut.exr"),
         [](const std::string& p) { WriteUnfinishedExr(p, 16384, 8192, 16); }},
        {"TIFF 20 channels, 64-byte strips", file("20-channels.tif"),
         [](const std::string& p) { WriteTiff(p, {16384, 8192, 20, 8, 1, 8, 16, 64, false, false}); }},
        {"TIFF float RGBA, 64-byte strips", file("float.tif"),
         [](const std::string& p) { WriteTiff(p, {16384, 8192, 4, 32, 3, 8, 16, 64, false, false}); }},
        {"BigTIFF, strips past the end", file("big.tif"),
         [](const std::string& p) { WriteTiff(p, {16384, 8192, 4, 32, 3, 8, 16, 8192, true, true}); }},
        {"JPEG, FF FF fill before frame", file("fill.jpg"),
         [](const std::string& p) { WriteJpegWithBeforeFrame(p, 16384, 8192, "\xFF\xFF"); }},
        {"JPEG, stray byte before frame", file("stray.jpg"),
         [](const std::string& p) { WriteJpegWithBeforeFrame(p, 16384, 8192, "\x01"); }},
        {"JPEG 16384x8192, 4 KB", file("lying.jpg"),
         [](const std::string& p) { WriteLyingJpeg(p, 16384, 8192); }},
        {"PNG 1-bit, 20 KB", file("1-bit.png"),
         [](const std::string& p) { WriteOneBitPng(p, 16384, 8192, false); }},
        {"PNG RGBA, 40 KB", file("rgba.png"),
         [](const std::string& p) { WriteLyingPng(p, 16384, 8192); }},
        {"Radiance 16384x8192, cut after 3 rows", file("cut.hdr"),
         [](const std::string& p) { WriteCutRadiance(p); }},
        {"Radiance 44444444x2", file("wide.hdr"),
         [](const std::string& p) { WriteRepeatedRadiance(p, 44444444, 2); }},
        {"Radiance 16384x8192 repeat records (honest)", file("honest.hdr"),
         [](const std::string& p) { WriteRepeatedRadiance(p, 16384, 8192); }},
        {"Radiance 16384x8192 run-length gradient (honest)", file("gradient.hdr"),
         [](const std::string& p) { WriteGradientRadiance(p, 16384, 8192); }},
    };
    const Way ways[] = {{"light", AsLight},
                        {"backplate", AsBackplate},
                        {"conversion", ThroughConversion},
                        {"matcher", InMatcher}};
    for (const auto& c : cases) {
        if (!std::strstr(c.label, only))
            continue;
        c.make(c.path);
        std::printf("%s [%ju bytes]\n", c.label,
                    static_cast<uintmax_t>(std::filesystem::file_size(c.path)));
        for (const Way& way : ways)
            RunChild(way, c.path);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
