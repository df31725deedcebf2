/*
 * Turns RGBA float pixels in place into a channel view. ReduceImage cuts an image into row bands
 * and hands them to CBandMap, which runs ProcessColourConversionChunk on them, while ConvertPixels
 * takes chosen pixels of one picture row. Both paths end in ConvertPixel, so a pixel at a given
 * picture position comes out the same either way. The results replace the input, so an image must
 * be converted only once.
 */
#include "render/CColourConversionChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "render/HsvConversion.h"

#include <QList>

#include <vector>

namespace {

inline void ConvertPixel(CCacheColour& pixel, eChannels view, int x, int y)
{
    switch (view) {
    case eCH_Hue:
    case eCH_Saturation:
    case eCH_Value: {
        const Imath::V3f hsv = RgbToHsv(pixel.r, pixel.g, pixel.b);
        // The view's value doubles as the index into hsv, so these three views must keep the
        // values 0, 1 and 2.
        const float grey = hsv[static_cast<int>(view)];
        pixel = {grey, grey, grey, 1.0f};
        break;
    }
    case eCH_HueSaturation: {
        const Imath::V3f hsv = RgbToHsv(pixel.r, pixel.g, pixel.b);
        // Full value shows the hue and saturation alone: (0.2, 0.1, 0.1) becomes (1, 0.5, 0.5).
        // Near black these mean little, so such pixels turn black.
        const Imath::V3f rgb = hsv.z > 1e-5f ? HsvToRgb(hsv.x, hsv.y, 1.0f) : Imath::V3f(0.0f);
        pixel = {rgb.x, rgb.y, rgb.z, 1.0f};
        break;
    }
    case eCH_HSV:
        pixel.a = 1.0f;
        break;
    case eCH_HSVAChecker: {
        // Colour 0.5 with alpha 0.25 over the shade 0.75 gives 0.125 + 0.5625 = 0.6875.
        const float k = CColourConversionChunk::CheckerShade(x, y);
        const float a = pixel.a;
        pixel = {CColourConversionChunk::OverChecker(pixel.r, a, k),
                 CColourConversionChunk::OverChecker(pixel.g, a, k),
                 CColourConversionChunk::OverChecker(pixel.b, a, k), 1.0f};
        break;
    }
    case eCH_PremultipliedRGBA:
        pixel = {pixel.r * pixel.a, pixel.g * pixel.a, pixel.b * pixel.a, 1.0f};
        break;
    default:
        break;
    }
}

} // namespace

// The pixels lie packed; columns only tells where each belongs in the picture.
void CColourConversionChunk::ConvertPixels(CCacheColour* pixels, const int* columns, int count,
                                           eChannels view, int y)
{
    for (int i = 0; i < count; ++i)
        ConvertPixel(pixels[i], view, columns[i], y);
}

CColourConversionChunk::CColourConversionChunk(int width, int firstRow, int endRow,
                                               int rowOffset, eChannels view,
                                               CCacheColour* image)
    : m_nWidth(width)
    , m_nFirstRow(firstRow)
    , m_nEndRow(endRow)
    , m_nRowOffset(rowOffset)
    , m_eView(view)
    , m_pImage(image)
{
}

void CColourConversionChunk::ProcessColourConversionChunk(CColourConversionChunk* band)
{
    if (!band || !band->m_pImage)
        return;
    for (int row = band->m_nFirstRow; row < band->m_nEndRow; ++row) {
        CCacheColour* pixels = band->m_pImage + static_cast<size_t>(row) * band->m_nWidth;
        // Row 3 of an image that starts at picture row 100 is row 103 of the checkerboard.
        const int y = band->m_nRowOffset + row;
        for (int x = 0; x < band->m_nWidth; ++x)
            ConvertPixel(pixels[x], band->m_eView, x, y);
    }
}

void CColourConversionChunk::ReduceImage(CCacheColour* image, unsigned width, unsigned height,
                                         unsigned firstRow, eChannels view)
{
    // Must name the same views as the switch in ConvertPixel, or a new case there would never be
    // reached from here.
    const bool converts = view == eCH_Hue || view == eCH_Saturation || view == eCH_Value
                       || view == eCH_HueSaturation || view == eCH_HSV
                       || view == eCH_HSVAChecker || view == eCH_PremultipliedRGBA;
    if (!image || width == 0 || height == 0 || !converts)
        return;
    const CRowBandLayout layout = CRowBandRule::ForHeight(height);
    std::vector<CColourConversionChunk> storage;
    // bands points into storage, so it must not reallocate while it fills.
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CColourConversionChunk*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        storage.emplace_back(static_cast<int>(width), layout.FirstRow(i), layout.EndRow(i),
                             static_cast<int>(firstRow), view, image);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CColourConversionChunk::ProcessColourConversionChunk);
}
