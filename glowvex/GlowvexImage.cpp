#include "GlowvexImage.h"

#include "core/UserFile.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <exception>

std::unique_ptr<GlowvexImage> GlowvexImage::load(const std::string& path, std::string& error)
{
    // Opened once, without blocking; everything read comes through that descriptor, whatever
    // the path names by then.
    CUserFile file;
    std::string refused;
    const eUserFile kind = file.Open(path, kMaxFileBytes, refused);
    if (kind != eUserFile::Usable) {
        error = "Cannot open the backplate " + path +
                (kind == eUserFile::Refused ? " (" + refused + ")" : "");
        return nullptr;
    }
    try {
        auto input = OIIO::ImageInput::open(file.DescriptorPath());
        if (!input) {
            error = "Cannot open the backplate " + path + ": " + OIIO::geterror();
            return nullptr;
        }
        const OIIO::ImageSpec& spec = input->spec();
        if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxSide ||
            spec.height > kMaxSide || static_cast<long long>(spec.width) * spec.height > kMaxPixels ||
            spec.nchannels <= 0 || spec.nchannels > kMaxChannels) {
            error = "The backplate's size is out of range: " + path;
            return nullptr;
        }
        // The RGB pixels kept (grey into the first of them), read a band of rows at a time so
        // the file's own channels are never held for more than a band.
        const int channels = spec.nchannels >= 3 ? 3 : 1;
        const int width = spec.width;
        const int height = spec.height;
        const int bandRows = static_cast<int>(std::clamp<long long>(
            kBandBytes / (static_cast<long long>(width) * spec.nchannels * sizeof(float)), 1,
            height));
        std::unique_ptr<GlowvexImage> image(new GlowvexImage());
        image->m_pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y += bandRows) {
            const int end = std::min(height, y + bandRows);
            if (!input->read_scanlines(0, 0, spec.y + y, spec.y + end, spec.z, 0, channels,
                                       OIIO::TypeFloat,
                                       image->m_pixels.data() + static_cast<size_t>(y) * width,
                                       sizeof(Imath::V3f)) ||
                input->has_error()) {
                error = "Cannot read the backplate " + path + ": " + input->geterror();
                return nullptr;
            }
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
    } catch (const std::exception& exception) {
        error = "Cannot read the backplate " + path + ": " + exception.what();
        return nullptr;
    }
}

Imath::V3f GlowvexImage::at(float x, float y) const
{
    const int column = std::clamp(static_cast<int>(x * m_width), 0, m_width - 1);
    const int row = std::clamp(static_cast<int>(y * m_height), 0, m_height - 1);
    return m_pixels[static_cast<size_t>(row) * m_width + column];
}
