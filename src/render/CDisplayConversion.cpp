#include "render/CDisplayConversion.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CChannelBounds.h"
#include "render/CColourConversionChunk.h"
#include "render/CRowBandRule.h"

#include <QDebug>
#include <QImage>
#include <QList>

#include <algorithm>
#include <new>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;
using namespace PixelsFour;

namespace {

// Pixels staged at a time: the rows stay in the core's cache from the read to the bytes.
constexpr int kStagedPixels = 1024;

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

// Which pixels of a view take their bytes from the ranges: none (the HSV views), any whose
// colours are numbers (views that keep an opaque pixel's colour whatever its alpha), opaque
// ones (the checker, which shows through the others), or opaque and clear ones (the
// premultiplied view, which clears a transparent pixel's colour).
enum class eLookUp
{
    None,
    Numbers,
    Opaque,
    OpaqueOrClear
};

eLookUp LookUpOf(eChannels view)
{
    switch (view) {
    case eCH_Hue:
    case eCH_Saturation:
    case eCH_Value:
    case eCH_HueSaturation:
        return eLookUp::None;
    case eCH_HSVAChecker:
        return eLookUp::Opaque;
    case eCH_PremultipliedRGBA:
        return eLookUp::OpaqueOrClear;
    default:
        return eLookUp::Numbers;
    }
}

inline bool Numbers(const CCacheColour& p)
{
    return p.r == p.r && p.g == p.g && p.b == p.b;
}

// All four channels +0.
inline bool TransparentBlack(const CCacheColour& p)
{
    uint64_t words[2];
    std::memcpy(words, &p, sizeof words);
    return (words[0] | words[1]) == 0;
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

void LookUp(const CDisplayByteRanges& ranges, const CCacheColour& from, uchar* to)
{
    to[0] = ranges.Byte(0, from.r);
    to[1] = ranges.Byte(1, from.g);
    to[2] = ranges.Byte(2, from.b);
}

// ToByte of four values.
inline Mask4 ToBytes(Float4 value)
{
    Float4 scaled = value * 255.0f;
    scaled = 255.0f < scaled ? Splat(255.0f) : scaled;
    scaled = scaled > 0.0f ? scaled : Splat(0.0f);
    return __builtin_convertvector(scaled, Mask4);
}

inline Float4 LoadPixel(const CCacheColour& p)
{
    Float4 v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}

inline void Pack(const CCacheColour& from, uchar* to)
{
    to[0] = ToByte(from.r);
    to[1] = ToByte(from.g);
    to[2] = ToByte(from.b);
}

// The processor on pixels in place; an OpenColorIO error, or no memory for its description of
// the pixels, leaves them as they are (a band of a worker pool may not throw).
void Apply(const OCIO::ConstCPUProcessorRcPtr& cpu, CCacheColour* pixels, int count)
{
    if (!cpu)
        return;
    try {
        OCIO::PackedImageDesc image(&pixels->r, count, 1, 4);
        cpu->apply(image);
    } catch (const OCIO::Exception& exception) {
        qDebug("CDisplayConversion: OpenColorIO Error: %s", exception.what());
    } catch (const std::bad_alloc&) {
    }
}

struct CRowsBand
{
    const CDisplayConversion::CPass* m_pPass;
    int m_nFirstRow;
    int m_nEndRow;
};

void ConvertBand(CRowsBand* band)
{
    band->m_pPass->ConvertRows(band->m_nFirstRow, band->m_nEndRow);
}

// Whether passes may take translucent pixels eight at a time.
std::atomic<bool> s_bEightWideAllowed{true};

} // namespace

CDisplayConversion::CDisplayConversion() = default;

CDisplayConversion::~CDisplayConversion() = default;

void CDisplayConversion::CPass::ConvertRows(int first, int end) const
{
    if (!m_pBits)
        return;
    first = std::max(first, 0);
    end = std::min(end, m_nHeight);
    const int width = m_nWidth;
    const eLookUp lookUp = m_pRanges ? LookUpOf(m_eChannels) : eLookUp::None;
    // The pixels that need the processor, and their columns; the columns of translucent pixels
    // for the bounds.
    CCacheColour staged[kStagedPixels];
    int column[kStagedPixels];
    int translucent[kStagedPixels];
    for (int row = first; row < end; ++row) {
        const int sourceRow = m_bBottomFirst ? m_nHeight - 1 - row : row;
        const CCacheColour* source = m_pSource + static_cast<size_t>(sourceRow) * width;
        uchar* line = m_pBits + row * m_nBytesPerLine;
        const uchar* black = m_vecBlack.data()
                             + (CColourConversionChunk::CheckerShade(0, sourceRow) == 0.75f
                                    ? 0
                                    : 3 * static_cast<size_t>(width));
        int count = 0;
        int translucentCount = 0;
        const auto stage = [&](int x) {
            staged[count] = source[x];
            column[count] = x;
            if (++count < kStagedPixels)
                return;
            Apply(m_pCpu, staged, count);
            CColourConversionChunk::ConvertPixels(staged, column, count, m_eChannels, sourceRow);
            for (int i = 0; i < count; ++i)
                Pack(staged[i], line + 3 * column[i]);
            count = 0;
        };
        const auto boundTranslucent = [&] {
#ifdef LUMERIN_EIGHT_WIDE
            const int inexact =
                m_bEightWide
                    ? BoundTranslucentEight(source, translucent, translucentCount, sourceRow, line)
                    : BoundTranslucent(source, translucent, translucentCount, sourceRow, line);
#else
            const int inexact =
                BoundTranslucent(source, translucent, translucentCount, sourceRow, line);
#endif
            for (int i = 0; i < inexact; ++i)
                stage(translucent[i]);
            translucentCount = 0;
        };
        for (int x = 0; x < width;) {
            const CCacheColour& p = source[x];
            uchar* to = line + 3 * x;
            if (TransparentBlack(p)) {
                int runEnd = x + 1;
                while (runEnd < width && TransparentBlack(source[runEnd]))
                    ++runEnd;
                std::memcpy(to, black + 3 * x, 3 * static_cast<size_t>(runEnd - x));
                x = runEnd;
                continue;
            }
            const int at = x++;
            switch (lookUp) {
            case eLookUp::OpaqueOrClear:
                if (p.a == 0.0f) {
                    to[0] = to[1] = to[2] = 0;
                    continue;
                }
                [[fallthrough]];
            case eLookUp::Opaque:
                if (p.a == 1.0f && Numbers(p)) {
                    LookUp(*m_pRanges, p, to);
                    continue;
                }
                if (m_pBounds && p.a > 0.0f && p.a < 1.0f) {
                    translucent[translucentCount] = at;
                    if (++translucentCount == kStagedPixels)
                        boundTranslucent();
                    continue;
                }
                break;
            case eLookUp::Numbers:
                if (Numbers(p)) {
                    LookUp(*m_pRanges, p, to);
                    continue;
                }
                break;
            case eLookUp::None:
                break;
            }
            stage(at);
        }
        boundTranslucent();
        if (count == 0)
            continue;
        Apply(m_pCpu, staged, count);
        CColourConversionChunk::ConvertPixels(staged, column, count, m_eChannels, sourceRow);
        for (int i = 0; i < count; ++i)
            Pack(staged[i], line + 3 * column[i]);
    }
}

int CDisplayConversion::CPass::BoundTranslucent(const CCacheColour* row, int* columns, int count,
                                                int y, uchar* line) const
{
    int inexact = 0;
    for (int i = 0; i < count; i += 4) {
        const int lanes = std::min(4, count - i);
        int x[4];
        for (int k = 0; k < 4; ++k)
            x[k] = columns[i + std::min(k, lanes - 1)];
        uchar bytes[4][3];
        const Mask4 exact = TranslucentFour(row, x, y, bytes);
        for (int k = 0; k < lanes; ++k) {
            if (exact[k])
                std::memcpy(line + 3 * x[k], bytes[k], 3);
            else
                columns[inexact++] = x[k];
        }
    }
    return inexact;
}

PixelsFour::Mask4 CDisplayConversion::CPass::TranslucentFour(const CCacheColour* source,
                                                             const int* x, int y,
                                                             uchar (*bytes)[3]) const
{
    const Pixels4 p = Transpose(LoadPixel(source[x[0]]), LoadPixel(source[x[1]]),
                                LoadPixel(source[x[2]]), LoadPixel(source[x[3]]));
    const bool checker = m_eChannels == eCH_HSVAChecker;
    Float4 shade = Splat(0.0f);
    if (checker)
        for (int k = 0; k < 4; ++k)
            shade[k] = CColourConversionChunk::CheckerShade(x[k], y);
    const Float4 colours[3] = {p.r, p.g, p.b};
    Mask4 exact = {-1, -1, -1, -1};
    for (int c = 0; c < 3; ++c) {
        Float4 low;
        Float4 high;
        Mask4 valid;
        m_pBounds->Bounds(c, colours[c], low, high, valid);
        const Mask4 least = ToBytes(
            checker ? CColourConversionChunk::OverChecker(low, p.a, shade) : low * p.a);
        const Mask4 most = ToBytes(
            checker ? CColourConversionChunk::OverChecker(high, p.a, shade) : high * p.a);
        exact &= valid & (least == most);
        for (int k = 0; k < 4; ++k)
            bytes[k][c] = static_cast<uchar>(least[k]);
    }
    return exact;
}

void CDisplayConversion::AllowEightWide(bool allow)
{
    s_bEightWideAllowed = allow;
}

CDisplayConversion::CPass CDisplayConversion::Begin(const ProcessorPtr& processor,
                                                    eChannels channels,
                                                    const CCacheColour* source, int width,
                                                    int height, eRowOrder order, QImage& target)
{
    CPass pass;
    if (!source || width < 1 || height < 1 || target.width() != width ||
        target.height() != height || target.format() != QImage::Format_RGB888)
        return pass;
    try {
        if (processor)
            pass.m_pCpu = processor->getDefaultCPUProcessor();
        if (!m_bRangesKnown || processor != m_pRangesProcessor) {
            // Known only once found: a failed allocation leaves them to the next pass.
            m_bRangesKnown = false;
            m_bBoundsKnown = false;
            m_pRanges.reset();
            m_pBounds.reset();
            if (!processor || !processor->hasChannelCrosstalk())
                m_pRanges = FindByteRanges(pass.m_pCpu);
            m_pRangesProcessor = processor;
            m_bRangesKnown = true;
        }
    } catch (const OCIO::Exception& exception) {
        qDebug("CDisplayConversion: OpenColorIO Error: %s", exception.what());
    }
    // The views that show translucent pixels over something take them through the bounds,
    // unless the processor does nothing: then each pixel is cheaper than a table read.
    const eLookUp lookUp = LookUpOf(channels);
    if (m_pRanges && !m_bBoundsKnown
        && (lookUp == eLookUp::Opaque || lookUp == eLookUp::OpaqueOrClear)) {
        if (processor && !processor->isNoOp())
            m_pBounds = CChannelBounds::Find(pass.m_pCpu);
        m_bBoundsKnown = true;
    }
    pass.m_pRanges = m_pRanges.get();
    if (lookUp == eLookUp::Opaque || lookUp == eLookUp::OpaqueOrClear)
        pass.m_pBounds = m_pBounds.get();
#ifdef LUMERIN_EIGHT_WIDE
    pass.m_bEightWide = s_bEightWideAllowed && PixelsEight::HasAvx2();
#endif
    pass.m_eChannels = channels;
    pass.m_pSource = source;
    pass.m_nWidth = width;
    pass.m_nHeight = height;
    pass.m_bBottomFirst = order == eRowOrder::BottomFirst;
    // Transparent black at a checker square of each shade (column 0 and column half a square,
    // row 0), as every other pixel takes it.
    CCacheColour black[2] = {};
    Apply(pass.m_pCpu, black, 2);
    const int columns[2] = {0, CColourConversionChunk::sm_nCheckerSize / 2};
    CColourConversionChunk::ConvertPixels(black, columns, 2, channels, 0);
    uchar bytes[2][3];
    for (int i = 0; i < 2; ++i)
        Pack(black[i], bytes[i]);
    // Rows of transparent black for each shade at column 0.
    pass.m_vecBlack.resize(static_cast<size_t>(6) * width);
    for (int i = 0; i < 2; ++i) {
        uchar* line = pass.m_vecBlack.data() + static_cast<size_t>(3 * i) * width;
        const int row = i * CColourConversionChunk::sm_nCheckerSize / 2;
        for (int x = 0; x < width; ++x)
            std::memcpy(line + 3 * x,
                        bytes[CColourConversionChunk::CheckerShade(x, row) == 0.75f ? 0 : 1], 3);
    }
    // bits() detaches a shared image once here; the rows are then written in place.
    pass.m_nBytesPerLine = target.bytesPerLine();
    pass.m_pBits = target.bits();
    return pass;
}

void CDisplayConversion::Convert(const ProcessorPtr& processor, eChannels channels,
                                 const CCacheColour* source, int width, int height,
                                 eRowOrder order, QImage& target)
{
    const CPass pass = Begin(processor, channels, source, width, height, order, target);
    if (!pass.IsValid())
        return;
    const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(height));
    std::vector<CRowsBand> storage;
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CRowsBand*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        storage.push_back({&pass, layout.FirstRow(i), layout.EndRow(i)});
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &ConvertBand);
}
