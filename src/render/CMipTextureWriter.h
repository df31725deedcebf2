#pragma once

#include <OpenImageIO/imagebufalgo.h>

#include <string>
#include <vector>

struct CCacheColour;

namespace OIIO_NAMESPACE {
class ImageOutput;
}

// Writes an RGBA float image as a tiled OpenEXR texture one MIP level at a time: level 0 tile row
// by tile row straight from the caller's pixels, each smaller level filtered from the one before,
// so the whole image is never copied. Lat-long maps get averaged pole rows and a closed seam on
// every level, and rows weighted by their solid angle when a level is shrunk.
class CMipTextureWriter
{
public:
    // config: pixel format, tile size, "maketx:nomipmap" and "maketx:prman_options" as
    // make_texture reads them.
    CMipTextureWriter(const OIIO::ImageSpec& config, OIIO::ImageBufAlgo::MakeTextureMode mode);

    // False, with the reason in GetError, for an unsupported mode, a bad size or a failed write.
    bool Write(const CCacheColour* pixels, int width, int height, const std::string& path);
    const std::string& GetError() const { return m_strError; }

private:
    struct Level;

    OIIO::ImageSpec FileSpec(const CCacheColour* pixels, int width, int height) const;
    // Row y of the level as it goes to the file.
    void FinalRow(const Level& level, int y, CCacheColour* row) const;
    void AverageEdges(Level& level) const;
    bool WriteLevel(OIIO::ImageOutput& out, const Level& level);
    // The next smaller level: bilinear at the smaller level's pixel centres.
    void Shrink(const Level& from, Level& to) const;

    OIIO::TypeDesc m_Format;
    int m_nTileWidth = 64;
    int m_nTileHeight = 64;
    bool m_bMipmap = true;
    bool m_bPrman = false;
    bool m_bLatLong = false;
    bool m_bSupported = true;
    std::string m_strError;
};
