#pragma once

#include "pictures/CImagePixels.h"

#include <Imath/ImathVec.h>

#include <memory>
#include <string>

// A backplate image, RGB floats, top row first.
class GlowvexImage
{
public:
    // Null with a message when the picture cannot be had: it comes through the decoder process
    // (CPictureDecoder), which opens the file once and hands over one RGB float copy.
    static std::unique_ptr<GlowvexImage> load(const std::string& path, std::string& error);

    // The pixel at (x, y) from 0 to 1, y from the top.
    Imath::V3f at(float x, float y) const;

private:
    CImagePixels m_pixels;
};
