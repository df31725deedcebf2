#pragma once
// Writes small generated images for the image shader tests.

#include <OpenImageIO/imageio.h>

#include <functional>
#include <string>
#include <vector>

namespace TestImages {

struct Pixel
{
    float r, g, b, a;
};

using PixelFunction = std::function<Pixel(int x, int y)>;

// Writes an RGBA image of the given pixel format (FLOAT or HALF for EXR, UINT8 for PNG), the
// values stored as given (8-bit: 0..1 scaled to 0..255), alpha not associated.
inline bool WriteImage(const std::string& path, int width, int height, OIIO::TypeDesc format,
                       const PixelFunction& pixel)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out)
        return false;
    OIIO::ImageSpec spec(width, height, 4, format);
    spec.attribute("oiio:UnassociatedAlpha", 1);
    std::vector<float> data(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = pixel(x, y);
            float* d = &data[(static_cast<size_t>(y) * width + x) * 4];
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            d[3] = p.a;
        }
    }
    if (!out->open(path, spec))
        return false;
    const bool written = out->write_image(OIIO::TypeDesc::FLOAT, data.data());
    return out->close() && written;
}

} // namespace TestImages
