#include "render/CBackplateHelper.h"

#include "core/CCacheColour.h"
#include "core/UserFile.h"
#include "render/CPicFile.h"
#include "scene/shading/CImageFileReader.h"
#include "scene/shading/ImageFileCheck.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

static_assert(sizeof(CCacheColour) == 4 * sizeof(float), "pixels are read as RGBA floats");

namespace {

// Reads a 2:1 picture through the image reader straight into the RGBA pixels kept; what
// *data held is freed first.
bool LoadLatLong(const char* path, int& width, CCacheColour** data, std::string& error)
{
    if (!data || !path)
        return false;
    delete[] *data;
    *data = nullptr;
    CImageFileReader reader;
    std::string reason;
    if (!reader.Open(path, reason)) {
        error += "Error processing file: " + reason;
        return false;
    }
    if (reader.Width() != 2 * reader.Height())
        return false;
    const size_t count = static_cast<size_t>(reader.Width()) * reader.Height();
    CCacheColour* image = new (std::nothrow) CCacheColour[count];
    if (!image) {
        error += "Failed to load Backplate Image ";
        error += path;
        return false;
    }
    if (!reader.Read(&image[0].r, 4, reason)) {
        delete[] image;
        error += "Error processing file: " + reason;
        return false;
    }
    *data = image;
    width = reader.Width();
    return true;
}

// A Radiance picture through our own decoder, reading the one descriptor that was checked.
bool LoadRadiance(const char* path, int& width, CCacheColour** data, std::string& error)
{
    if (!data)
        return false;
    CUserFile file;
    std::string reason;
    if (file.Open(path, g_nLargestImageFileBytes, reason) != eUserFile::Usable ||
        !CheckImageFileClaim(file, reason)) {
        error += reason;
        return false;
    }
    const int descriptor = ::dup(file.Descriptor());
    std::FILE* stream = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (!stream) {
        if (descriptor >= 0)
            ::close(descriptor);
        error += "Failed to load Backplate Image ";
        error += path;
        return false;
    }
    int w = 0, h = 0;
    CCacheColour* image = nullptr;
    const bool read =
        std::fseek(stream, 0, SEEK_SET) == 0 && LoadHDR(stream, path, w, h, &image, error);
    std::fclose(stream);
    if (!read)
        return false;
    if (w <= 0 || w != 2 * h) {
        delete[] image;
        return false;
    }
    delete[] *data;
    *data = image;
    width = w;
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
    return true;
}

bool CBackplateHelper::LoadBackplateImage(const char* path, int& width, CCacheColour** data,
                                          std::string& error)
{
    bool isHdr = false, isExr = false;
    if (!GetBackplateImageType(path, isHdr, isExr))
        return false;
    if (isExr)
        return LoadEXRImage(path, width, data, error);
    if (!isHdr) {
        error += "File is not in EXR or HDR format.";
        return false;
    }
    return LoadRadiance(path, width, data, error);
}

bool CBackplateHelper::LoadEXRImage(const char* path, int& width, CCacheColour** data,
                                    std::string& error)
{
    return LoadLatLong(path, width, data, error);
}
