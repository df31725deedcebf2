#include "GlowvexImage.h"

#include "core/UserFile.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<GlowvexImage> GlowvexImage::load(const std::string& path, std::string& error)
{
    // A FIFO or a device would block the open or never end.
    std::string refused;
    const eUserFile file = CheckUserFile(path, kMaxFileBytes, refused);
    if (file != eUserFile::Usable) {
        error = "Cannot open the backplate " + path +
                (file == eUserFile::Refused ? " (" + refused + ")" : "");
        return nullptr;
    }
    auto input = OIIO::ImageInput::open(path);
    if (!input) {
        error = "Cannot open the backplate " + path;
        OIIO::geterror();
        return nullptr;
    }
    const OIIO::ImageSpec& spec = input->spec();
    if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxSide || spec.height > kMaxSide ||
        static_cast<long long>(spec.width) * spec.height > kMaxPixels || spec.nchannels <= 0 ||
        spec.nchannels > 64) {
        error = "The backplate's size is out of range: " + path;
        return nullptr;
    }
    // Read straight into the RGB pixels (grey into the first of them): the file's own channels
    // are never held for the whole picture.
    const int channels = spec.nchannels >= 3 ? 3 : 1;
    const int width = spec.width;
    const int height = spec.height;
    std::unique_ptr<GlowvexImage> image(new GlowvexImage());
    image->m_pixels.resize(static_cast<size_t>(width) * height);
    if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, image->m_pixels.data(),
                           sizeof(Imath::V3f))) {
        error = "Cannot read the backplate " + path + ": " + input->geterror();
        return nullptr;
    }
    for (Imath::V3f& c : image->m_pixels) {
        if (channels == 1)
            c.y = c.z = c.x;
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(c[k]))
                c[k] = 0.0f;
        }
    }
    image->m_width = width;
    image->m_height = height;
    return image;
}

Imath::V3f GlowvexImage::at(float x, float y) const
{
    const int column = std::clamp(static_cast<int>(x * m_width), 0, m_width - 1);
    const int row = std::clamp(static_cast<int>(y * m_height), 0, m_height - 1);
    return m_pixels[static_cast<size_t>(row) * m_width + column];
}
