// Prints how long OpenEXR itself takes to read a picture into RGBA halves with its own pool of
// THREADS threads (0: as many as the processors this process may use): the floor the picture
// decoder's reading of the same file is measured against.
// Run: bench_exr_halves PICTURE [THREADS]
#include <OpenEXR/ImfArray.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfThreading.h>

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return 2;
    int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    if (threads <= 0) {
        cpu_set_t allowed;
        threads = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    }
    try {
        Imf::setGlobalThreadCount(threads);
        const auto start = std::chrono::steady_clock::now();
        Imf::RgbaInputFile file(argv[1]);
        const Imath::Box2i window = file.dataWindow();
        const long width = window.max.x - window.min.x + 1;
        const long height = window.max.y - window.min.y + 1;
        Imf::Array2D<Imf::Rgba> pixels(height, width);
        file.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, width);
        file.readPixels(window.min.y, window.max.y);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("read %ld x %ld in %.2f s\n", width, height, seconds);
    } catch (const std::exception& error) {
        std::printf("not read: %s\n", error.what());
        return 1;
    }
    return 0;
}
