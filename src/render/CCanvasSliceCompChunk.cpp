#include "render/CCanvasSliceCompChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "render/HsvFour.h"
#include "render/PixelsFour.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

using namespace PixelsFour;

// One blend of four slice pixels S onto four destination pixels D, for the modes that need no
// HSV; alpha is capped at 1. The light's flags are template arguments so the loops carry no
// per-pixel tests of them.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendPlainFour(Pixels4& D, const Pixels4& S)
{
    const Float4 zero = Splat(0.0f);
    if constexpr (Mode == eBMT_Add) {
        const Float4 r = S.r * S.a, g = S.g * S.a, b = S.b * S.a;
        D.r = Invert ? D.r - r : D.r + r;
        D.g = Invert ? D.g - g : D.g + g;
        D.b = Invert ? D.b - b : D.b + b;
        if (!PreserveAlpha)
            D.a = Invert ? D.a - S.a : D.a + S.a;
    } else if constexpr (Mode == eBMT_Multiply) {
        const Float4 r = S.r * S.a, g = S.g * S.a, b = S.b * S.a;
        D.r = Invert ? (r == 0.0f ? zero : D.r / r) : r * D.r;
        D.g = Invert ? (g == 0.0f ? zero : D.g / g) : g * D.g;
        D.b = Invert ? (b == 0.0f ? zero : D.b / b) : b * D.b;
        if (!PreserveAlpha)
            D.a = Invert ? (S.a == 0.0f ? zero : D.a / S.a) : D.a * S.a;
    } else if constexpr (Mode == eBMT_Over) {
        const Float4 keep = 1.0f - S.a;
        D.r = D.r * keep + S.r * S.a;
        D.g = D.g * keep + S.g * S.a;
        D.b = D.b * keep + S.b * S.a;
        if (!PreserveAlpha)
            D.a = D.a * keep + S.a;
    } else {
        static_assert(Mode == eBMT_Amplify, "a blend mode without its formula");
        const Float4 kr = S.r * S.a + 1.0f, kg = S.g * S.a + 1.0f, kb = S.b * S.a + 1.0f;
        D.r = Invert ? D.r / kr : D.r * kr;
        D.g = Invert ? D.g / kg : D.g * kg;
        D.b = Invert ? D.b / kb : D.b * kb;
        if (!PreserveAlpha)
            D.a = Invert ? D.a / (S.a + 1.0f) : D.a * (S.a + 1.0f);
    }
    D.a = D.a < 1.0f ? D.a : Splat(1.0f);
}

// The HSV blends; only colour changes alpha, capping it at 1.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendHsvFour(Pixels4& D, const Pixels4& S)
{
    using namespace HsvFour;
    const Rgb4 d = {D.r, D.g, D.b};
    Rgb4 rgb;
    if constexpr (Mode == eBMT_LowPass) {
        const Float4 sourceValue = Largest(S.r, S.g, S.b);
        const Float4 value = Largest(D.r, D.g, D.b);
        const Mask4 pass = Invert ? sourceValue > value : value > sourceValue;
        const Rgb4 passed = WithValue(d, sourceValue);
        rgb = {pass ? passed.r : D.r, pass ? passed.g : D.g, pass ? passed.b : D.b};
    } else if constexpr (Mode == eBMT_Colour) {
        const Float4 kr = S.r * S.a + 1.0f, kg = S.g * S.a + 1.0f, kb = S.b * S.a + 1.0f;
        const Rgb4 tinted = Invert ? Rgb4{D.r / kr, D.g / kg, D.b / kb}
                                   : Rgb4{D.r * kr, D.g * kg, D.b * kb};
        rgb = WithValue(tinted, Largest(D.r, D.g, D.b));
        if (!PreserveAlpha)
            D.a = Invert ? D.a / (S.a + 1.0f) : D.a * (S.a + 1.0f);
        D.a = D.a > 1.0f ? Splat(1.0f) : D.a;
    } else if constexpr (Mode == eBMT_Saturation) {
        const Float4 f = Largest(S.r * S.a, S.g * S.a, S.b * S.a) + 1.0f;
        rgb = WithSaturation(d, [f](Float4 saturation) {
            const Float4 scaled = Invert ? saturation / f : saturation * f;
            return scaled < 0.0f ? Splat(0.0f) : (scaled > 1.0f ? Splat(1.0f) : scaled);
        });
    } else {
        static_assert(Mode == eBMT_Hue, "a blend mode without its formula");
        const Float4 keep = 1.0f - S.a;
        rgb = WithHueOf(d, {D.r * keep + S.r * S.a, D.g * keep + S.g * S.a,
                            D.b * keep + S.b * S.a});
    }
    D.r = rgb.r;
    D.g = rgb.g;
    D.b = rgb.b;
}

