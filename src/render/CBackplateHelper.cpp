#include "render/CBackplateHelper.h"

#include "core/CCacheColour.h"
#include "render/CPicFile.h"
#include "scene/shading/ImageFileCheck.h"

#include <OpenEXR/Iex.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfThreading.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <limits>
#include <new>
#include <vector>

namespace {

// Pixel counts above this are refused (a 16384 x 8192 map).
constexpr unsigned long long kMaxPixels = 1ull << 27;
// Rows of an OpenEXR file read at a time.
constexpr long long kBandRows = 64;

// width x width / 2 pixels, or null when that is not a sane 2:1 size.
unsigned long long LatLongPixels(long long width, long long height)
{
    if (width <= 0 || height <= 0 || width != 2 * height)
        return 0;
    const unsigned long long pixels =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    return pixels <= kMaxPixels ? pixels : 0;
}

} // namespace

bool CBackplateHelper::GetBackplateImageType(const char* path, bool& isHdr, bool& isExr)
{
    isHdr = isExr = false;
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return false;
    isExr = strcasecmp(dot + 1, "exr") == 0;
    isHdr = strcasecmp(dot + 1, "hdr") == 0;
    return true;
}

bool CBackplateHelper::LoadBackplateImage(const char* path, int& width, CCacheColour** data,
                                          std::string& error)
{
    bool isHdr = false, isExr = false;
    if (!GetBackplateImageType(path, isHdr, isExr))
        return false;
    // A special file would block or never end; a size claim the file cannot back is refused
    // before anything is allocated for it.
    std::string refused;
    if (!CheckImageFileClaim(path, refused)) {
        error += refused;
        return false;
    }
    if (isExr)
        return LoadEXRImage(path, width, data, error);
    if (!isHdr) {
        error += "File is not in EXR or HDR format.";
        return false;
    }
    if (!data)
        return false;
    int w = 0, h = 0;
    CCacheColour* image = nullptr;
    if (!LoadHDR(path, w, h, &image, error))
        return false;
    if (LatLongPixels(w, h) == 0) {
        delete[] image;
        return false;
    }
    delete[] *data;
    *data = image;
    width = w;
    return true;
}

bool CBackplateHelper::LoadEXRImage(const char* path, int& width, CCacheColour** data,
                                    std::string& error)
{
    if (!data)
        return false;
    delete[] *data;
    *data = nullptr;
    CCacheColour* image = nullptr;
    try {
        Imf::RgbaInputFile file(path, Imf::globalThreadCount());
        const Imath::Box2i window = file.dataWindow();
        const long long w = static_cast<long long>(window.max.x) - window.min.x + 1;
        const long long h = static_cast<long long>(window.max.y) - window.min.y + 1;
        const unsigned long long pixels = LatLongPixels(w, h);
        if (pixels == 0)
            return false;
        // A band of rows at a time, straight into the float pixels: the picture is held once.
        image = new CCacheColour[static_cast<size_t>(pixels)];
        std::vector<Imf::Rgba> band(static_cast<size_t>(w) * kBandRows);
        for (long long top = 0; top < h; top += kBandRows) {
            const long long rows = std::min<long long>(kBandRows, h - top);
            const long long y = window.min.y + top;
            file.setFrameBuffer(band.data() - window.min.x - y * w, 1, static_cast<size_t>(w));
            file.readPixels(static_cast<int>(y), static_cast<int>(y + rows - 1));
            CCacheColour* out = image + top * w;
            for (long long i = 0; i < rows * w; ++i) {
                const Imf::Rgba& in = band[static_cast<size_t>(i)];
                out[i] = {static_cast<float>(in.r), static_cast<float>(in.g),
                          static_cast<float>(in.b), static_cast<float>(in.a)};
            }
        }
        width = static_cast<int>(w);
        *data = image;
        return true;
    } catch (const Iex::BaseExc& exception) {
        error += "Error processing file: ";
        error += exception.what();
    } catch (...) {
        error += "Failed to load Backplate Image ";
        error += path ? path : "";
    }
    delete[] image;
    return false;
}
