// Prints the peak memory of one picture file taken by one of the program's readers: as an image
// light's picture (then shaded once through the texture system), as a backplate, through the
// display transform into an OpenEXR file, through the texture conversion, as the render view's
// backplate, or in the image colour matcher (shown, then read and shown again after a hiding).
// One file and one path per run, so the peak is that path's alone; run it under
// /usr/bin/time -v for the same figure from outside.
// Run: bench_picture_paths light|backplate|transform|convert|glowvex|matcher FILE [OUTPUT_FOLDER]
#include "BenchApplication.h"
#include "QuietMatcherController.h"
#include "colour/CColourMatcherImageDlg.h"
#include "core/CCacheColour.h"
#include "dialogs/CImageConversionHelperDlg.h"
#include "glowvex/GlowvexImage.h"
#include "kit/CDummySettings.h"
#include "pictures/CImagePixels.h"
#include "render/CBackplateHelper.h"
#include "render/CColorIoControl.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenImageIO/texture.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

bool Run(const std::string& kind, const std::string& file, const std::string& folder,
         std::string& error)
{
    if (kind == "light") {
        CSharedTextureSystem::InitialiseTextureSystem();
        CImageLightData light;
        if (!light.SetTextureFilename(file, error))
            return false;
        OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
        OIIO::TextureOpt options;
        float sample[4] = {};
        for (int i = 0; i < 1000; ++i)
            textures->texture(light.m_TextureName, options, (i % 37) / 37.0f, (i % 23) / 23.0f,
                              0.001f, 0, 0, 0.001f, 4, sample);
        return true;
    }
    if (kind == "backplate") {
        int width = 0;
        CImagePixels pixels;
        return CBackplateHelper::LoadBackplateImage(file.c_str(), width, pixels, error);
    }
    if (kind == "transform") {
        CColorIoControl::ProcessorPtr processor;
        CColorIoControl::UpdateColourSpaceTransform(processor, nullptr, nullptr, nullptr, 1.0f,
                                                    nullptr);
        error = "see the debug lines";
        return CColorIoControl::PerformTransform(processor, file, folder + "/transformed.exr");
    }
    if (kind == "convert")
        return CImageConversionHelperDlg::ConvertFile(file, true, folder + "/converted.tx", &error);
    if (kind == "glowvex")
        return GlowvexImage::load(file, error) != nullptr;
    if (kind == "matcher") {
        const CBenchApplication application("bench_picture_paths");
        CQuietMatcherController controller;
        CDummySettings settings;
        CColourMatcherImageDlg dialog("BENCH", nullptr, settings, controller);
        if (!dialog.Startup() || !dialog.LoadImageFile(file, error))
            return false;
        for (int showing = 0; showing < 2; ++showing) {
            dialog.ShowDlg(true);
            dialog.Refresh();
            dialog.grab();
            dialog.ShowDlg(false);
        }
        return true;
    }
    error = "unknown path " + kind;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "bench_picture_paths light|backplate|transform|convert|glowvex|"
                             "matcher FILE [OUTPUT_FOLDER]\n");
        return 2;
    }

    const std::string folder = argc > 3 ? argv[3] : "/tmp";
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const bool ok = Run(argv[1], argv[2], folder, error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-9s %s: %s, %.1f s, peak %ld MB\n", argv[1], argv[2],
                ok ? "taken" : ("refused (" + error + ")").c_str(), seconds, PeakMegabytes());
    return 0;
}
