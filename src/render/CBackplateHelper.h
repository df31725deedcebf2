#pragma once

#include <string>

struct CImagePixels;

// Loads a lat-long high-dynamic-range image, OpenEXR or Radiance HDR, as RGBA float pixels of
// 2:1 proportions (width x width / 2 pixels).
class CBackplateHelper
{
public:
    // False when the path has no "."; the flags follow the text after the last "." ("exr" or
    // "EXR", "hdr" or "HDR").
    static bool GetBackplateImageType(const char* path, bool& isHdr, bool& isExr);
    // Texts are appended to error; a path without an extension fails without one. The picture
    // comes through the decoder process (CPictureDecoder): anything it refuses, or a picture
    // that is not exactly twice as wide as high, fails with the reason and keeps nothing.
    static bool LoadBackplateImage(const char* path, int& width, CImagePixels& pixels,
                                   std::string& error);
    static bool LoadEXRImage(const char* path, int& width, CImagePixels& pixels,
                             std::string& error);
};
