// Prints how long the image library itself takes to read a picture into RGBA floats (the
// alpha of a file without it left unset), with its own threads (THREADS 0: as many as the
// processors) or the number given: the reference the picture decoder's own reading is measured
// against.
// Run: bench_library_read PICTURE [THREADS]
#include <OpenImageIO/imageio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return 2;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    OIIO::attribute("threads", threads);
    // OpenEXR's own pool follows the library's threads unless told otherwise.
    if (threads == 1)
        OIIO::attribute("exr_threads", -1);
    const auto start = std::chrono::steady_clock::now();
    auto in = OIIO::ImageInput::open(argv[1]);
    if (!in) {
        std::printf("not read: %s\n", OIIO::geterror().c_str());
        return 1;
    }
    const OIIO::ImageSpec& spec = in->spec();
    const int colour = spec.nchannels >= 4 ? 4 : 3;
    const size_t floats = static_cast<size_t>(spec.width) * spec.height * 4;
    const std::unique_ptr<float[]> pixels(new float[floats]);
    if (!in->read_image(0, 0, 0, colour, OIIO::TypeFloat, pixels.get(), 4 * sizeof(float))) {
        std::printf("not read: %s\n", in->geterror().c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("read %d x %d in %.2f s\n", spec.width, spec.height, seconds);
    return 0;
}
