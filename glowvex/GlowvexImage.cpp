/*
 * Loads a picture through the decoder into an RGB float buffer and answers point lookups with the
 * single pixel that holds the point, without blending neighbours.
 */
#include "GlowvexImage.h"

#include "pictures/CPictureDecoder.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<GlowvexImage> GlowvexImage::load(const std::string& path, std::string& error)
{
    CPictureHeader header;
    std::unique_ptr<GlowvexImage> image(new GlowvexImage());
    if (!CPictureDecoder::Decode(path, ePictureChannels::Rgb, header, image->m_pixels, error))
        return nullptr;
    return image;
}

Imath::V3f GlowvexImage::at(float x, float y) const
{
    const int width = m_pixels.m_nWidth;
    const int height = m_pixels.m_nHeight;
    // The clamp takes in the right edge and points outside: at width 4, x = 0.99 gives column 3,
    // and x = 1 gives 4, which becomes 3.
    const int column = std::clamp(static_cast<int>(x * width), 0, width - 1);
    const int row = std::clamp(static_cast<int>(y * height), 0, height - 1);
    const float* p = m_pixels.m_pData.get() + (static_cast<size_t>(row) * width + column) * 3;
    // The pixels taken are read only: a value that is not finite reads as 0.
    const auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    return Imath::V3f(finite(p[0]), finite(p[1]), finite(p[2]));
}