constexpr bool IsHsvMode(eBlendModeTypes mode)
{
    return mode == eBMT_LowPass || mode == eBMT_Colour || mode == eBMT_Saturation
        || mode == eBMT_Hue;
}

constexpr size_t kBlockPixels = CCanvasSliceCompChunk::sm_nBlockPixels;

// Rows told done together: a few blocks' worth, still in the core's cache for whoever reads
// them next.
constexpr size_t kRowsDonePixels = 4096;

// The blend of the given count of slice pixels (a multiple of four) onto a block's pixels.
// The slice's next block is fetched meanwhile: the processor does not foresee so many streams.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendRun(Pixels4* d, const CCacheColour* s, size_t count)
{
    for (size_t i = 0; i < count; i += 4) {
        // By address, as the next block may lie past the slice's end (a fetch never faults).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(s + i)
                                                         + kBlockPixels * sizeof(CCacheColour)));
        if constexpr (IsHsvMode(Mode))
            BlendHsvFour<Mode, Invert, PreserveAlpha>(d[i / 4], Load(s + i));
        else
            BlendPlainFour<Mode, Invert, PreserveAlpha>(d[i / 4], Load(s + i));
    }
}

// The same blend of one slice value onto the given count of pixels (a multiple of four).
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendValue(Pixels4* d, const Pixels4& s, size_t count)
{
    for (size_t i = 0; i < count; i += 4) {
        if constexpr (IsHsvMode(Mode))
            BlendHsvFour<Mode, Invert, PreserveAlpha>(d[i / 4], s);
        else
            BlendPlainFour<Mode, Invert, PreserveAlpha>(d[i / 4], s);
    }
}

struct CBlend
{
    void (*m_pRun)(Pixels4*, const CCacheColour*, size_t) = nullptr;
    void (*m_pValue)(Pixels4*, const Pixels4&, size_t) = nullptr;
};

template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha> CBlend BlendOf()
{
    return {&BlendRun<Mode, Invert, PreserveAlpha>, &BlendValue<Mode, Invert, PreserveAlpha>};
}

template <eBlendModeTypes Mode> CBlend BlendWith(bool invert, bool preserveAlpha)
{
    if (invert)
        return preserveAlpha ? BlendOf<Mode, true, true>() : BlendOf<Mode, true, false>();
    return preserveAlpha ? BlendOf<Mode, false, true>() : BlendOf<Mode, false, false>();
}

// The blend of a mode, or none for a value out of the enumeration.
CBlend BlendByMode(eBlendModeTypes mode, bool invert, bool preserveAlpha)
{
    switch (mode) {
    case eBMT_Add: return BlendWith<eBMT_Add>(invert, preserveAlpha);
    case eBMT_Multiply: return BlendWith<eBMT_Multiply>(invert, preserveAlpha);
    case eBMT_Over: return BlendWith<eBMT_Over>(invert, preserveAlpha);
    case eBMT_LowPass: return BlendWith<eBMT_LowPass>(invert, preserveAlpha);
    case eBMT_Colour: return BlendWith<eBMT_Colour>(invert, preserveAlpha);
    case eBMT_Saturation: return BlendWith<eBMT_Saturation>(invert, preserveAlpha);
    case eBMT_Hue: return BlendWith<eBMT_Hue>(invert, preserveAlpha);
    case eBMT_Amplify: return BlendWith<eBMT_Amplify>(invert, preserveAlpha);
    }
    return {};
}

