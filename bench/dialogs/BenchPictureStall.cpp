// How long a picture chosen for an image light holds up the thread that chooses it (the GUI
// thread), against the decode's own time, and how much of that hold the busy cursor covers.
// Per run: the picture decoded alone (CPictureDecoder::Decode, then dropped); then, as the light
// panel does, the light takes the picture and asks its resolution on this thread while a render
// thread shades it. Printed: the decode's time, this thread's longest stall, the part of the
// stall after the wait the busy cursor is shown for, and when the render thread's first shade
// came back.
// Run: bench_picture_stall PICTURE [RUNS]
#include "pictures/CPictureDecoder.h"
#include "scene/shading/CImageLightData.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenImageIO/texture.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Notes when the busy cursor's wait ends.
class CWaitEnd : public IPictureWait
{
public:
    bool Waiting(double, double) override { return true; }
    void Finished() override { m_End = Clock::now(); }

    Clock::time_point m_End{};
};

struct Figures
{
    double m_dDecode = 0.0;
    double m_dStall = 0.0;
    double m_dAfterWait = 0.0;
    double m_dFirstShade = 0.0;
};

bool RunOnce(const std::string& file, Figures& figures, std::string& error)
{
    CPictureHeader header;
    CImagePixels pixels;
    auto start = Clock::now();
    if (!CPictureDecoder::Decode(file, ePictureChannels::RgbAlpha, header, pixels, error))
        return false;
    figures.m_dDecode = Since(start);
    pixels = CImagePixels();

    CSharedTextureSystem::InitialiseTextureSystem();
    CWaitEnd waitEnd;
    CPictureDecoder::SetWaitObserver(&waitEnd);
    CImageLightData light;
    start = Clock::now();
    if (!light.SetTextureFilename(file, error))
        return false;
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    const OIIO::ustring name = light.m_TextureName;
    // The render thread starts once the light holds its picture, as a render job would.
    bool shaded = false;
    std::thread render([&] {
        OIIO::TextureSystem* system = CSharedTextureSystem::AccessThreadTextureSystem();
        OIIO::TextureOpt options;
        float sample[4] = {};
        // A whole-canvas look at the picture reads its small levels.
        shaded = system->texture(name, options, 0.5f, 0.5f, 0.01f, 0, 0, 0.01f, 4, sample);
        figures.m_dFirstShade = Since(start);
    });
    int resolution[2] = {};
    textures->get_texture_info(name, 0, OIIO::ustring("resolution"),
                               OIIO::TypeDesc(OIIO::TypeDesc::INT, 2), resolution);
    figures.m_dStall = Since(start);
    const Clock::time_point waitEnded =
        waitEnd.m_End == Clock::time_point{} ? start : waitEnd.m_End;
    figures.m_dAfterWait = Since(waitEnded);
    render.join();
    CPictureDecoder::SetWaitObserver(nullptr);
    light.ClearTexture();
    CSharedTextureSystem::ShutdownTextureSystem();
    if (!shaded) {
        error = "the render thread could not shade it";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "bench_picture_stall PICTURE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    for (int run = 0; run < runs; ++run) {
        Figures figures;
        std::string error;
        if (!RunOnce(argv[1], figures, error)) {
            std::printf("run %d: refused (%s)\n", run + 1, error.c_str());
            return 1;
        }
        std::printf("run %d: decode %.2f s, stall %.2f s, after the wait %.2f s, "
                    "first shade %.2f s\n",
                    run + 1, figures.m_dDecode, figures.m_dStall, figures.m_dAfterWait,
                    figures.m_dFirstShade);
        std::fflush(stdout);
    }
    return 0;
}
