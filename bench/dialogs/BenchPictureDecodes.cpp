// Prints how long small pictures take through the pictures' door (CPictureDecoder::Decode) in
// one process, as the studio takes them one after another: a 256 x 128 OpenEXR decoded
// DECODES times (default 20) in each of RUNS runs (default 5), with the first decode (which
// starts the decoder when it is the process's first), the median and the slowest of the others.
// bench/dialogs/picture_starts.py builds this source against another build's libraries too.
// Run: bench_picture_decodes [decodes [runs]]
#include "pictures/CImagePixels.h"
#include "pictures/CPictureDecoder.h"

#include <OpenImageIO/imageio.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool WriteExr(const std::string& path, int width, int height)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out)
        return false;
    const OIIO::ImageSpec spec(width, height, 4, OIIO::TypeHalf);
    std::vector<float> data(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(i % 1024) / 1024.0f;
    const bool written = out->open(path, spec) && out->write_image(OIIO::TypeFloat, data.data());
    return out->close() && written;
}

} // namespace

int main(int argc, char** argv)
{
    const int decodes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string folder = "/tmp/bench_picture_decodes.XXXXXX";
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::string path = folder + "/small.exr";
    if (!WriteExr(path, 256, 128)) {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("256 x 128 OpenEXR through CPictureDecoder::Decode, %d decodes a run (ms)\n",
                decodes);
    using Clock = std::chrono::steady_clock;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> times;
        for (int i = 0; i < decodes; ++i) {
            CPictureHeader header;
            CImagePixels pixels;
            std::string error;
            const auto start = Clock::now();
            if (!CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, error)) {
                std::printf("refused: %s\n", error.c_str());
                ++failed;
            }
            const auto took = Clock::now() - start;
            times.push_back(std::chrono::duration<double, std::milli>(took).count());
        }
        const double first = times.front();
        std::vector<double> rest(times.begin() + 1, times.end());
        std::sort(rest.begin(), rest.end());
        std::printf("run %d of %d: first %.1f, then median %.1f, slowest %.1f\n", run + 1, runs,
                    first, rest[rest.size() / 2], rest.back());
    }
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    return failed == 0 ? 0 : 1;
}
