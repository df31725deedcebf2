/*
 * Decodes a picture to RGBA and accepts it only in the 2:1 lat-long shape. LoadBackplateImage
 * first judges the file by its extension, while LoadEXRImage goes straight to the shared loader
 * whatever the name. Failures return false, and a reason, where one is given, is added to the
 * caller's error text rather than replacing it.
 */
#include "render/CBackplateHelper.h"

#include "core/CCacheColour.h"
#include "pictures/CPictureDecoder.h"

#include <cstring>
#include <strings.h>

static_assert(sizeof(CCacheColour) == 4 * sizeof(float), "pixels are read as RGBA floats");

namespace {

// Reads a 2:1 picture through the decoder process into the RGBA pixels kept; what pixels held
// is freed first.
bool LoadLatLong(const char* path, int& width, CImagePixels& pixels, std::string& error)
{
    pixels = CImagePixels();
    if (!path)
        return false;
    CPictureHeader header;
    // Decoding goes into a local, so a picture refused below never reaches the caller and width
    // keeps its old value.
    CImagePixels read;
    std::string reason;
    if (!CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, read, reason)) {
        error += "Error processing file: " + reason;
        return false;
    }
    // The match is exact: 4096 x 2048 passes, 4096 x 2047 does not.
    if (read.m_nWidth != 2 * read.m_nHeight) {
        error += "Cannot use the image " + std::string(path) + " as a lat-long image: it is " +
                 std::to_string(read.m_nWidth) + " x " + std::to_string(read.m_nHeight) +
                 " pixels, not twice as wide as high";
        return false;
    }
    width = read.m_nWidth;
    pixels = std::move(read);
    return true;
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
    // True only means a dot was found: "sky.png" returns true with both flags false, so callers
    // must test the flags too.
    return true;
}

bool CBackplateHelper::LoadBackplateImage(const char* path, int& width, CImagePixels& pixels,
                                          std::string& error)
{
    bool isHdr = false, isExr = false;
    if (!GetBackplateImageType(path, isHdr, isExr))
        return false;
    if (!isExr && !isHdr) {
        error += "File is not in EXR or HDR format.";
        return false;
    }
    return LoadLatLong(path, width, pixels, error);
}

bool CBackplateHelper::LoadEXRImage(const char* path, int& width, CImagePixels& pixels,
                                    std::string& error)
{
    return LoadLatLong(path, width, pixels, error);
}
