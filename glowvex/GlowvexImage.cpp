#include "GlowvexImage.h"

#include "core/SpecialFile.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<GlowvexImage> GlowvexImage::load(const std::string& path, std::string& error)
{
    // A FIFO or a device would block the open or never end: it is as missing as no file.
    auto input = IsSpecialFile(path) ? nullptr : OIIO::ImageInput::open(path);
    if (!input) {
        error = "Cannot open the backplate " + path;
        OIIO::geterror();
        return nullptr;
    }
    const OIIO::ImageSpec& spec = input->spec();
    if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxSide || spec.height > kMaxSide ||
        spec.nchannels <= 0 || spec.nchannels > 64) {
        error = "The backplate's size is out of range: " + path;
        return nullptr;
    }
    const int channels = spec.nchannels;
    std::vector<float> data(static_cast<size_t>(spec.width) * spec.height * channels);
    if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, data.data())) {
        error = "Cannot read the backplate " + path + ": " + input->geterror();
        return nullptr;
    }
    std::unique_ptr<GlowvexImage> image(new GlowvexImage());
    image->m_width = spec.width;
    image->m_height = spec.height;
    image->m_pixels.resize(static_cast<size_t>(spec.width) * spec.height);
    for (size_t i = 0; i < image->m_pixels.size(); ++i) {
        const float* p = &data[i * channels];
        Imath::V3f c = channels >= 3 ? Imath::V3f(p[0], p[1], p[2]) : Imath::V3f(p[0]);
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(c[k]))
                c[k] = 0.0f;
        }
        image->m_pixels[i] = c;
    }
    return image;
}

Imath::V3f GlowvexImage::at(float x, float y) const
{
    const int column = std::clamp(static_cast<int>(x * m_width), 0, m_width - 1);
    const int row = std::clamp(static_cast<int>(y * m_height), 0, m_height - 1);
    return m_pixels[static_cast<size_t>(row) * m_width + column];
}
