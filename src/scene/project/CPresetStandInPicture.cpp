#include "scene/project/CPresetStandInPicture.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Linear RGB of the landscape at (x, y), y from the top: a sky from deep to pale blue down to
// the horizon at three fifths, a sun up left, green ground darkening towards the bottom.
void Landscape(int x, int y, float* rgb)
{
    const float horizon = kHeight * 0.6f;
    if (y < horizon) {
        const float t = y / horizon;
        rgb[0] = 0.10f + 0.50f * t;
        rgb[1] = 0.25f + 0.50f * t;
        rgb[2] = 0.80f + 0.15f * t;
        const float dx = x - kWidth * 0.3f;
        const float dy = y - kHeight * 0.25f;
        if (dx * dx + dy * dy <= 16.0f) {
            rgb[0] = 1.0f;
            rgb[1] = 0.9f;
            rgb[2] = 0.55f;
        }
        return;
    }
    const float t = (y - horizon) / (kHeight - horizon);
    rgb[0] = 0.20f - 0.12f * t;
    rgb[1] = 0.45f - 0.25f * t;
    rgb[2] = 0.10f - 0.05f * t;
}

} // namespace

// Written as a tiled, mip-mapped texture, so that the texture system reads it as it is.
bool CPresetStandInPicture::Write(const std::string& path)
{
    const OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
    OIIO::ImageBuf picture(spec);
    std::vector<float> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Landscape(x, y, &pixels[(static_cast<size_t>(y) * kWidth + x) * 3]);
    try {
        OIIO::ImageSpec config;
        config.tile_width = 64;
        config.tile_height = 64;
        config.attribute("maketx:filtername", "box");
        if (!picture.set_pixels(OIIO::ROI::All(), OIIO::TypeDesc::FLOAT, pixels.data()) ||
            !OIIO::ImageBufAlgo::make_texture(OIIO::ImageBufAlgo::MakeTxTexture, picture, path,
                                              config)) {
            std::cerr << "Preset picture: cannot write " << path << ": " << OIIO::geterror()
                      << std::endl;
            return false;
        }
    } catch (const std::exception& exception) {
        std::cerr << "Preset picture: cannot write " << path << ": " << exception.what()
                  << std::endl;
        return false;
    }
    return true;
}

CPresetStandInPicture::CPresetStandInPicture()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    // One file a process: programs running side by side never share it.
    const std::string path =
        (folder / ("Lumerin5-PresetPicture-" + std::to_string(getpid()) + ".tx")).string();
    if (Write(path))
        m_strPath = path;
}

CPresetStandInPicture::~CPresetStandInPicture()
{
    if (!m_strPath.empty())
        std::remove(m_strPath.c_str());
}

const std::string& CPresetStandInPicture::Path()
{
    static const CPresetStandInPicture picture;
    return picture.m_strPath;
}
