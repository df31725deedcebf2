/*
 * Judges a header's declared size, cheapest test first: the sides, then the pixel count, then the
 * format's own check of the file's bytes. The first failure fills error and ends the check. A
 * format without such a check passes on its size alone.
 */
#include "pictures/decoder/ImageFileCheck.h"

#include "pictures/PictureLimits.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/ClaimCheck.h"

#include <algorithm>

bool CheckImageFileClaim(const CFileBytes& bytes, const std::string& format,
                         const OIIO::ImageSpec& spec, const std::string& path,
                         std::string& error)
{
    // A negative size becomes 0 instead of a huge unsigned number.
    const auto positive = [](int value) {
        return value > 0 ? static_cast<unsigned long long>(value) : 0ull;
    };
    const unsigned long long width = positive(spec.width);
    const unsigned long long height = positive(spec.height);
    const unsigned long long depth = std::max(1ull, positive(spec.depth));
    const std::string claim = "the image declares " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels";
    if (width > g_nLongestImageSide || height > g_nLongestImageSide) {
        error = claim + ", a side longer than " + std::to_string(g_nLongestImageSide);
        return false;
    }
    // Dividing the limit by depth, which is at least 1, avoids overflow in a product of three:
    // with a limit of 100 and depth 3, 33 pixels a slice pass and 34 fail.
    if (width * height > g_nLargestImagePixels / depth) {
        error = claim + ", more than " + std::to_string(g_nLargestImagePixels);
        return false;
    }
    std::string reason;
    if (format == "openexr")
        reason = ExrChunksSuffice(bytes, path);
    else if (format == "tiff")
        reason = TiffChunksSuffice(bytes);
    else if (format == "png")
        reason = PngDataSuffices(bytes);
    else if (format == "jpeg")
        reason = JpegDataSuffices(bytes);
    if (!reason.empty()) {
        error = claim + ", but " + reason;
        return false;
    }
    return true;
}
