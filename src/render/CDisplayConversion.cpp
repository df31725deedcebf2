#include "render/CDisplayConversion.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CColourConversionChunk.h"
#include "render/CRowBandRule.h"

#include <QDebug>
#include <QImage>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

// Pixels staged at a time: the rows stay in the core's cache from the read to the bytes.
constexpr int kStagedPixels = 4096;

inline uchar ToByte(float value)
{
    const float scaled = std::min(value * 255.0f, 255.0f);
    return scaled > 0.0f ? static_cast<uchar>(scaled) : 0;
}

// A float as an unsigned key in the order of the values (-0 just below +0); NaN has none.
inline uint32_t OrderKey(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

inline float FromOrderKey(uint32_t key)
{
    const uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const uint32_t kLowestKey = OrderKey(-std::numeric_limits<float>::infinity());
const uint32_t kHighestKey = OrderKey(std::numeric_limits<float>::infinity());
// The start of a byte value no input reaches.
constexpr uint32_t kNever = 0xFFFFFFFFu;

// Views that keep an opaque pixel's colour channels as the processor left them (the
// premultiplied one clears a transparent pixel's).
bool KeepsOpaqueColour(eChannels view)
{
    return view != eCH_Hue && view != eCH_Saturation && view != eCH_Value &&
           view != eCH_HueSaturation && view != eCH_HSVAChecker;
}

// Whether every pixel's bytes come from the ranges: colours that are numbers, and for the
// premultiplied view an alpha of 1 or 0 (no colour at all).
bool LooksUp(const CCacheColour* pixels, size_t count, bool premultiplied)
{
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const CCacheColour& p = pixels[i];
        const bool numbers = p.r == p.r && p.g == p.g && p.b == p.b;
        ok &= premultiplied ? p.a == 0.0f || (p.a == 1.0f && numbers) : numbers;
    }
    return ok;
}

} // namespace

// Per colour channel, the key at which each byte value begins (byte 0 at the lowest key, kNever
// for values no input reaches), and the byte at the start of every block of 65536 keys.
struct CDisplayByteRanges
{
    uint32_t m_aStart[3][257];
    uint8_t m_aBlock[3][65536];

    uchar Byte(int channel, float value) const
    {
        const uint32_t key = OrderKey(value);
        const uint32_t* start = m_aStart[channel];
        unsigned byte = m_aBlock[channel][key >> 16];
        while (key >= start[byte + 1])
            ++byte;
        return static_cast<uchar>(byte);
    }
};

