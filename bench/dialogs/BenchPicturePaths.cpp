// Prints the peak memory of one picture file taken by one of the program's readers: as an image
// light's picture (then shaded once through the texture system), as the render view's backplate
// (converted to scene-linear into a file of its own that the renderer loads, or, when the
// conversion fails, the file itself, as the render view falls back), through the display
// transform into an OpenEXR file, through the texture conversion, by the renderer alone, in the
// image colour matcher (shown, then read and shown again after a hiding), or as the picture of
// an image light in a project that is opened.
// One file and one path per run, so the peak is that path's alone; run it under
// /usr/bin/time -v for the same figure from outside. Given a LIGHT_PICTURE, the same process then
// makes an image light of it and shades it, and tells whether that still works.
// A light that takes a file but holds no picture of it is told as such.
// The decoder process runs within the studio's default limits unless --decode-mb and
// --decode-seconds set others, as the studio's settings do.
// bench/dialogs/picture_paths.py runs every file of tests/support/make_pictures.py this way.
// Run: bench_picture_paths [--decode-mb N] [--decode-seconds S]
//      light|backplate|transform|convert|glowvex|matcher|project FILE
//      [OUTPUT_FOLDER [LIGHT_PICTURE]]
#include "BenchApplication.h"
#include "ProjectFakes.h"
#include "QuietMatcherController.h"
#include "colour/CColourMatcherImageDlg.h"
#include "core/CCacheColour.h"
#include "dialogs/CImageConversionHelperDlg.h"
#include "glowvex/GlowvexImage.h"
#include "kit/CDummySettings.h"
#include "pictures/CPictureDecoder.h"
#include "render/CColorIoControl.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "views/CBackplateConversion.h"

#include <OpenColorIO/OpenColorIO.h>

#include <OpenImageIO/texture.h>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

long PeakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

enum class eAnswer
{
    Taken,
    Refused,
    NoPicture, // taken by an image light that then holds no picture of it
};

// Makes an image light of the file and shades it 1000 times: NoPicture when the texture system
// knows no picture of that name afterwards.
eAnswer ShadeLight(const std::string& file, std::string& error)
{
    CSharedTextureSystem::InitialiseTextureSystem();
    CImageLightData light;
    if (!light.SetTextureFilename(file, error))
        return eAnswer::Refused;
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    const OIIO::ustring name = light.m_TextureName;
    int resolution[2] = {};
    if (!textures->get_texture_info(name, 0, OIIO::ustring("resolution"),
                                    OIIO::TypeDesc(OIIO::TypeDesc::INT, 2), resolution)) {
        error = textures->geterror();
        return eAnswer::NoPicture;
    }
    OIIO::TextureOpt options;
    float sample[4] = {};
    for (int i = 0; i < 1000; ++i) {
        if (!textures->texture(name, options, (i % 37) / 37.0f, (i % 23) / 23.0f, 0.001f, 0, 0,
                               0.001f, 4, sample)) {
            error = textures->geterror();
            return eAnswer::NoPicture;
        }
    }
    return eAnswer::Taken;
}

eAnswer Answer(bool taken)
{
    return taken ? eAnswer::Taken : eAnswer::Refused;
}