// The blend of a slice-set entry, none when the entry is not composited.
CBlend EntryBlend(const CLiveRenderData::SliceEntry& entry, bool renderable)
{
    const CLNSuperLight* light = entry.first.first;
    if (!light || !entry.first.second || !renderable)
        return {};
    return BlendByMode(entry.second, light->GetMasterInvertBlend(),
                       light->m_bMasterPreserveAlphaBlend);
}

// Colour below 0 and alpha out of 0..1 cut, as the canvas keeps them.
Pixels4 Clamped(const Pixels4& p)
{
    const Float4 zero = Splat(0.0f), one = Splat(1.0f);
    return {p.r > 0.0f ? p.r : zero, p.g > 0.0f ? p.g : zero, p.b > 0.0f ? p.b : zero,
            p.a < 0.0f ? zero : (p.a > 1.0f ? one : p.a)};
}

Pixels4 SplatPixel(const CCacheColour& c)
{
    return {Splat(c.r), Splat(c.g), Splat(c.b), Splat(c.a)};
}

CCacheColour FirstPixel(const Pixels4& p)
{
    return {p.r[0], p.g[0], p.b[0], p.a[0]};
}

// Whether every pixel has the bits of the first.
bool AllAsFirst(const CCacheColour* pixels, size_t count)
{
    uint64_t first[2];
    std::memcpy(first, pixels, sizeof first);
    uint64_t differ = 0;
    for (size_t i = 1; i < count; ++i) {
        uint64_t words[2];
        std::memcpy(words, pixels + i, sizeof words);
        differ |= (words[0] ^ first[0]) | (words[1] ^ first[1]);
    }
    return differ == 0;
}

// count pixels into a block's blocks of four; the last block's missing pixels are zeros.
void LoadBlock(Pixels4* block, const CCacheColour* from, size_t count)
{
    const size_t whole = count / 4 * 4;
    for (size_t i = 0; i < whole; i += 4)
        block[i / 4] = Load(from + i);
    if (whole < count) {
        CCacheColour padded[4] = {};
        std::copy(from + whole, from + count, padded);
        block[whole / 4] = Load(padded);
    }
}

void StoreBlock(const Pixels4* block, CCacheColour* to, size_t count)
{
    const size_t whole = count / 4 * 4;
    for (size_t i = 0; i < whole; i += 4)
        Store(block[i / 4], to + i);
    if (whole < count) {
        CCacheColour padded[4];
        Store(block[whole / 4], padded);
        std::copy(padded, padded + (count - whole), to + whole);
    }
}

// All four channels +0.
bool Clear(const CCacheColour& p)
{
    uint64_t words[2];
    std::memcpy(words, &p, sizeof words);
    return (words[0] | words[1]) == 0;
}

struct CLayer
{
    size_t m_nIndex;
    const CCacheColour* m_pSlice;
    CBlend m_Blend;
    bool m_bAdd;
    // What is known of the slice's blocks (null: nothing), and whether this composite finds it.
    CCanvasSliceCompChunk::CSliceBlocks* m_pBlocks;
    bool m_bFind;
};

} // namespace

CCanvasSliceCompChunk::CCanvasSliceCompChunk(const CLiveRenderData::SliceSet* sliceSet,
                                             int width, int firstRow, int endRow,
                                             CCacheColour* destination,
                                             RUZOrAvaruziVazoridu* settings,
                                             const std::vector<char>* renderable,
                                             const CStack* stack, const RowsDone* rowsDone)
    : m_pSliceSet(sliceSet)
    , m_nWidth(width)
    , m_nFirstRow(firstRow)
    , m_nEndRow(endRow)
    , m_pDestination(destination)
    , m_pProjectSettings(settings)
    , m_pRenderable(renderable)
    , m_pStack(stack)
    , m_pRowsDone(rowsDone)
{
}

