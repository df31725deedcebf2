/*
 * Loads a Radiance picture into one array of four-float pixels. The overload taking a path opens
 * the file, passes it to the overload taking an open one and closes it again on success or
 * failure. That one measures the bytes from the current position to the end, lets the reader fetch
 * them by offset, and runs through the scanlines twice, first without a destination and then into
 * the picture. Width and height are written on success alone.
 */
#include "RadianceLoad.h"

#include "pictures/decoder/CRadianceReader.h"

#include <cstdio>
#include <new>

// The reader gets each row as a plain float pointer to the first pixel's r, so padding or a
// further member would shift every later value.
static_assert(sizeof(CCacheColour) == 4 * sizeof(float), "a pixel is four floats");

namespace {

void Fail(std::string& error, const char* text, const char* path)
{
    error += text;
    error += path;
    error += "]";
}

} // namespace

bool LoadHDR(const char* path, int& width, int& height, CCacheColour** data, std::string& error)
{
    if (!data)
        return false;
    *data = nullptr;
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        Fail(error, "Could not open file [", path ? path : "");
        return false;
    }
    const bool ok = LoadHDR(file, path, width, height, data, error);
    std::fclose(file);
    return ok;
}

bool LoadHDR(std::FILE* file, const char* path, int& width, int& height, CCacheColour** data,
             std::string& error)
{
    if (!data)
        return false;
    *data = nullptr;
    if (!path)
        path = "";
    const long start = std::ftell(file);
    long end = -1;
    if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    const auto readAt = [file, start](uint8_t* buffer, size_t size,
                                      unsigned long long offset) -> size_t {
        if (std::fseek(file, start + static_cast<long>(offset), SEEK_SET) != 0)
            return 0;
        return std::fread(buffer, 1, size, file);
    };
    // A failed ftell leaves end at -1; the comparison keeps the unsigned difference from wrapping
    // to a huge size.
    CRadianceReader reader(readAt, end >= start ? static_cast<unsigned long long>(end - start) : 0);
    std::string reason;
    if (start < 0 || end < 0 || !reader.ReadHeader(reason)) {
        Fail(error, "Invalid HDR file - header invalid [", path);
        return false;
    }
    // The records are first only read, the picture taken once they fill every scanline: a
    // claim the data does not fill never holds more than a scanline's planes.
    CCacheColour* image = nullptr;
    bool ok = reader.ReadScanlines(4, [](int) -> float* { return nullptr; }, {});
    if (ok) {
        const size_t pixels =
            static_cast<size_t>(reader.ScanlineLength()) * reader.ScanlineCount();
        image = new (std::nothrow) CCacheColour[pixels];
        if (!image) {
            Fail(error, "Cannot allocate memory to load image [", path);
            return false;
        }
        const size_t width = static_cast<size_t>(reader.ScanlineLength());
        // Row 2 of a picture 3 pixels wide starts at image[6].
        ok = reader.ReadScanlines(
            4, [image, width](int row) { return &image[row * width].r; }, {});
    }
    if (!ok) {
        std::fputs("error reading Radiance picture\n", stderr);
        // The image is still null here when the first pass failed, which delete[] accepts.
        delete[] image;
        Fail(error, "Failed to read image into memory [", path);
        return false;
    }
    width = reader.ScanlineLength();
    height = reader.ScanlineCount();
    *data = image;
    return true;
}
