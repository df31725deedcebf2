// Feeds arbitrary bytes to the Radiance picture reader. Built as a libFuzzer target with clang
// and, in every build, into the corpus replay test.

#include "RadianceLoad.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    int width = 0, height = 0;
    CCacheColour* image = nullptr;
    std::string error;
    if (LoadHDR(file, "fuzz.hdr", width, height, &image, error)) {
        // Touch the whole buffer so an undersized one shows.
        float sum = 0.0f;
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < pixels; ++i)
            sum += image[i].a;
        if (sum != static_cast<float>(pixels) && pixels < (1u << 24))
            __builtin_trap();
        delete[] image;
    } else if (image || error.empty()) {
        __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
