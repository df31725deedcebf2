#include "render/CCanvasSliceCompChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "render/HsvConversion.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QList>
#include <QMutexLocker>

#include <algorithm>

namespace {

// One blend of slice pixel s onto destination pixel d; w is -1 for an inverted blend. The
// light's flags are template arguments so the row loops carry no per-pixel tests of them.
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
    } else if constexpr (Mode == eBMT_LowPass) {
        const Imath::V3f hD = RgbToHsv(d.r, d.g, d.b);
        const Imath::V3f hS = RgbToHsv(s.r, s.g, s.b);
        if (Invert ? hS.z > hD.z : hD.z > hS.z) {
            const Imath::V3f rgb = HsvToRgb(hD.x, hD.y, hS.z);
            d.r = rgb.x;
            d.g = rgb.y;
            d.b = rgb.z;
        }
        return;
    } else if constexpr (Mode == eBMT_Colour) {
        const float m = std::max({d.r, d.g, d.b});
        const float k[3] = {s.r * s.a + 1.0f, s.g * s.a + 1.0f, s.b * s.a + 1.0f};
        const float t[3] = {Invert ? d.r / k[0] : d.r * k[0], Invert ? d.g / k[1] : d.g * k[1],
                            Invert ? d.b / k[2] : d.b * k[2]};
        const Imath::V3f hT = RgbToHsv(t[0], t[1], t[2]);
        const Imath::V3f rgb = HsvToRgb(hT.x, hT.y, m);
        d.r = rgb.x;
        d.g = rgb.y;
        d.b = rgb.z;
        if (!PreserveAlpha)
            d.a = Invert ? d.a / (s.a + 1.0f) : d.a * (s.a + 1.0f);
    } else if constexpr (Mode == eBMT_Saturation) {
        const Imath::V3f hD = RgbToHsv(d.r, d.g, d.b);
        const float f = RgbToHsv(s.r * s.a, s.g * s.a, s.b * s.a).z + 1.0f;
        const float sat = std::clamp(Invert ? hD.y / f : hD.y * f, 0.0f, 1.0f);
        const Imath::V3f rgb = HsvToRgb(hD.x, sat, hD.z);
        d.r = rgb.x;
        d.g = rgb.y;
        d.b = rgb.z;
        return;
    } else if constexpr (Mode == eBMT_Hue) {
        const Imath::V3f hD = RgbToHsv(d.r, d.g, d.b);
        const Imath::V3f hM = RgbToHsv(d.r * (1.0f - s.a) + s.r * s.a,
                                       d.g * (1.0f - s.a) + s.g * s.a,
                                       d.b * (1.0f - s.a) + s.b * s.a);
        const Imath::V3f rgb = HsvToRgb(hM.x, hD.y, hD.z);
        d.r = rgb.x;
        d.g = rgb.y;
        d.b = rgb.z;
        return;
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

template <eBlendModeTypes Mode, bool Invert, bool PreserveAlpha>
void BlendRowsWith(CCacheColour* d, const CCacheColour* s, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        BlendPixel<Mode, Invert, PreserveAlpha>(d[i], s[i]);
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
                                             const std::vector<char>* renderable)
    : m_pSliceSet(sliceSet)
    , m_nWidth(width)
    , m_nFirstRow(firstRow)
    , m_nEndRow(endRow)
    , m_pDestination(destination)
    , m_pProjectSettings(settings)
    , m_pRenderable(renderable)
{
}

void CCanvasSliceCompChunk::ProcessSliceCompChunk(CCanvasSliceCompChunk* band)
{
    if (!band || !band->m_pSliceSet || !band->m_pDestination || band->m_nEndRow <= band->m_nFirstRow)
        return;
    struct CLayer
    {
        const CCacheColour* m_pSlice;
        eBlendModeTypes m_eMode;
        bool m_bInvert;
        bool m_bPreserveAlpha;
    };
    std::vector<CLayer> layers;
    const CLiveRenderData::SliceSet& slices = *band->m_pSliceSet;
    for (size_t i = 0; i < slices.size(); ++i) {
        const CLNSuperLight* light = slices[i].first.first;
        const bool renderable =
            band->m_pRenderable && i < band->m_pRenderable->size()
                ? (*band->m_pRenderable)[i] != 0
                : band->m_pProjectSettings && band->m_pProjectSettings->CanLightBeRendered(light);
        if (light && slices[i].first.second && renderable)
            layers.push_back({slices[i].first.second, slices[i].second,
                              light->GetMasterInvertBlend(), light->m_bMasterPreserveAlphaBlend});
    }
    // Row by row, so the destination row stays in cache while every slice is blended onto it.
    const size_t width = static_cast<size_t>(band->m_nWidth);
    for (int row = band->m_nFirstRow; row < band->m_nEndRow; ++row) {
        const size_t first = static_cast<size_t>(row) * width;
        CCacheColour* destination = band->m_pDestination + first;
        for (const CLayer& layer : layers)
            BlendRowsByMode(layer.m_eMode, destination, layer.m_pSlice + first, width,
                            layer.m_bInvert, layer.m_bPreserveAlpha);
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
    QMutexLocker lock(&data.GetMutex());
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
                             data.GetImage(), settings, &renderable);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CCanvasSliceCompChunk::ProcessSliceCompChunk);
}
