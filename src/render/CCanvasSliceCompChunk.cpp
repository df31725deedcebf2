#include "render/CCanvasSliceCompChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "render/HsvFour.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QList>
#include <QMutexLocker>

#include <algorithm>

namespace {

// One blend of slice pixel s onto destination pixel d (the modes that need no HSV); w is -1 for
// an inverted blend. The light's flags are template arguments so the row loops carry no
// per-pixel tests of them.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendPixel(CCacheColour& d, const CCacheColour& s)
{
    if constexpr (Mode == eBMT_Add) {
        constexpr float w = Invert ? -1.0f : 1.0f;
        d.r += s.r * s.a * w;
        d.g += s.g * s.a * w;
        d.b += s.b * s.a * w;
        if (!PreserveAlpha)
            d.a += s.a * w;
    } else if constexpr (Mode == eBMT_Multiply) {
        float* dc[3] = {&d.r, &d.g, &d.b};
        const float sc[3] = {s.r, s.g, s.b};
        for (int c = 0; c < 3; ++c) {
            const float q = sc[c] * s.a;
            if (!Invert)
                *dc[c] = q * *dc[c];
            else
                *dc[c] = q == 0.0f ? 0.0f : *dc[c] / q;
        }
        if (!PreserveAlpha) {
            if (!Invert)
                d.a *= s.a;
            else
                d.a = s.a == 0.0f ? 0.0f : d.a / s.a;
        }
    } else if constexpr (Mode == eBMT_Over) {
        d.r = d.r * (1.0f - s.a) + s.r * s.a;
        d.g = d.g * (1.0f - s.a) + s.g * s.a;
        d.b = d.b * (1.0f - s.a) + s.b * s.a;
        if (!PreserveAlpha)
            d.a = d.a * (1.0f - s.a) + s.a;
    } else if constexpr (Mode == eBMT_Amplify) {
        const float k[3] = {s.r * s.a + 1.0f, s.g * s.a + 1.0f, s.b * s.a + 1.0f};
        d.r = Invert ? d.r / k[0] : d.r * k[0];
        d.g = Invert ? d.g / k[1] : d.g * k[1];
        d.b = Invert ? d.b / k[2] : d.b * k[2];
        if (!PreserveAlpha)
            d.a = Invert ? d.a / (s.a + 1.0f) : d.a * (s.a + 1.0f);
    }
    d.a = std::min(1.0f, d.a);
}

constexpr bool IsHsvMode(eBlendModeTypes mode)
{
    return mode == eBMT_LowPass || mode == eBMT_Colour || mode == eBMT_Saturation
        || mode == eBMT_Hue;
}

// The HSV blends of four slice pixels s onto four destination pixels d, in single precision.
template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendFour(CCacheColour* d, const CCacheColour* s)
{
    using namespace HsvFour;
    Pixels4 D = Load(d);
    const Pixels4 S = Load(s);
    if constexpr (Mode == eBMT_LowPass) {
        const Float4 sourceValue = Largest(S.r, S.g, S.b);
        const Hsv4 hD = RgbToHsv(D.r, D.g, D.b);
        const Mask4 pass = Invert ? sourceValue > hD.value : hD.value > sourceValue;
        const Rgb4 rgb = HsvToRgb(hD.hue6, hD.saturation, sourceValue);
        D.r = pass ? rgb.r : D.r;
        D.g = pass ? rgb.g : D.g;
        D.b = pass ? rgb.b : D.b;
    } else if constexpr (Mode == eBMT_Colour) {
        const Float4 m = Largest(D.r, D.g, D.b);
        const Float4 kr = S.r * S.a + 1.0f, kg = S.g * S.a + 1.0f, kb = S.b * S.a + 1.0f;
        const Hsv4 hT = Invert ? RgbToHsv(D.r / kr, D.g / kg, D.b / kb)
                               : RgbToHsv(D.r * kr, D.g * kg, D.b * kb);
        const Rgb4 rgb = HsvToRgb(hT.hue6, hT.saturation, m);
        D.r = rgb.r;
        D.g = rgb.g;
        D.b = rgb.b;
        if (!PreserveAlpha)
            D.a = Invert ? D.a / (S.a + 1.0f) : D.a * (S.a + 1.0f);
        D.a = D.a > 1.0f ? Splat(1.0f) : D.a;
    } else if constexpr (Mode == eBMT_Saturation) {
        const Hsv4 hD = RgbToHsv(D.r, D.g, D.b);
        const Float4 f = Largest(S.r * S.a, S.g * S.a, S.b * S.a) + 1.0f;
        const Float4 scaled = Invert ? hD.saturation / f : hD.saturation * f;
        const Float4 saturation =
            scaled < 0.0f ? Splat(0.0f) : (scaled > 1.0f ? Splat(1.0f) : scaled);
        const Rgb4 rgb = HsvToRgb(hD.hue6, saturation, hD.value);
        D.r = rgb.r;
        D.g = rgb.g;
        D.b = rgb.b;
    } else if constexpr (Mode == eBMT_Hue) {
        const Hsv4 hD = RgbToHsv(D.r, D.g, D.b);
        const Float4 keep = 1.0f - S.a;
        const Hsv4 hM = RgbToHsv(D.r * keep + S.r * S.a, D.g * keep + S.g * S.a,
                                 D.b * keep + S.b * S.a);
        const Rgb4 rgb = HsvToRgb(hM.hue6, hD.saturation, hD.value);
        D.r = rgb.r;
        D.g = rgb.g;
        D.b = rgb.b;
    }
    Store(D, d);
}

template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendRowsWith(CCacheColour* d, const CCacheColour* s, size_t count)
{
    if constexpr (IsHsvMode(Mode)) {
        size_t i = 0;
        for (; i + 4 <= count; i += 4)
            BlendFour<Mode, Invert, PreserveAlpha>(d + i, s + i);
        if (i == count)
            return;
        // The last pixels of the row padded to four, so every pixel takes the same arithmetic.
        CCacheColour dt[4] = {}, st[4] = {};
        std::copy(d + i, d + count, dt);
        std::copy(s + i, s + count, st);
        BlendFour<Mode, Invert, PreserveAlpha>(dt, st);
        std::copy(dt, dt + (count - i), d + i);
    } else {
        for (size_t i = 0; i < count; ++i)
            BlendPixel<Mode, Invert, PreserveAlpha>(d[i], s[i]);
    }
}

template <eBlendModeTypes Mode>
void BlendRows(CCacheColour* d, const CCacheColour* s, size_t count, bool invert,
               bool preserveAlpha)
{
    if (invert)
        return preserveAlpha ? BlendRowsWith<Mode, true, true>(d, s, count)
                             : BlendRowsWith<Mode, true, false>(d, s, count);
    return preserveAlpha ? BlendRowsWith<Mode, false, true>(d, s, count)
                         : BlendRowsWith<Mode, false, false>(d, s, count);
}

void BlendRowsByMode(eBlendModeTypes mode, CCacheColour* d, const CCacheColour* s, size_t count,
                     bool invert, bool preserveAlpha)
{
    switch (mode) {
    case eBMT_Add: return BlendRows<eBMT_Add>(d, s, count, invert, preserveAlpha);
    case eBMT_Multiply: return BlendRows<eBMT_Multiply>(d, s, count, invert, preserveAlpha);
    case eBMT_Over: return BlendRows<eBMT_Over>(d, s, count, invert, preserveAlpha);
    case eBMT_LowPass: return BlendRows<eBMT_LowPass>(d, s, count, invert, preserveAlpha);
    case eBMT_Colour: return BlendRows<eBMT_Colour>(d, s, count, invert, preserveAlpha);
    case eBMT_Saturation: return BlendRows<eBMT_Saturation>(d, s, count, invert, preserveAlpha);
    case eBMT_Hue: return BlendRows<eBMT_Hue>(d, s, count, invert, preserveAlpha);
    case eBMT_Amplify: return BlendRows<eBMT_Amplify>(d, s, count, invert, preserveAlpha);
    }
}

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
    if (!band || !band->m_pSliceSet || !band->m_pDestination || band->m_nEndRow <= band->m_nFirstRow)
        return;
    struct CLayer
    {
        size_t m_nIndex;
        const CCacheColour* m_pSlice;
        eBlendModeTypes m_eMode;
        bool m_bInvert;
        bool m_bPreserveAlpha;
    };
    std::vector<CLayer> layers;
    const CLiveRenderData::SliceSet& slices = *band->m_pSliceSet;
    const CStack stack = band->m_pStack ? *band->m_pStack : CStack();
    for (size_t i = stack.m_nFirst; i < slices.size(); ++i) {
        const CLNSuperLight* light = slices[i].first.first;
        const bool renderable =
            band->m_pRenderable && i < band->m_pRenderable->size()
                ? (*band->m_pRenderable)[i] != 0
                : band->m_pProjectSettings && band->m_pProjectSettings->CanLightBeRendered(light);
        if (light && slices[i].first.second && renderable)
            layers.push_back({i, slices[i].first.second, slices[i].second,
                              light->GetMasterInvertBlend(), light->m_bMasterPreserveAlphaBlend});
    }
    // Row by row, so the destination row stays in cache while every slice is blended onto it.
    const size_t width = static_cast<size_t>(band->m_nWidth);
    for (int row = band->m_nFirstRow; row < band->m_nEndRow; ++row) {
        const size_t first = static_cast<size_t>(row) * width;
        CCacheColour* destination = band->m_pDestination + first;
        if (stack.m_pBase)
            std::copy_n(stack.m_pBase + first, width, destination);
        bool captured = !stack.m_pCapture;
        for (const CLayer& layer : layers) {
            if (!captured && layer.m_nIndex >= stack.m_nCaptureEnd) {
                std::copy_n(destination, width, stack.m_pCapture + first);
                captured = true;
            }
            BlendRowsByMode(layer.m_eMode, destination, layer.m_pSlice + first, width,
                            layer.m_bInvert, layer.m_bPreserveAlpha);
        }
        if (!captured)
            std::copy_n(destination, width, stack.m_pCapture + first);
        for (size_t x = 0; x < width; ++x) {
            CCacheColour& d = destination[x];
            d.r = std::max(0.0f, d.r);
            d.g = std::max(0.0f, d.g);
            d.b = std::max(0.0f, d.b);
            d.a = std::clamp(d.a, 0.0f, 1.0f);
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
    QMutexLocker lock(&data.GetMutex());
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
