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

// One MIP level. A kept level reads its rows from m_pPixels (the caller's, or m_vStore); a made
// level filters them from its parent's final rows. Lat-long levels keep the averages of their
// pole rows.
struct CMipTextureWriter::Level
{
    const float* m_pPixels = nullptr;
    int m_nChannels = 4;
    Level* m_pParent = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CCacheColour> m_vStore;
    CCacheColour m_Top{};
    CCacheColour m_Bottom{};
    // Of each pixel of a row: the parent's column to its left and the weight of the next one.
    std::vector<int> m_vColumns;
    std::vector<float> m_vWeights;
    // The parent's final rows used last, by row number, and the slot used last.
    int m_nParentRow[2] = {-1, -1};
    std::vector<CCacheColour> m_vParentRows[2];
    int m_nLastSlot = 0;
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

// Row y of an image of channels (3 or 4) floats a pixel, alpha 1 where there is none.
void ExpandRow(const float* pixels, int channels, int width, int y, CCacheColour* row)
{
    const float* source = pixels + static_cast<size_t>(y) * width * channels;
    for (int x = 0; x < width; ++x, source += channels)
        row[x] = {source[0], source[1], source[2], channels == 4 ? source[3] : 1.0f};
}

// The mean of every pixel as make_texture records it.
std::string AverageText(const float* pixels, int channels, int width, int height)
{
    std::vector<double> rows(static_cast<size_t>(height) * 4);
    OIIO::parallel_for_range(0, height, [&](int begin, int end) {
        std::vector<CCacheColour> row(static_cast<size_t>(width));
        for (int y = begin; y < end; ++y) {
            ExpandRow(pixels, channels, width, y, row.data());
            const CCacheColour average = RowAverage(row.data(), width);
            double* sum = &rows[static_cast<size_t>(y) * 4];
            sum[0] = average.r;
            sum[1] = average.g;
            sum[2] = average.b;
            sum[3] = average.a;
        }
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

// Levels from this one on are kept while the next is made from them.
constexpr int scFirstKeptLevel = 3;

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
    std::vector<CCacheColour> row(static_cast<size_t>(level.m_nWidth));
    FilteredRow(level, 0, row.data());
    level.m_Top = RowAverage(row.data(), level.m_nWidth);
    FilteredRow(level, level.m_nHeight - 1, row.data());
    level.m_Bottom = RowAverage(row.data(), level.m_nWidth);
}

void CMipTextureWriter::FinalRow(Level& level, int y, CCacheColour* row) const
{
    const int width = level.m_nWidth;
    if (m_bLatLong && (y == 0 || y == level.m_nHeight - 1)) {
        std::fill(row, row + width, y == 0 ? level.m_Top : level.m_Bottom);
        return;
    }
    FilteredRow(level, y, row);
    if (m_bLatLong)
        row[0] = row[width - 1] = Mix(row[0], row[width - 1], 0.5f);
}

const CCacheColour* CMipTextureWriter::ParentRow(Level& level, int y) const
{
    for (int slot = 0; slot < 2; ++slot) {
        if (level.m_nParentRow[slot] == y) {
            level.m_nLastSlot = slot;
            return level.m_vParentRows[slot].data();
        }
    }
    // Rows are asked for in rising pairs: the slot not used last holds the older one.
    const int slot = 1 - level.m_nLastSlot;
    std::vector<CCacheColour>& row = level.m_vParentRows[slot];
    row.resize(static_cast<size_t>(level.m_pParent->m_nWidth));
    FinalRow(*level.m_pParent, y, row.data());
    level.m_nParentRow[slot] = y;
    level.m_nLastSlot = slot;
    return row.data();
}

void CMipTextureWriter::FilteredRow(Level& level, int y, CCacheColour* row) const
{
    const int width = level.m_nWidth;
    if (level.m_pPixels) {
        ExpandRow(level.m_pPixels, level.m_nChannels, width, y, row);
        return;
    }
    const Level& from = *level.m_pParent;
    const float yScale = static_cast<float>(from.m_nHeight) / static_cast<float>(level.m_nHeight);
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
    const CCacheColour* upper = ParentRow(level, first);
    const CCacheColour* lower = ParentRow(level, second);
    const int last = from.m_nWidth - 1;
    for (int x = 0; x < width; ++x) {
        const int left = level.m_vColumns[x];
        const int right = std::min(left + 1, last);
        const CCacheColour top = Mix(upper[left], upper[right], level.m_vWeights[x]);
        const CCacheColour bottom = Mix(lower[left], lower[right], level.m_vWeights[x]);
        row[x] = {top.r * upperWeight + bottom.r * lowerWeight,
                  top.g * upperWeight + bottom.g * lowerWeight,
                  top.b * upperWeight + bottom.b * lowerWeight,
                  top.a * upperWeight + bottom.a * lowerWeight};
    }
}

bool CMipTextureWriter::WriteLevel(OIIO::ImageOutput& out, Level& level)
{
    std::vector<CCacheColour> strip(static_cast<size_t>(level.m_nWidth) * m_nTileHeight);
    for (int top = 0; top < level.m_nHeight; top += m_nTileHeight) {
        const int bottom = std::min(top + m_nTileHeight, level.m_nHeight);
        const auto fill = [&](int y) {
            FinalRow(level, y, &strip[static_cast<size_t>(y - top) * level.m_nWidth]);
        };
        if (level.m_pPixels) {
            OIIO::parallel_for(top, bottom, fill);
        } else {
            for (int y = top; y < bottom; ++y)
                fill(y);
        }
        if (!out.write_tiles(0, level.m_nWidth, top, bottom, 0, 1, OIIO::TypeDesc::FLOAT,
                             strip.data())) {
            m_strError = out.geterror();
            return false;
        }
    }
    return true;
}

std::unique_ptr<CMipTextureWriter::Level> CMipTextureWriter::Shrink(Level& from, bool keep) const
{
    auto to = std::make_unique<Level>();
    const int width = std::max(1, from.m_nWidth / 2);
    const int height = std::max(1, from.m_nHeight / 2);
    to->m_pParent = &from;
    to->m_nWidth = width;
    to->m_nHeight = height;
    to->m_vColumns.resize(static_cast<size_t>(width));
    to->m_vWeights.resize(static_cast<size_t>(width));
    const float xScale = static_cast<float>(from.m_nWidth) / static_cast<float>(width);
    for (int x = 0; x < width; ++x) {
        const float at = std::max(0.0f, (static_cast<float>(x) + 0.5f) * xScale - 0.5f);
        to->m_vColumns[x] = std::min(static_cast<int>(at), from.m_nWidth - 1);
        to->m_vWeights[x] = at - static_cast<float>(to->m_vColumns[x]);
    }
    if (keep) {
        to->m_vStore.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            FilteredRow(*to, y, &to->m_vStore[static_cast<size_t>(y) * width]);
        to->m_pPixels = &to->m_vStore.data()->r;
        to->m_nChannels = 4;
        to->m_pParent = nullptr;
    }
    AverageEdges(*to);
    return to;
}

bool CMipTextureWriter::Write(const CCacheColour* pixels, int width, int height,
                              const std::string& path)
{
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
    auto level = std::make_unique<Level>();
    level->m_pPixels = pixels;
    level->m_nChannels = channels;
    level->m_nWidth = width;
    level->m_nHeight = height;
    AverageEdges(*level);
    OIIO::ImageSpec spec = FileSpec(*level);
    if (!out->open(path, spec, OIIO::ImageOutput::Create) || !WriteLevel(*out, *level)) {
        if (m_strError.empty())
            m_strError = out->geterror();
        return false;
    }
    // The levels a made level's rows come from.
    std::vector<std::unique_ptr<Level>> parents;
    for (int index = 1; m_bMipmap && (level->m_nWidth > 1 || level->m_nHeight > 1); ++index) {
        std::unique_ptr<Level> next = Shrink(*level, index >= scFirstKeptLevel);
        if (next->m_pParent)
            parents.push_back(std::move(level));
        else
            parents.clear();
        level = std::move(next);
        spec.width = spec.full_width = level->m_nWidth;
        spec.height = spec.full_height = level->m_nHeight;
        if (!out->open(path, spec, OIIO::ImageOutput::AppendMIPLevel)
            || !WriteLevel(*out, *level)) {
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
