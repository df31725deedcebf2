/*
 * Runs an OpenColorIO processor in place over an RGBA float image, split into bands of rows.
 * TransformImage cuts the image by the row-band rule and passes pointers to the bands through
 * CBandMap to ProcessColourTransformChunk, which describes each band's rows to OpenColorIO without
 * copying them.
 */
#include "render/CColourTransformChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"

#include <QDebug>
#include <QList>

namespace OCIO = OCIO_NAMESPACE;

CColourTransformChunk::CColourTransformChunk(int width, int rowCount, CCacheColour* firstRow,
                                             const ProcessorPtr* processor)
    : m_nWidth(width)
    , m_nRowCount(rowCount)
    , m_pImage(firstRow)
    , m_pProcessor(processor)
{
}

void CColourTransformChunk::ProcessColourTransformChunk(CColourTransformChunk* band)
{
    if (!band || !band->m_pProcessor || !*band->m_pProcessor || band->m_nRowCount <= 0)
        return;
    try {
        // The description gives no strides, so the rows must follow each other without padding,
        // four floats to a pixel starting at r.
        OCIO::PackedImageDesc rows(&band->m_pImage->r, band->m_nWidth, band->m_nRowCount,
                                   band->m_nChannelCount);
        (*band->m_pProcessor)->getDefaultCPUProcessor()->apply(rows);
    } catch (const OCIO::Exception& exception) {
        qDebug("PerformTransform ProcessColourTransformChunk Chunk OpenColorIO Error: %s",
               exception.what());
    }
}

bool CColourTransformChunk::TransformImage(const ProcessorPtr& processor, CCacheColour* image,
                                           unsigned width, unsigned height)
{
    if (!processor)
        return false;
    if (!image || width == 0 || height == 0)
        return true;
    const CRowBandLayout layout = CRowBandRule::ForHeight(height);
    std::vector<CColourTransformChunk> storage;
    // The bands are handed on by address, so storage must not reallocate while it fills.
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CColourTransformChunk*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        // Widened before the multiplication so that large images don't overflow: at width 100, a
        // band starting at row 8 begins 800 pixels in.
        storage.emplace_back(static_cast<int>(width), layout.EndRow(i) - layout.FirstRow(i),
                             image + static_cast<size_t>(layout.FirstRow(i)) * width, &processor);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CColourTransformChunk::ProcessColourTransformChunk);
    return true;
}
