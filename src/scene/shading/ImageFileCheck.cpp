#include "scene/shading/ImageFileCheck.h"

#include "core/SpecialFile.h"

#include <OpenImageIO/imageio.h>

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <memory>

bool CheckImageFileClaim(const std::string& path, std::string& error)
{
    if (IsSpecialFile(path)) {
        error = "not a regular file: " + path;
        return false;
    }
    struct stat info = {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return true;
    OIIO::ImageSpec spec;
    std::string format;
    try {
        const std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path);
        if (!input) {
            OIIO::geterror();
            return true;
        }
        spec = input->spec();
        format = input->format_name();
    } catch (const std::exception&) {
        return true;
    }
    const auto positive = [](int value) {
        return value > 0 ? static_cast<unsigned long long>(value) : 0ull;
    };
    const unsigned long long width = positive(spec.width);
    const unsigned long long height = positive(spec.height);
    const unsigned long long depth = std::max(1ull, positive(spec.depth));
    const std::string claim = std::to_string(width) + " x " + std::to_string(height);
    if (width * height > g_nLargestImagePixels / depth) {
        error = "the image declares " + claim + " pixels, more than " +
                std::to_string(g_nLargestImagePixels) + ": " + path;
        return false;
    }
    const unsigned long long bytes = static_cast<unsigned long long>(info.st_size);
    if (format == "hdr" && bytes / SmallestRadianceScanline(static_cast<unsigned>(width)) < height) {
        error = "the image declares " + claim + " pixels, more than its " +
                std::to_string(info.st_size) + " bytes can hold: " + path;
        return false;
    }
    return true;
}
