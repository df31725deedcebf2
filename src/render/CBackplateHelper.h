#pragma once

#include <string>

struct CCacheColour;

// Loads a lat-long high-dynamic-range image, OpenEXR or Radiance HDR, into a new RGBA float
// buffer of 2:1 proportions (width x width / 2 pixels, array new; the caller frees it with
// array delete).
class CBackplateHelper
{
public:
    // False when the path has no "."; the flags follow the text after the last "." ("exr" or
    // "EXR", "hdr" or "HDR").
    static bool GetBackplateImageType(const char* path, bool& isHdr, bool& isExr);
    // Texts are appended to error; a path without an extension and a picture that is not
    // exactly twice as wide as high fail without one. The file is opened once and read through
    // that descriptor (OpenEXR by CImageFileReader, Radiance by LoadHDR): anything but a
    // readable regular file, and a size its file cannot back, fails before any reading; a read
    // that comes up short fails with the reason and keeps nothing.
    static bool LoadBackplateImage(const char* path, int& width, CCacheColour** data,
                                   std::string& error);
    static bool LoadEXRImage(const char* path, int& width, CCacheColour** data,
                             std::string& error);
};
