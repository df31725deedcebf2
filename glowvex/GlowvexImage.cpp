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
    float* values = image->m_pixels.m_pData.get();
    const size_t count = static_cast<size_t>(image->m_pixels.m_nWidth) *
                         image->m_pixels.m_nHeight * 3;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            values[i] = 0.0f;
    }
    return image;
}

Imath::V3f GlowvexImage::at(float x, float y) const
{
    const int width = m_pixels.m_nWidth;
    const int height = m_pixels.m_nHeight;
    const int column = std::clamp(static_cast<int>(x * width), 0, width - 1);
    const int row = std::clamp(static_cast<int>(y * height), 0, height - 1);
    const float* p = m_pixels.m_pData.get() + (static_cast<size_t>(row) * width + column) * 3;
    return Imath::V3f(p[0], p[1], p[2]);
}
