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

// How many pixels the compositor takes through every layer at a time: the destination's part
// stays in the first-level cache, each slice's part is one run of memory.
constexpr size_t kRunPixels = 256;

// The blend of the given count of slice pixels (a multiple of four) onto a run's blocks. The
// slice's next run is fetched meanwhile: the processor does not foresee so many streams.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendRun(Pixels4* d, const CCacheColour* s, size_t count)
{
    for (size_t i = 0; i < count; i += 4) {
        // By address, as the next run may lie past the slice's end (a fetch never faults).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(s + i)
                                                         + kRunPixels * sizeof(CCacheColour)));
        if constexpr (IsHsvMode(Mode))
            BlendHsvFour<Mode, Invert, PreserveAlpha>(d[i / 4], Load(s + i));
        else
            BlendPlainFour<Mode, Invert, PreserveAlpha>(d[i / 4], Load(s + i));
    }
}

using BlendFunction = void (*)(Pixels4*, const CCacheColour*, size_t);

template <eBlendModeTypes Mode> BlendFunction BlendWith(bool invert, bool preserveAlpha)
{
    if (invert)
        return preserveAlpha ? &BlendRun<Mode, true, true> : &BlendRun<Mode, true, false>;
    return preserveAlpha ? &BlendRun<Mode, false, true> : &BlendRun<Mode, false, false>;
}

// The blend of a mode, or none for a value out of the enumeration.
BlendFunction BlendByMode(eBlendModeTypes mode, bool invert, bool preserveAlpha)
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
    return nullptr;
}

// Colour below 0 and alpha out of 0..1 cut, as the canvas keeps them.
Pixels4 Clamped(const Pixels4& p)
{
    const Float4 zero = Splat(0.0f), one = Splat(1.0f);
    return {p.r > 0.0f ? p.r : zero, p.g > 0.0f ? p.g : zero, p.b > 0.0f ? p.b : zero,
            p.a < 0.0f ? zero : (p.a > 1.0f ? one : p.a)};
}

struct CLayer
{
    size_t m_nIndex;
    const CCacheColour* m_pSlice;
    BlendFunction m_pBlend;
};

} // namespace

CCanvasSliceCompChunk::CCanvasSliceCompChunk(const CLiveRenderData::SliceSet* sliceSet,
                                             int width, int firstRow, int endRow,
                                             CCacheColour* destination,
                                             RUZOrAvaruziVazoridu* settings,
                                             const std::vector<char>* renderable,
                                             const CStack* stack)
    : m_pSliceSet(sliceSet)
    , m_nWidth(width)
    , m_nFirstRow(firstRow)
    , m_nEndRow(endRow)
    , m_pDestination(destination)
    , m_pProjectSettings(settings)
    , m_pRenderable(renderable)
    , m_pStack(stack)
{
}

void CCanvasSliceCompChunk::ProcessSliceCompChunk(CCanvasSliceCompChunk* band)
{
    if (!band || !band->m_pSliceSet || !band->m_pDestination || band->m_nWidth <= 0
        || band->m_nEndRow <= band->m_nFirstRow)
        return;
    std::vector<CLayer> layers;
    const CLiveRenderData::SliceSet& slices = *band->m_pSliceSet;
    const CStack stack = band->m_pStack ? *band->m_pStack : CStack();
    for (size_t i = stack.m_nFirst; i < slices.size(); ++i) {
        const CLNSuperLight* light = slices[i].first.first;
        const bool renderable =
            band->m_pRenderable && i < band->m_pRenderable->size()
                ? (*band->m_pRenderable)[i] != 0
                : band->m_pProjectSettings && band->m_pProjectSettings->CanLightBeRendered(light);
        if (!light || !slices[i].first.second || !renderable)
            continue;
        if (const BlendFunction blend = BlendByMode(slices[i].second, light->GetMasterInvertBlend(),
                                                    light->m_bMasterPreserveAlphaBlend))
            layers.push_back({i, slices[i].first.second, blend});
    }
    // A run of pixels at a time through every layer, its destination side by side by channel
    // (the band's rows lie one after the other in memory). The band's last pixels are padded to
    // four, so every pixel takes the same arithmetic.
    const size_t width = static_cast<size_t>(band->m_nWidth);
    const size_t end = static_cast<size_t>(band->m_nEndRow) * width;
    CCacheColour* const destination = band->m_pDestination;
    Pixels4 run[kRunPixels / 4];
    for (size_t first = static_cast<size_t>(band->m_nFirstRow) * width; first < end;
         first += kRunPixels) {
        CCacheColour* const d = destination + first;
        const size_t count = std::min(kRunPixels, end - first);
        const size_t whole = count / 4 * 4;
        const CCacheColour* const from = stack.m_pBase ? stack.m_pBase + first : d;
        for (size_t i = 0; i < whole; i += 4)
            run[i / 4] = Load(from + i);
        CCacheColour padded[4] = {};
        if (whole < count) {
            std::copy(from + whole, from + count, padded);
            run[whole / 4] = Load(padded);
        }
        // The unclamped result under the first layer from the capture's end is kept for the
        // next composite.
        bool captured = !stack.m_pCapture;
        const auto capture = [&] {
            CCacheColour* const c = stack.m_pCapture + first;
            for (size_t i = 0; i < whole; i += 4)
                Store(run[i / 4], c + i);
            if (whole < count) {
                CCacheColour tail[4];
                Store(run[whole / 4], tail);
                std::copy(tail, tail + (count - whole), c + whole);
            }
            captured = true;
        };
        for (const CLayer& layer : layers) {
            if (!captured && layer.m_nIndex >= stack.m_nCaptureEnd)
                capture();
            const CCacheColour* slice = layer.m_pSlice + first;
            layer.m_pBlend(run, slice, whole);
            if (whole < count) {
                CCacheColour paddedSlice[4] = {};
                std::copy(slice + whole, slice + count, paddedSlice);
                layer.m_pBlend(run + whole / 4, paddedSlice, 4);
            }
        }
        if (!captured)
            capture();
        for (size_t i = 0; i < whole; i += 4)
            Store(Clamped(run[i / 4]), d + i);
        if (whole < count) {
            Store(Clamped(run[whole / 4]), padded);
            std::copy(padded, padded + (count - whole), d + whole);
        }
    }
}

void CCanvasSliceCompChunk::CompositeSlices(CLiveRenderData& data,
                                            RUZOrAvaruziVazoridu* settings)
{
    CompositeSlices(data, settings, CStack());
}

void CCanvasSliceCompChunk::CompositeSlices(CLiveRenderData& data,
                                            RUZOrAvaruziVazoridu* settings, const CStack& stack)
{
    // The project's node list before the data, as every holder of both takes them.
    std::unique_lock<std::recursive_mutex> nodes;
    if (settings)
        nodes = std::unique_lock<std::recursive_mutex>(settings->GetNodeListMutex());
    const std::lock_guard<std::recursive_mutex> lock(data.GetMutex());
    if (!stack.m_pBase)
        data.ZeroImageData();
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
                             data.GetImage(), settings, &renderable, &stack);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CCanvasSliceCompChunk::ProcessSliceCompChunk);
}
