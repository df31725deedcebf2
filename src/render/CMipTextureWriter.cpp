/*
 * Turns a float image into a tiled OpenEXR texture, with its smaller MIP levels unless the
 * configuration turns them off. The constructor settles format, tile size and mode; Write checks
 * its input, asks the level filter for the chain of levels, builds one file description from level
 * 0 and opens the same output once per level. WriteLevel then fills and writes one strip of tiles
 * at a time, so memory for finished rows stays at one tile row. Failures leave their reason in
 * m_strError, which Write clears at its start.
 */
#include "render/CMipTextureWriter.h"

#include "core/CCacheColour.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/parallel.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

namespace {

// The mean of every pixel as make_texture records it (alpha 1 where there is none).
std::string AverageText(const float* pixels, int channels, int width, int height)
{
    // Rows are averaged in parallel, each into its own four slots, so no lock is needed. They are
    // summed afterwards in row order, which keeps the text the same however the rows were split
    // among threads.
    std::vector<double> rows(static_cast<size_t>(height) * 4);
    OIIO::parallel_for_range(0, height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            // Without an alpha channel its sum starts at width, so that the division by width
            // below gives a mean of exactly 1.
            double sum[4] = {0.0, 0.0, 0.0, channels == 4 ? 0.0 : static_cast<double>(width)};
            const float* source = pixels + static_cast<size_t>(y) * width * channels;
            for (int x = 0; x < width; ++x, source += channels)
                for (int c = 0; c < channels; ++c)
                    sum[c] += source[c];
            // Each row's mean is rounded to a float before the rows are summed.
            for (int c = 0; c < 4; ++c)
                rows[static_cast<size_t>(y) * 4 + c] = static_cast<float>(sum[c] / width);
        }
    });
    double total[4] = {};
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 4; ++c)
            total[c] += rows[static_cast<size_t>(y) * 4 + c];
    char text[128];
    // Rows are equally wide, so the mean of their means is the image's mean: row means 1 and 3
    // give 2, printed as "2". %g keeps six significant digits.
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", total[0] / height, total[1] / height,
                  total[2] / height, total[3] / height);
    return text;
}

// Local time as, for example, "2001:02:03 04:05:06". localtime_r fills the caller's own struct, so
// other threads cannot overwrite it as they could the shared one of localtime.
std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

} // namespace

// An unsupported mode is only noted here and refused by Write. Any format other than half becomes
// float. m_Filter is built from m_bLatLong, so it must stay declared after it in the class.
CMipTextureWriter::CMipTextureWriter(const OIIO::ImageSpec& config,
                                     OIIO::ImageBufAlgo::MakeTextureMode mode)
    : m_Format(config.format == OIIO::TypeDesc::HALF ? OIIO::TypeDesc::HALF
                                                     : OIIO::TypeDesc::FLOAT),
      m_bMipmap(config.get_int_attribute("maketx:nomipmap", 0) == 0),
      m_bPrman(config.get_int_attribute("maketx:prman_options", 0) != 0),
      m_bLatLong(mode == OIIO::ImageBufAlgo::MakeTxEnvLatl),
      m_bSupported(mode == OIIO::ImageBufAlgo::MakeTxEnvLatl
                   || mode == OIIO::ImageBufAlgo::MakeTxTexture),
      m_Filter(m_bLatLong)
{
    // The prman option overrides the configured tile size. Otherwise both sizes must be positive
    // to count; if either is missing, the 64 x 64 default stays for both.
    if (m_bPrman) {
        m_nTileWidth = m_nTileHeight = 32;
    } else if (config.tile_width > 0 && config.tile_height > 0) {
        m_nTileWidth = config.tile_width;
        m_nTileHeight = config.tile_height;
    }
}

// Describes level 0, whose pixels must be present because the average colour is read from them.
// Write reuses the result for the smaller levels and changes only the sizes.
OIIO::ImageSpec CMipTextureWriter::FileSpec(const Level& top) const
{
    const int width = top.m_nWidth;
    const int height = top.m_nHeight;
    OIIO::ImageSpec spec(width, height, 4, m_Format);
    spec.tile_width = m_nTileWidth;
    spec.tile_height = m_nTileHeight;
    spec.tile_depth = 1;
    spec.attribute("compression", "zip");
    spec.attribute("DateTime", Now());
    spec.attribute("fovcot", static_cast<float>(width) / static_cast<float>(height));
    spec.attribute("oiio:ColorSpace", "Linear");
    spec.attribute("oiio:AverageColor",
                   AverageText(top.m_pPixels, top.m_nChannels, width, height));
    if (!m_bMipmap)
        spec.attribute("openexr:levelmode", 0);
    spec.attribute("openexr:roundingmode", 0);
    // An environment joins up across its width but stops at its top and bottom rows, hence
    // periodic in one direction and clamped in the other.
    if (m_bLatLong) {
        spec.attribute("textureformat", "LatLong Environment");
        spec.attribute("wrapmodes", "periodic,clamp");
        spec.attribute("oiio:sampleborder", 1);
        spec.attribute("oiio:updirection", "y");
    } else {
        spec.attribute("textureformat", "Plain Texture");
        spec.attribute("wrapmodes", "black,black");
    }
    if (m_bPrman)
        spec.attribute("PixarTextureFormat", "Plain Texture");
    return spec;
}

