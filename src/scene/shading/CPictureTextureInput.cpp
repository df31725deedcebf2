#include "scene/shading/CPictureTextureInput.h"

#include "scene/shading/CImageFileReader.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTileSide = 64;

} // namespace

bool CPictureTextureInput::open(const std::string& name, OIIO::ImageSpec& spec)
{
    const std::shared_ptr<const CImagePixels> picture = CSharedTextureSystem::FindPicture(name);
    if (!picture) {
        errorfmt("no picture is read for {}", name);
        return false;
    }
    m_pPicture = picture;
    m_spec = OIIO::ImageSpec(picture->m_nWidth, picture->m_nHeight, picture->m_nChannels,
                             OIIO::TypeFloat);
    m_spec.tile_width = m_spec.tile_height = kTileSide;
    m_spec.tile_depth = 1;
    if (picture->m_nChannels == 4)
        m_spec.alpha_channel = 3;
    spec = m_spec;
    return true;
}

bool CPictureTextureInput::close()
{
    m_pPicture.reset();
    return true;
}

std::shared_ptr<const CImagePixels> CPictureTextureInput::Picture(int subimage, int miplevel)
{
    std::shared_ptr<const CImagePixels> picture =
        subimage == 0 && miplevel == 0 ? m_pPicture.lock() : nullptr;
    if (!picture)
        errorfmt("the picture is no longer held");
    return picture;
}

bool CPictureTextureInput::read_native_scanline(int subimage, int miplevel, int y, int,
                                                void* data)
{
    const std::shared_ptr<const CImagePixels> picture = Picture(subimage, miplevel);
    if (!picture || y < 0 || y >= picture->m_nHeight)
        return false;
    const size_t row = static_cast<size_t>(picture->m_nWidth) * picture->m_nChannels;
    std::memcpy(data, picture->m_pData.get() + row * y, row * sizeof(float));
    return true;
}

bool CPictureTextureInput::read_native_tile(int subimage, int miplevel, int x, int y, int,
                                            void* data)
{
    const std::shared_ptr<const CImagePixels> picture = Picture(subimage, miplevel);
    if (!picture || x < 0 || y < 0 || x >= picture->m_nWidth || y >= picture->m_nHeight)
        return false;
    const int channels = picture->m_nChannels;
    const int columns = std::min(kTileSide, picture->m_nWidth - x);
    const int rows = std::min(kTileSide, picture->m_nHeight - y);
    float* out = static_cast<float*>(data);
    std::fill(out, out + kTileSide * kTileSide * channels, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const float* in = picture->m_pData.get()
                        + (static_cast<size_t>(y + r) * picture->m_nWidth + x) * channels;
        std::copy(in, in + columns * channels, out + r * kTileSide * channels);
    }
    return true;
}