namespace {

// The processor's bytes of a few pixels, in place; false on an OpenColorIO error.
bool ProcessorBytes(const OCIO::ConstCPUProcessorRcPtr& cpu, std::vector<CCacheColour>& pixels)
{
    if (cpu) {
        try {
            OCIO::PackedImageDesc image(&pixels.data()->r, static_cast<long>(pixels.size()), 1, 4);
            cpu->apply(image);
        } catch (const OCIO::Exception& exception) {
            qDebug("CDisplayConversion: OpenColorIO Error: %s", exception.what());
            return false;
        }
    }
    return true;
}

// Each byte value's range of inputs for a processor that transforms each channel on its own;
// null when the processor's bytes do not follow its inputs' order or leave opaque pixels
// opaque, as checked at every range's edges and across the whole float range.
std::unique_ptr<CDisplayByteRanges> FindByteRanges(const OCIO::ConstCPUProcessorRcPtr& cpu)
{
    auto ranges = std::make_unique<CDisplayByteRanges>();
    // Bisection over the keys, all 3 x 255 starts at once: byte k + 1 begins in [low, high]
    // of its channel, high one past the highest key meaning it never does.
    uint32_t low[3][255];
    uint32_t high[3][255];
    for (auto& channel : low)
        std::fill(std::begin(channel), std::end(channel), kLowestKey);
    for (auto& channel : high)
        std::fill(std::begin(channel), std::end(channel), kHighestKey + 1);
    std::vector<CCacheColour> probe(255);
    for (int step = 0; step < 33; ++step) {
        for (int k = 0; k < 255; ++k) {
            float* pixel = &probe[k].r;
            for (int c = 0; c < 3; ++c)
                pixel[c] = FromOrderKey(low[c][k] + (high[c][k] - low[c][k]) / 2);
            pixel[3] = 1.0f;
        }
        if (!ProcessorBytes(cpu, probe))
            return nullptr;
        for (int k = 0; k < 255; ++k) {
            const float* pixel = &probe[k].r;
            for (int c = 0; c < 3; ++c) {
                const uint32_t middle = low[c][k] + (high[c][k] - low[c][k]) / 2;
                if (low[c][k] >= high[c][k])
                    continue;
                if (ToByte(pixel[c]) >= k + 1)
                    high[c][k] = middle;
                else
                    low[c][k] = middle + 1;
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        ranges->m_aStart[c][0] = 0;
        for (int k = 0; k < 255; ++k)
            ranges->m_aStart[c][k + 1] = low[c][k] > kHighestKey ? kNever : low[c][k];
        ranges->m_aStart[c][256] = kNever;
        if (!std::is_sorted(std::begin(ranges->m_aStart[c]), std::end(ranges->m_aStart[c])))
            return nullptr;
        unsigned byte = 0;
        for (uint32_t block = 0; block < 65536; ++block) {
            while (block << 16 >= ranges->m_aStart[c][byte + 1])
                ++byte;
            ranges->m_aBlock[c][block] = static_cast<uint8_t>(byte);
        }
    }
    // The check: both sides of every start, and inputs spread over the whole float range.
    std::vector<float> values;
    for (int c = 0; c < 3; ++c) {
        for (int k = 1; k < 256; ++k) {
            const uint32_t start = ranges->m_aStart[c][k];
            if (start == kNever)
                continue;
            values.push_back(FromOrderKey(start));
            if (start > kLowestKey)
                values.push_back(FromOrderKey(start - 1));
        }
    }
    constexpr uint32_t kSpread = 4096;
    for (uint32_t i = 0; i <= kSpread; ++i)
        values.push_back(FromOrderKey(kLowestKey + (kHighestKey - kLowestKey) / kSpread * i));
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
    for (float value : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.18f, 2.0f, kSmallest, -kSmallest,
                        kLargest, -kLargest, kInfinity, -kInfinity})
        values.push_back(value);
    std::vector<CCacheColour> check(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        check[i] = {values[i], values[i], values[i], 1.0f};
    // Alpha 0 stays 0 as well.
    check.push_back({0.5f, 0.5f, 0.5f, 0.0f});
    if (!ProcessorBytes(cpu, check) || check.back().a != 0.0f)
        return nullptr;
    for (size_t i = 0; i < values.size(); ++i) {
        const float* pixel = &check[i].r;
        if (pixel[3] != 1.0f)
            return nullptr;
        for (int c = 0; c < 3; ++c)
            if (ToByte(pixel[c]) != ranges->Byte(c, values[i]))
                return nullptr;
    }
    return ranges;
}

struct CDisplayBand
{
    const OCIO::ConstCPUProcessorRcPtr* m_pCpu;
    const CDisplayByteRanges* m_pRanges; // null: every pixel through the processor
    eChannels m_eChannels;
    const CCacheColour* m_pSource;
    int m_nWidth;
    int m_nHeight;
    bool m_bBottomFirst;
    uchar* m_pBits;
    qsizetype m_nBytesPerLine;
    int m_nFirstRow; // display rows
    int m_nEndRow;
};

void PackRow(const CCacheColour* from, uchar* to, int width)
{
    for (int x = 0; x < width; ++x) {
        to[3 * x] = ToByte(from[x].r);
        to[3 * x + 1] = ToByte(from[x].g);
        to[3 * x + 2] = ToByte(from[x].b);
    }
}

void LookUpRow(const CDisplayByteRanges& ranges, const CCacheColour* from, uchar* to, int width,
               bool premultiplied)
{
    for (int x = 0; x < width; ++x) {
        if (premultiplied && from[x].a == 0.0f) {
            to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = 0;
            continue;
        }
        to[3 * x] = ranges.Byte(0, from[x].r);
        to[3 * x + 1] = ranges.Byte(1, from[x].g);
        to[3 * x + 2] = ranges.Byte(2, from[x].b);
    }
}

void ConvertBand(CDisplayBand* band)
{
    const int width = band->m_nWidth;
    const int stagedRows = std::max(1, kStagedPixels / width);
    std::vector<CCacheColour> staged;
    for (int row = band->m_nFirstRow; row < band->m_nEndRow; row += stagedRows) {
        const int rows = std::min(stagedRows, band->m_nEndRow - row);
        const size_t count = static_cast<size_t>(rows) * width;
        // The source rows of display rows row to row + rows - 1 are one block either way.
        const int sourceRow = band->m_bBottomFirst ? band->m_nHeight - row - rows : row;
        const CCacheColour* source = band->m_pSource + static_cast<size_t>(sourceRow) * width;
        const auto line = [&](int j) {
            const int displayRow = band->m_bBottomFirst ? row + rows - 1 - j : row + j;
            return band->m_pBits + displayRow * band->m_nBytesPerLine;
        };
        const bool premultiplied = band->m_eChannels == eCH_PremultipliedRGBA;
        if (band->m_pRanges && LooksUp(source, count, premultiplied)) {
            for (int j = 0; j < rows; ++j)
                LookUpRow(*band->m_pRanges, source + static_cast<size_t>(j) * width, line(j),
                          width, premultiplied);
            continue;
        }
        staged.assign(source, source + count);
        if (band->m_pCpu) {
            try {
                OCIO::PackedImageDesc pixels(&staged.data()->r, width, rows, 4);
                (*band->m_pCpu)->apply(pixels);
            } catch (const OCIO::Exception& exception) {
                qDebug("CDisplayConversion: OpenColorIO Error: %s", exception.what());
            }
        }
        CColourConversionChunk view(width, 0, rows, sourceRow, band->m_eChannels, staged.data());
        CColourConversionChunk::ProcessColourConversionChunk(&view);
        for (int j = 0; j < rows; ++j)
            PackRow(staged.data() + static_cast<size_t>(j) * width, line(j), width);
    }
}

} // namespace

CDisplayConversion::CDisplayConversion() = default;

CDisplayConversion::~CDisplayConversion() = default;

void CDisplayConversion::Convert(const ProcessorPtr& processor, eChannels channels,
                                 const CCacheColour* source, int width, int height,
                                 eRowOrder order, QImage& target)
{
    if (!source || width < 1 || height < 1 || target.width() != width ||
        target.height() != height || target.format() != QImage::Format_RGB888)
        return;
    OCIO::ConstCPUProcessorRcPtr cpu;
    try {
        if (processor)
            cpu = processor->getDefaultCPUProcessor();
        if (!m_bRangesKnown || processor != m_pRangesProcessor) {
            m_bRangesKnown = true;
            m_pRangesProcessor = processor;
            m_pRanges.reset();
            if (!processor || !processor->hasChannelCrosstalk())
                m_pRanges = FindByteRanges(cpu);
        }
    } catch (const OCIO::Exception& exception) {
        qDebug("CDisplayConversion: OpenColorIO Error: %s", exception.what());
    }
    // bits() detaches a shared image once here; the bands then write disjoint rows.
    uchar* bits = target.bits();
    const CDisplayByteRanges* ranges = KeepsOpaqueColour(channels) ? m_pRanges.get() : nullptr;
    const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(height));
    std::vector<CDisplayBand> storage;
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CDisplayBand*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        storage.push_back({cpu ? &cpu : nullptr, ranges, channels, source, width, height,
                           order == eRowOrder::BottomFirst, bits, target.bytesPerLine(),
                           layout.FirstRow(i), layout.EndRow(i)});
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &ConvertBand);
}