void CCanvasSliceCompChunk::ProcessSliceCompChunk(CCanvasSliceCompChunk* band)
{
    if (!band || !band->m_pSliceSet || !band->m_pDestination || band->m_nWidth <= 0
        || band->m_nEndRow <= band->m_nFirstRow)
        return;
    const size_t width = static_cast<size_t>(band->m_nWidth);
    const size_t blocksPerRow = (width + kBlockPixels - 1) / kBlockPixels;
    const size_t blockCount = static_cast<size_t>(band->m_nEndRow) * blocksPerRow;
    std::vector<CLayer> layers;
    const CLiveRenderData::SliceSet& slices = *band->m_pSliceSet;
    const CStack stack = band->m_pStack ? *band->m_pStack : CStack();
    for (size_t i = stack.m_nFirst; i < slices.size(); ++i) {
        const bool renderable =
            band->m_pRenderable && i < band->m_pRenderable->size()
                ? (*band->m_pRenderable)[i] != 0
                : band->m_pProjectSettings
                      && band->m_pProjectSettings->CanLightBeRendered(slices[i].first.first);
        const CBlend blend = EntryBlend(slices[i], renderable);
        if (!blend.m_pRun)
            continue;
        CSliceBlocks* blocks = stack.m_pBlocks && i < stack.m_pBlocks->size()
                                   ? (*stack.m_pBlocks)[i]
                                   : nullptr;
        if (blocks && blocks->m_vecBlock.size() < blockCount)
            blocks = nullptr;
        layers.push_back({i, slices[i].first.second, blend, slices[i].second == eBMT_Add, blocks,
                          blocks && !blocks->m_bKnown});
    }
    // A block at a time through every layer, side by side by channel. While every layer so far
    // gave the block one value, it is blended as that one value. The block's last pixels are
    // padded to four, so every pixel takes the same arithmetic.
    CCacheColour* const destination = band->m_pDestination;
    // A band made without a stack blends onto what its rows hold.
    const bool onDestination = !band->m_pStack;
    const int rowsDone =
        static_cast<int>(std::max<size_t>(1, kRowsDonePixels / width));
    Pixels4 run[kBlockPixels / 4];
    for (int doneFrom = band->m_nFirstRow; doneFrom < band->m_nEndRow;) {
        const int doneTo = std::min(band->m_nEndRow, doneFrom + rowsDone);
        for (size_t row = static_cast<size_t>(doneFrom); row < static_cast<size_t>(doneTo);
             ++row) {
            for (size_t column = 0; column < width; column += kBlockPixels) {
                const size_t first = row * width + column;
                const size_t block = row * blocksPerRow + column / kBlockPixels;
                const size_t count = std::min(kBlockPixels, width - column);
                const size_t padded = (count + 3) / 4 * 4;
                // One value for the whole block (in every lane), or the block's own pixels.
                const CCacheColour* const from = stack.m_pBase ? stack.m_pBase + first
                                                 : onDestination ? destination + first
                                                                 : nullptr;
                bool flat = !from;
                // Added onto zeros, the block holds no -0 and no alpha above 1 or not a number,
                // so adding a block of zeros to it changes nothing.
                bool addedOntoZeros = !from;
                Pixels4 value = SplatPixel({0.0f, 0.0f, 0.0f, 0.0f});
                if (from)
                    LoadBlock(run, from, count);
                // The unclamped result under the first layer from the capture's end is kept
                // for the next composite.
                bool captured = !stack.m_pCapture;
                const auto capture = [&] {
                    if (flat)
                        std::fill_n(stack.m_pCapture + first, count, FirstPixel(value));
                    else
                        StoreBlock(run, stack.m_pCapture + first, count);
                    captured = true;
                };
                for (const CLayer& layer : layers) {
                    if (!captured && layer.m_nIndex >= stack.m_nCaptureEnd)
                        capture();
                    const CCacheColour* slice = layer.m_pSlice + first;
                    CSliceBlocks::CBlock* known =
                        layer.m_pBlocks ? &layer.m_pBlocks->m_vecBlock[block] : nullptr;
                    if (layer.m_bFind)
                        *known = {slice[0], AllAsFirst(slice, count)};
                    addedOntoZeros = addedOntoZeros && layer.m_bAdd;
                    if (known && known->m_bUniform) {
                        if (addedOntoZeros && Clear(known->m_Value))
                            continue;
                        const Pixels4 s = SplatPixel(known->m_Value);
                        if (flat)
                            layer.m_Blend.m_pValue(&value, s, 4);
                        else
                            layer.m_Blend.m_pValue(run, s, padded);
                        continue;
                    }
                    if (flat) {
                        std::fill_n(run, padded / 4, value);
                        flat = false;
                    }
                    const size_t whole = count / 4 * 4;
                    layer.m_Blend.m_pRun(run, slice, whole);
                    if (whole < count) {
                        CCacheColour paddedSlice[4] = {};
                        std::copy(slice + whole, slice + count, paddedSlice);
                        layer.m_Blend.m_pRun(run + whole / 4, paddedSlice, 4);
                    }
                }
                if (!captured)
                    capture();
                if (flat) {
                    std::fill_n(destination + first, count, FirstPixel(Clamped(value)));
                    continue;
                }
                for (size_t i = 0; i < padded / 4; ++i)
                    run[i] = Clamped(run[i]);
                StoreBlock(run, destination + first, count);
            }
        }
        if (band->m_pRowsDone && *band->m_pRowsDone)
            (*band->m_pRowsDone)(doneFrom, doneTo);
        doneFrom = doneTo;
    }
}

