#include "render/CMipTextureWriter.h"

#include "core/CCacheColour.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/parallel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

// One MIP level as computed; lat-long levels keep the averages of their pole rows.
struct CMipTextureWriter::Level
{
    const CCacheColour* m_pPixels = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CCacheColour> m_vStore;
    CCacheColour m_Top{};
    CCacheColour m_Bottom{};
};

namespace {

constexpr double sm_dPi = 3.14159265358979323846;

CCacheColour RowAverage(const CCacheColour* row, int width)
{
    double sum[4] = {};
    for (int x = 0; x < width; ++x) {
        sum[0] += row[x].r;
        sum[1] += row[x].g;
        sum[2] += row[x].b;
        sum[3] += row[x].a;
    }
    return {static_cast<float>(sum[0] / width), static_cast<float>(sum[1] / width),
            static_cast<float>(sum[2] / width), static_cast<float>(sum[3] / width)};
}

CCacheColour Mix(const CCacheColour& a, const CCacheColour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The mean of every pixel as make_texture records it.
std::string AverageText(const CCacheColour* pixels, int width, int height)
{
    std::vector<double> rows(static_cast<size_t>(height) * 4);
    OIIO::parallel_for(0, height, [&](int y) {
        const CCacheColour average = RowAverage(pixels + static_cast<size_t>(y) * width, width);
        double* sum = &rows[static_cast<size_t>(y) * 4];
        sum[0] = average.r;
        sum[1] = average.g;
        sum[2] = average.b;
        sum[3] = average.a;
    });
    double total[4] = {};
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 4; ++c)
            total[c] += rows[static_cast<size_t>(y) * 4 + c];
    char text[128];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", total[0] / height, total[1] / height,
                  total[2] / height, total[3] / height);
    return text;
}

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

CMipTextureWriter::CMipTextureWriter(const OIIO::ImageSpec& config,
                                     OIIO::ImageBufAlgo::MakeTextureMode mode)
    : m_Format(config.format == OIIO::TypeDesc::HALF ? OIIO::TypeDesc::HALF
                                                     : OIIO::TypeDesc::FLOAT),
      m_bMipmap(config.get_int_attribute("maketx:nomipmap", 0) == 0),
      m_bPrman(config.get_int_attribute("maketx:prman_options", 0) != 0),
      m_bLatLong(mode == OIIO::ImageBufAlgo::MakeTxEnvLatl),
      m_bSupported(mode == OIIO::ImageBufAlgo::MakeTxEnvLatl
                   || mode == OIIO::ImageBufAlgo::MakeTxTexture)
{
    if (m_bPrman) {
        m_nTileWidth = m_nTileHeight = 32;
    } else if (config.tile_width > 0 && config.tile_height > 0) {
        m_nTileWidth = config.tile_width;
        m_nTileHeight = config.tile_height;
    }
}

