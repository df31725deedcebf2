#pragma once

#include "core/CMipLevelFilter.h"

#include <OpenImageIO/imagebufalgo.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CCacheColour;

namespace OIIO_NAMESPACE {
class ImageOutput;
}

// Writes a float image of RGB or RGBA pixels as a tiled RGBA OpenEXR texture one MIP level at a
// time: level 0 tile row by tile row straight from the caller's pixels, each smaller level
// filtered from the one before (CMipLevelFilter), so the whole image is never copied. Levels 1
// and 2 are made a row at a time from level 0 whenever they are needed; from level 3 on each
// level is kept while the next is made from it.
class CMipTextureWriter
{
public:
    // config: pixel format, tile size, "maketx:nomipmap" and "maketx:prman_options" as
    // make_texture reads them.
    CMipTextureWriter(const OIIO::ImageSpec& config, OIIO::ImageBufAlgo::MakeTextureMode mode);

    // pixels: width x height pixels of channels (3 or 4) floats, top row first; alpha is 1
    // where there is none. False, with the reason in GetError, for an unsupported mode, a bad
    // size or a failed write.
    bool Write(const float* pixels, int channels, int width, int height, const std::string& path);
    bool Write(const CCacheColour* pixels, int width, int height, const std::string& path);
    const std::string& GetError() const { return m_strError; }
    // Asked before every row of tiles: a write it stops fails with the file half written.
    void StopWhen(std::function<bool()> stop) { m_Stop = std::move(stop); }

private:
    using Level = CMipLevelFilter::Level;

    OIIO::ImageSpec FileSpec(const Level& top) const;
    bool WriteLevel(OIIO::ImageOutput& out, Level& level);

    OIIO::TypeDesc m_Format;
    int m_nTileWidth = 64;
    int m_nTileHeight = 64;
    bool m_bMipmap = true;
    bool m_bPrman = false;
    bool m_bLatLong = false;
    bool m_bSupported = true;
    CMipLevelFilter m_Filter;
    std::function<bool()> m_Stop;
    std::string m_strError;
};