eAnswer Run(const std::string& kind, const std::string& file, const std::string& folder,
            std::string& error)
{
    if (kind == "light")
        return ShadeLight(file, error);
    if (kind == "backplate") {
        const CBenchApplication application("bench_picture_paths");
        // The conversion of a backplate without a colour profile.
        const CColorIoControl::ProcessorPtr identity =
            OCIO_NAMESPACE::GetCurrentConfig()->getProcessor(
                OCIO_NAMESPACE::GroupTransform::Create());
        const std::string converted = folder + "/backplate.exr";
        const bool done = CBackplateConversion::DoAsyncColorConversionWithProgressDlg(
            identity, file, converted, &error);
        return Answer(GlowvexImage::load(done ? converted : file, error) != nullptr);
    }
    if (kind == "transform") {
        CColorIoControl::ProcessorPtr processor;
        CColorIoControl::UpdateColourSpaceTransform(processor, nullptr, nullptr, nullptr, 1.0f,
                                                    nullptr);
        error = "see the debug lines";
        return Answer(
            CColorIoControl::PerformTransform(processor, file, folder + "/transformed.exr"));
    }
    if (kind == "convert")
        return Answer(
            CImageConversionHelperDlg::ConvertFile(file, true, folder + "/converted.tx", &error));
    if (kind == "glowvex")
        return Answer(GlowvexImage::load(file, error) != nullptr);
    if (kind == "matcher") {
        const CBenchApplication application("bench_picture_paths");
        CQuietMatcherController controller;
        CDummySettings settings;
        CColourMatcherImageDlg dialog("BENCH", nullptr, settings, controller);
        if (!dialog.Startup() || !dialog.LoadImageFile(file, error))
            return eAnswer::Refused;
        for (int showing = 0; showing < 2; ++showing) {
            dialog.ShowDlg(true);
            dialog.Refresh();
            dialog.grab();
            dialog.ShowDlg(false);
        }
        return eAnswer::Taken;
    }
    if (kind == "project") {
        // A saved project of one image light, its picture's name then made the file's.
        CTestProject saved;
        auto* light = new CLNSuperLight(eLNT_SuperLight, saved.m_Notifier, saved.m_Controller);
        light->m_nNodeId = 1;
        light->m_eMasterShader = eST_Image;
        saved.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        std::string document = ProjectDocument(saved.m_Project);
        const std::string unnamed = "<TextureFilename></TextureFilename>";
        const size_t at = document.find(unnamed);
        if (at == std::string::npos) {
            error = "the saved project names no picture";
            return eAnswer::Refused;
        }
        document.replace(at, unnamed.size(), "<TextureFilename>" + file + "</TextureFilename>");
        CTestProject opened;
        if (opened.Load(document) != RUZOrAvaruziVazoridu::eLPR_Success) {
            error = "the project did not load";
            return eAnswer::Refused;
        }
        if (!opened.m_Gui.m_vecErrors.empty()) {
            error = opened.m_Gui.m_vecErrors.front();
            return eAnswer::Refused;
        }
        return eAnswer::Taken;
    }
    error = "unknown path " + kind;
    return eAnswer::Refused;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// A whole positive number, as the studio's settings take it.
bool ParseCount(const char* text, unsigned& count)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value == 0 ||
        value > std::numeric_limits<unsigned>::max())
        return false;
    count = static_cast<unsigned>(value);
    return true;
}

// Takes the leading options into the decoder's limits; false on a bad one.
bool TakeLimitOptions(int& argc, char**& argv)
{
    CPictureDecoder::Limits limits = CPictureDecoder::GetLimits();
    bool given = false;
    while (argc > 2 && std::strncmp(argv[1], "--", 2) == 0) {
        const std::string option = argv[1];
        unsigned* target = option == "--decode-mb"      ? &limits.m_nMemoryMegabytes
                           : option == "--decode-seconds" ? &limits.m_nSeconds
                                                          : nullptr;
        if (!target || !ParseCount(argv[2], *target))
            return false;
        given = true;
        argc -= 2;
        argv += 2;
    }
    if (given)
        CPictureDecoder::SetLimits(limits);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!TakeLimitOptions(argc, argv) || argc < 3) {
        std::fprintf(stderr, "bench_picture_paths [--decode-mb N] [--decode-seconds S] "
                             "light|backplate|transform|convert|glowvex|matcher|project FILE "
                             "[OUTPUT_FOLDER [LIGHT_PICTURE]]\n");
        return 2;
    }

    const std::string folder = argc > 3 ? argv[3] : "/tmp";
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const eAnswer answer = Run(argv[1], argv[2], folder, error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string told = answer == eAnswer::Taken     ? std::string("taken")
                             : answer == eAnswer::Refused ? "refused (" + FirstLine(error) + ")"
                                                          : "no picture (" + FirstLine(error) + ")";
    std::printf("%-9s %s: %s, %.1f s, peak %ld MB\n", argv[1], argv[2], told.c_str(), seconds,
                PeakMegabytes());
    if (argc > 4) {
        std::fflush(stdout);
        std::string after;
        const eAnswer light = ShadeLight(argv[4], after);
        const std::string shaded =
            light == eAnswer::Taken ? "shaded" : "failed (" + FirstLine(after) + ")";
        std::printf("then a light of %s: %s\n", argv[4], shaded.c_str());
    }
    return 0;
}
