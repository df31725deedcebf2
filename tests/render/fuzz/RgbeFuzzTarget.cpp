// Feeds arbitrary bytes to the Radiance picture reader, scanlines in file order (LoadHDR) and the
// picture as shown, in bands. Built as a libFuzzer target with clang and, in every build, into
// the corpus replay test.

#include "RadianceLoad.h"
#include "core/CCacheColour.h"
#include "pictures/decoder/CRadianceReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every band lies within the picture, its pixels readable, alpha 1.
void ReadAsShown(const uint8_t* data, size_t size)
{
    CRadianceReader reader(
        [data, size](uint8_t* buffer, size_t count, unsigned long long offset) -> size_t {
            if (offset >= size)
                return 0;
            const size_t n = std::min<size_t>(count, size - offset);
            std::memcpy(buffer, data + offset, n);
            return n;
        },
        size);
    std::string reason;
    if (!reader.ReadHeader(reason))
        return;
    const auto take = [&reader](const CPictureBand& band) {
        if (band.m_nX0 < 0 || band.m_nY0 < 0 || band.m_nX0 >= band.m_nX1 ||
            band.m_nY0 >= band.m_nY1 || band.m_nX1 > reader.Width() ||
            band.m_nY1 > reader.Height())
            __builtin_trap();
        for (int y = band.m_nY0; y < band.m_nY1; ++y) {
            const float* row = band.m_pFirst + (y - band.m_nY0) * band.m_nRowFloats;
            for (int x = 0; x < band.m_nX1 - band.m_nX0; ++x)
                if (row[x * 4 + 3] != 1.0f)
                    __builtin_trap();
        }
        return true;
    };
    reader.Read(4, take, {});
}

} // namespace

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
    ReadAsShown(data, size);
    return 0;
}