OIIO::ImageSpec CMipTextureWriter::FileSpec(const CCacheColour* pixels, int width,
                                            int height) const
{
    OIIO::ImageSpec spec(width, height, 4, m_Format);
    spec.tile_width = m_nTileWidth;
    spec.tile_height = m_nTileHeight;
    spec.tile_depth = 1;
    spec.attribute("compression", "zip");
    spec.attribute("DateTime", Now());
    spec.attribute("fovcot", static_cast<float>(width) / static_cast<float>(height));
    spec.attribute("oiio:ColorSpace", "Linear");
    spec.attribute("oiio:AverageColor", AverageText(pixels, width, height));
    if (!m_bMipmap)
        spec.attribute("openexr:levelmode", 0);
    spec.attribute("openexr:roundingmode", 0);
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

void CMipTextureWriter::AverageEdges(Level& level) const
{
    if (!m_bLatLong)
        return;
    const size_t width = static_cast<size_t>(level.m_nWidth);
    level.m_Top = RowAverage(level.m_pPixels, level.m_nWidth);
    level.m_Bottom = RowAverage(level.m_pPixels + (level.m_nHeight - 1) * width, level.m_nWidth);
}

void CMipTextureWriter::FinalRow(const Level& level, int y, CCacheColour* row) const
{
    const int width = level.m_nWidth;
    const CCacheColour* source = level.m_pPixels + static_cast<size_t>(y) * width;
    if (!m_bLatLong) {
        std::copy(source, source + width, row);
        return;
    }
    if (y == 0 || y == level.m_nHeight - 1) {
        std::fill(row, row + width, y == 0 ? level.m_Top : level.m_Bottom);
        return;
    }
    std::copy(source, source + width, row);
    row[0] = row[width - 1] = Mix(source[0], source[width - 1], 0.5f);
}

bool CMipTextureWriter::WriteLevel(OIIO::ImageOutput& out, const Level& level)
{
    std::vector<CCacheColour> strip(static_cast<size_t>(level.m_nWidth) * m_nTileHeight);
    for (int top = 0; top < level.m_nHeight; top += m_nTileHeight) {
        const int bottom = std::min(top + m_nTileHeight, level.m_nHeight);
        OIIO::parallel_for(top, bottom, [&](int y) {
            FinalRow(level, y, &strip[static_cast<size_t>(y - top) * level.m_nWidth]);
        });
        if (!out.write_tiles(0, level.m_nWidth, top, bottom, 0, 1, OIIO::TypeDesc::FLOAT,
                             strip.data())) {
            m_strError = out.geterror();
            return false;
        }
    }
    return true;
}

void CMipTextureWriter::Shrink(const Level& from, Level& to) const
{
    const int width = std::max(1, from.m_nWidth / 2);
    const int height = std::max(1, from.m_nHeight / 2);
    to.m_vStore.assign(static_cast<size_t>(width) * height, CCacheColour{});
    to.m_pPixels = to.m_vStore.data();
    to.m_nWidth = width;
    to.m_nHeight = height;

    // Source column pairs and weights of every pixel of a row.
    std::vector<int> columns(static_cast<size_t>(width));
    std::vector<float> weights(static_cast<size_t>(width));
    const float xScale = static_cast<float>(from.m_nWidth) / static_cast<float>(width);
    for (int x = 0; x < width; ++x) {
        const float at = std::max(0.0f, (static_cast<float>(x) + 0.5f) * xScale - 0.5f);
        columns[x] = std::min(static_cast<int>(at), from.m_nWidth - 1);
        weights[x] = at - static_cast<float>(columns[x]);
    }
    const float yScale = static_cast<float>(from.m_nHeight) / static_cast<float>(height);
    const int last = from.m_nWidth - 1;
    OIIO::parallel_for_range(0, height, [&](int begin, int end) {
        std::vector<CCacheColour> upper(static_cast<size_t>(from.m_nWidth));
        std::vector<CCacheColour> lower(upper.size());
        for (int y = begin; y < end; ++y) {
            const float at = std::max(0.0f, (static_cast<float>(y) + 0.5f) * yScale - 0.5f);
            const int first = std::min(static_cast<int>(at), from.m_nHeight - 1);
            const int second = std::min(first + 1, from.m_nHeight - 1);
            float upperWeight = 1.0f - (at - static_cast<float>(first));
            float lowerWeight = at - static_cast<float>(first);
            if (m_bLatLong) {
                // Each row counts by the solid angle it covers.
                const double rows = from.m_nHeight;
                upperWeight *= static_cast<float>(std::sin(sm_dPi * (first + 0.5) / rows));
                lowerWeight *= static_cast<float>(std::sin(sm_dPi * (second + 0.5) / rows));
                const float sum = upperWeight + lowerWeight;
                upperWeight /= sum;
                lowerWeight /= sum;
            }
            FinalRow(from, first, upper.data());
            FinalRow(from, second, lower.data());
            CCacheColour* row = &to.m_vStore[static_cast<size_t>(y) * width];
            for (int x = 0; x < width; ++x) {
                const int left = columns[x];
                const int right = std::min(left + 1, last);
                const CCacheColour top = Mix(upper[left], upper[right], weights[x]);
                const CCacheColour bottom = Mix(lower[left], lower[right], weights[x]);
                row[x] = {top.r * upperWeight + bottom.r * lowerWeight,
                          top.g * upperWeight + bottom.g * lowerWeight,
                          top.b * upperWeight + bottom.b * lowerWeight,
                          top.a * upperWeight + bottom.a * lowerWeight};
            }
        }
    });
    AverageEdges(to);
}

bool CMipTextureWriter::Write(const CCacheColour* pixels, int width, int height,
                              const std::string& path)
{
    m_strError.clear();
    if (!m_bSupported) {
        m_strError = "Unsupported texture mode";
        return false;
    }
    if (!pixels || width <= 0 || height <= 0
        || static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height)
               > std::numeric_limits<size_t>::max() / sizeof(CCacheColour)) {
        m_strError = "Bad image size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create("openexr");
    if (!out) {
        m_strError = "No OpenEXR writer: " + OIIO::geterror();
        return false;
    }
    Level level;
    level.m_pPixels = pixels;
    level.m_nWidth = width;
    level.m_nHeight = height;
    AverageEdges(level);
    OIIO::ImageSpec spec = FileSpec(pixels, width, height);
    if (!out->open(path, spec, OIIO::ImageOutput::Create) || !WriteLevel(*out, level)) {
        if (m_strError.empty())
            m_strError = out->geterror();
        return false;
    }
    while (m_bMipmap && (level.m_nWidth > 1 || level.m_nHeight > 1)) {
        Level next;
        Shrink(level, next);
        level = std::move(next);
        spec.width = spec.full_width = level.m_nWidth;
        spec.height = spec.full_height = level.m_nHeight;
        if (!out->open(path, spec, OIIO::ImageOutput::AppendMIPLevel)
            || !WriteLevel(*out, level)) {
            if (m_strError.empty())
                m_strError = out->geterror();
            return false;
        }
    }
    if (!out->close()) {
        m_strError = out->geterror();
        return false;
    }
    return true;
}