bool CMipTextureWriter::WriteLevel(OIIO::ImageOutput& out, Level& level)
{
    std::vector<CCacheColour> strip(static_cast<size_t>(level.m_nWidth) * m_nTileHeight);
    for (int top = 0; top < level.m_nHeight; top += m_nTileHeight) {
        if (m_Stop && m_Stop()) {
            m_strError = "The write was stopped";
            return false;
        }
        // The last strip may be short: with 64-row tiles a level 100 rows high is written as rows
        // 0 to 63 and 64 to 99.
        const int bottom = std::min(top + m_nTileHeight, level.m_nHeight);
        const auto fill = [&](int y) {
            m_Filter.FinalRow(level, y, 0, level.m_nWidth,
                              &strip[static_cast<size_t>(y - top) * level.m_nWidth]);
        };
        // Rows of a level that has its pixels in memory are filled in parallel. For a level
        // without them they are asked for one after another, from the top down, on this thread.
        if (level.m_pPixels) {
            OIIO::parallel_for(top, bottom, fill);
        } else {
            for (int y = top; y < bottom; ++y)
                fill(y);
        }
        // The strip is float whatever the file holds; the library converts it to the format in the
        // spec, such as half.
        if (!out.write_tiles(0, level.m_nWidth, top, bottom, 0, 1, OIIO::TypeDesc::FLOAT,
                             strip.data())) {
            m_strError = out.geterror();
            return false;
        }
    }
    return true;
}

bool CMipTextureWriter::Write(const CCacheColour* pixels, int width, int height,
                              const std::string& path)
{
    // The colours are read as four consecutive floats starting at r. A null pointer is passed on
    // as null, so the other overload reports it.
    return Write(pixels ? &pixels->r : nullptr, 4, width, height, path);
}

bool CMipTextureWriter::Write(const float* pixels, int channels, int width, int height,
                              const std::string& path)
{
    m_strError.clear();
    if (!m_bSupported) {
        m_strError = "Unsupported texture mode";
        return false;
    }
    if (channels != 3 && channels != 4) {
        m_strError = "Unsupported channel count " + std::to_string(channels);
        return false;
    }
    // The product is formed in 64 bits and compared with a quotient, so the test itself cannot
    // overflow, and a copy's byte count would fit size_t. Null pixels get the same message.
    if (!pixels || width <= 0 || height <= 0
        || static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height)
               > std::numeric_limits<size_t>::max() / sizeof(CCacheColour)) {
        m_strError = "Bad image size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // The writer is chosen by format name, so the extension of path has no say in it.
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create("openexr");
    if (!out) {
        m_strError = "No OpenEXR writer: " + OIIO::geterror();
        return false;
    }
    std::vector<std::unique_ptr<Level>> levels = m_Filter.Chain(
        pixels, channels, width, height, m_bMipmap ? std::numeric_limits<int>::max() : 1);
    OIIO::ImageSpec spec = FileSpec(*levels.front());
    for (size_t index = 0; index < levels.size(); ++index) {
        Level& level = *levels[index];
        // The full size must shrink with the level too; otherwise the smaller level would be
        // described as a part of a larger image.
        spec.width = spec.full_width = level.m_nWidth;
        spec.height = spec.full_height = level.m_nHeight;
        // The first level creates the file and the later ones are appended to it, which requires
        // going on with the same output object without closing it in between.
        if (!out->open(path, spec,
                       index == 0 ? OIIO::ImageOutput::Create : OIIO::ImageOutput::AppendMIPLevel)
            || !WriteLevel(*out, level)) {
            // WriteLevel may already have given a reason, such as a stop, which the library knows
            // nothing of; the library is asked only when there is none.
            if (m_strError.empty())
                m_strError = out->geterror();
            return false;
        }
    }
    // Closing can still fail while the file is being completed, so its result decides whether the
    // write succeeded.
    if (!out->close()) {
        m_strError = out->geterror();
        return false;
    }
    return true;
}
