// What letting a picture go costs the thread that lets it go (the GUI thread) with a 1 GB heap,
// half of it freed in 64 KB pieces. Per round, twice on a heap made again: the drop as the
// picture store does it, and the same drop followed by a trim of the whole heap on this thread
// (a drop that trims where it is let go). After each, this thread's longest allocation over the
// next second, while any trim elsewhere runs, and the process's resident memory then.
// Run: bench_picture_drop [ROUNDS]
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenImageIO/imageio.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeapBytes = size_t(1) << 30;
constexpr size_t kPieceBytes = 64 * 1024;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A heap of kHeapBytes in pieces, every second one freed; the kept ones are returned.
std::vector<char*> HalfFreedHeap()
{
    std::vector<char*> pieces(kHeapBytes / kPieceBytes);
    for (char*& piece : pieces) {
        piece = static_cast<char*>(std::malloc(kPieceBytes));
        std::memset(piece, 1, kPieceBytes);
    }
    std::vector<char*> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i % 2)
            std::free(pieces[i]);
        else
            kept.push_back(pieces[i]);
    }
    return kept;
}

// The longest malloc and free on this thread over a second, of a piece too large for the
// thread cache, so that each takes the arena's lock.
double LongestSmallAllocation()
{
    double longest = 0.0;
    const Clock::time_point start = Clock::now();
    while (MillisecondsSince(start) < 1000.0) {
        const Clock::time_point one = Clock::now();
        void* piece = std::malloc(8192);
        static_cast<char*>(piece)[0] = 1;
        std::free(piece);
        longest = std::max(longest, MillisecondsSince(one));
    }
    return longest;
}

// This process's resident memory in MB.
long ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string field;
    long kilobytes = 0;
    while (status >> field && field != "VmRSS:")
        status.ignore(4096, '\n');
    status >> kilobytes;
    return kilobytes / 1024;
}

bool WritePicture(const std::string& path)
{
    const int width = 1024;
    const int height = 512;
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4, 0.5f);
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::FLOAT);
    return out && out->open(path, spec) &&
           out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && out->close();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string path =
        (std::filesystem::temp_directory_path() / "bench-picture-drop.exr").string();
    if (!WritePicture(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    CSharedTextureSystem::InitialiseTextureSystem();
    std::printf("1 GB heap, half freed; ms on the dropping thread\n");
    std::printf("%-6s %-8s %-20s %-12s %-18s %-20s %-12s\n", "round", "drop",
                "longest alloc after", "resident MB", "drop + trim here", "longest alloc after",
                "resident MB");
    for (int round = 1; round <= rounds; ++round) {
        double figures[6] = {};
        for (int trimHere = 0; trimHere < 2; ++trimHere) {
            std::vector<char*> kept = HalfFreedHeap();
            std::string error;
            std::shared_ptr<const CImagePixels> picture;
            if (!CSharedTextureSystem::LoadPicture(path, picture, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const Clock::time_point start = Clock::now();
            picture.reset();
            if (trimHere)
                ::malloc_trim(0);
            figures[trimHere * 3] = MillisecondsSince(start);
            figures[trimHere * 3 + 1] = LongestSmallAllocation();
            figures[trimHere * 3 + 2] = static_cast<double>(ResidentMegabytes());
            for (char* piece : kept)
                std::free(piece);
        }
        std::printf("%-6d %-8.2f %-20.2f %-12.0f %-18.2f %-20.2f %-12.0f\n", round, figures[0],
                    figures[1], figures[2], figures[3], figures[4], figures[5]);
    }
    CSharedTextureSystem::ShutdownTextureSystem();
    std::filesystem::remove(path);
    return 0;
}
