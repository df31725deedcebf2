/*
 * Copies an image between two equally sized buffers while turning it in longitude and, on request,
 * mirroring it. ConvertImage locks both images, cuts the rows into bands and gives those to the
 * band map, while ConvertRows makes a single band on the calling thread. Both end in
 * ProcessConversionChunk, which works out where source column 0 lands and then moves a row as two
 * contiguous runs. A band only points at the pixels, so both images must stay in place until it is
 * done.
 */
#include "render/CHostConvertionChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLiveRenderData.h"

#include <QList>

#include <algorithm>

#include <mutex>
#include <vector>

CHostConvertionChunk::CHostConvertionChunk(const CCacheColour* source,
                                           CCacheColour* destination, int rowCount, int width,
                                           bool mirror, int shift)
    : m_pSource(source)
    , m_pDestination(destination)
    , m_nRowCount(rowCount)
    , m_nWidth(width)
    , m_bMirror(mirror)
    , m_nShift(shift)
{
}

void CHostConvertionChunk::ProcessConversionChunk(CHostConvertionChunk* band)
{
    if (!band || !band->m_pSource || !band->m_pDestination || band->m_nWidth <= 0)
        return;
    const size_t width = static_cast<size_t>(band->m_nWidth);
    const long long wide = band->m_nWidth;
    // The column that source column 0 goes to, in [0, width).
    long long first = band->m_bMirror ? (wide - 1 - band->m_nShift % wide) % wide
                                      : band->m_nShift % wide;
    // Only the unmirrored remainder can be negative: at width 8 a shift of -1 gives -1, which
    // becomes 7. Mirrored, the value before the outer remainder lies between 0 and 2 * width - 2.
    if (first < 0)
        first += wide;
    const size_t start = static_cast<size_t>(first);
    for (int row = 0; row < band->m_nRowCount; ++row) {
        const CCacheColour* source = band->m_pSource + static_cast<size_t>(row) * width;
        CCacheColour* destination = band->m_pDestination + static_cast<size_t>(row) * width;
        if (!band->m_bMirror) {
            // Two runs: the row's head after the shift, its tail wrapped round to the front.
            std::copy(source, source + (width - start), destination + start);
            // At width 8 and shift 3, columns 0 to 4 have gone to 3 to 7, and columns 5 to 7 go to
            // 0 to 2 here.
            std::copy(source + (width - start), source + width, destination);
            continue;
        }
        // Mirrored: columns 0..start run down from start, the rest down from the row's end.
        std::reverse_copy(source, source + start + 1, destination);
        // At width 8 and shift 3, start is 4: column 0 went to 4 and column 4 to 0; here column 5
        // goes to 7 and column 7 to 5. The run is empty when start is the last column.
        std::reverse_copy(source + start + 1, source + width, destination + start + 1);
    }
}

void CHostConvertionChunk::ConvertRows(const CCacheColour* source, CCacheColour* destination,
                                       int width, int first, int end, bool mirror, int shift)
{
    if (!source || !destination || width <= 0 || end <= first)
        return;
    const size_t offset = static_cast<size_t>(first) * static_cast<size_t>(width);
    CHostConvertionChunk band(source + offset, destination + offset, end - first, width, mirror,
                              shift);
    ProcessConversionChunk(&band);
}

bool CHostConvertionChunk::ConvertImage(CLiveRenderData& source, CLiveRenderData& destination,
                                        bool mirror, int shift)
{
    const std::lock_guard<std::recursive_mutex> sourceLock(source.GetMutex());
    const std::lock_guard<std::recursive_mutex> destinationLock(destination.GetMutex());
    if (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight()
        || !source.GetImage() || !destination.GetImage())
        return false;
    const int width = source.GetWidth();
    const CRowBandLayout layout = CRowBandRule::ForHeight(static_cast<unsigned>(source.GetHeight()));
    std::vector<CHostConvertionChunk> storage;
    // The list keeps pointers into storage, so the vector must not grow past this reservation:
    // moving its elements would leave those pointers dangling.
    storage.reserve(static_cast<size_t>(layout.m_nBandCount));
    QList<CHostConvertionChunk*> bands;
    for (int i = 0; i < layout.m_nBandCount; ++i) {
        const size_t offset = static_cast<size_t>(layout.FirstRow(i)) * width;
        storage.emplace_back(source.GetImage() + offset, destination.GetImage() + offset,
                             layout.EndRow(i) - layout.FirstRow(i), width, mirror, shift);
        bands.append(&storage.back());
    }
    CBandMap::Run(bands, &CHostConvertionChunk::ProcessConversionChunk);
    return true;
}