void CCanvasSliceCompChunk::CompositeSlices(CLiveRenderData& data,
                                            RUZOrAvaruziVazoridu* settings)
{
    CompositeSlices(data, settings, CStack());
}

void CCanvasSliceCompChunk::CompositeSlices(CLiveRenderData& data,
                                            RUZOrAvaruziVazoridu* settings, const CStack& stack,
                                            const RowsDone* rowsDone)
{
    // The project's node list before the data, as every holder of both takes them.
    std::unique_lock<std::recursive_mutex> nodes;
    if (settings)
        nodes = std::unique_lock<std::recursive_mutex>(settings->GetNodeListMutex());
    const std::lock_guard<std::recursive_mutex> lock(data.GetMutex());
    if (!data.GetImage())
        return;
    const CLiveRenderData::SliceSet& slices = data.AccessSliceSet();
    std::vector<char> renderable(slices.size(), 0);
    for (size_t i = 0; i < slices.size(); ++i)
        renderable[i] = settings && settings->CanLightBeRendered(slices[i].first.first);
    const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(data.GetHeight()));
    std::vector<CCanvasSliceCompChunk> storage;
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CCanvasSliceCompChunk*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        storage.emplace_back(&slices, data.GetWidth(), layout.FirstRow(i), layout.EndRow(i),
                             data.GetImage(), settings, &renderable, &stack, rowsDone);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CCanvasSliceCompChunk::ProcessSliceCompChunk);
    if (!stack.m_pBlocks)
        return;
    // The blocks of every slice blended are known now.
    const size_t blockCount =
        static_cast<size_t>(data.GetHeight())
        * ((static_cast<size_t>(data.GetWidth()) + kBlockPixels - 1) / kBlockPixels);
    for (size_t i = stack.m_nFirst; i < slices.size() && i < stack.m_pBlocks->size(); ++i) {
        CSliceBlocks* blocks = (*stack.m_pBlocks)[i];
        if (blocks && blocks->m_vecBlock.size() >= blockCount
            && EntryBlend(slices[i], renderable[i] != 0).m_pRun)
            blocks->m_bKnown = true;
    }
}
