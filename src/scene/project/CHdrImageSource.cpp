/*
 * Holds one image as RGBA floats and answers pixel lookups and HSV conversion on it. Both
 * UpdateData overloads drop the old image first and then set pointer and size together, so readers
 * need only test m_pPixels for null.
 */
#include "scene/project/CHdrImageSource.h"

#include <Imath/ImathColorAlgo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

// UpdateData reinterprets the decoder's bytes as CCacheColour, which needs this exact size.
static_assert(sizeof(CCacheColour) == 4 * sizeof(float), "decoded pixels are RGBA floats");

CHdrImageSource::~CHdrImageSource()
{
    ClearImageData();
}

void CHdrImageSource::UpdateData(const CCacheColour* pixels, int width, int height)
{
    ClearImageData();
    if (pixels == nullptr || width <= 0 || height <= 0) {
        delete[] pixels;
        return;
    }
    m_pPixels = pixels;
    m_nWidth = width;
    m_nHeight = height;
}

void CHdrImageSource::UpdateData(CImagePixels&& pixels)
{
    ClearImageData();
    if (!pixels.m_pData || pixels.m_nChannels != 4 || pixels.m_nWidth <= 0 ||
        pixels.m_nHeight <= 0)
        return;
    m_Mapped = std::move(pixels);
    // Taken after the move, because m_Mapped now owns the memory this points into.
    m_pPixels = reinterpret_cast<const CCacheColour*>(m_Mapped.m_pData.get());
    m_nWidth = m_Mapped.m_nWidth;
    m_nHeight = m_Mapped.m_nHeight;
}

void CHdrImageSource::ClearImageData()
{
    // Decoder pixels must be released through their own object; delete[] is only for arrays that
    // came from array new.
    if (m_Mapped.m_pData)
        m_Mapped = CImagePixels();
    else
        delete[] m_pPixels;
    m_pPixels = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

namespace {

int PixelIndex(float position, int size)
{
    const float scaled = std::floor(position * static_cast<float>(size));
    // Written as a negation so that NaN also gives 0.
    if (!(scaled >= 0.0f))
        return 0;
    // Compared as floats, so a huge position never reaches the conversion to int. With size 4, 0.5
    // gives pixel 2 and 1.0 gives 3.
    if (scaled >= static_cast<float>(size - 1))
        return size - 1;
    return static_cast<int>(scaled);
}

} // namespace

const CCacheColour* CHdrImageSource::GetPixelValue(float u, float v) const
{
    if (m_pPixels == nullptr)
        return nullptr;
    const int x = PixelIndex(u, m_nWidth);
    const int y = PixelIndex(v, m_nHeight);
    return m_pPixels + static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + x;
}

bool CHdrImageSource::AllocateAndGenerateHSVData(Imath::V3f** hsv) const
{
    if (m_pPixels == nullptr || hsv == nullptr)
        return false;
    // Multiplied as size_t, since the product of two large int sizes could overflow.
    const size_t count = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    Imath::V3f* out = new Imath::V3f[count];
    for (size_t i = 0; i < count; ++i) {
        const CCacheColour& pixel = m_pPixels[i];
        const Imath::V3d converted = Imath::rgb2hsv_d(Imath::V3d(pixel.r, pixel.g, pixel.b));
        out[i] = Imath::V3f(static_cast<float>(converted.x), static_cast<float>(converted.y),
                            static_cast<float>(converted.z));
    }
    *hsv = out;
    return true;
}
