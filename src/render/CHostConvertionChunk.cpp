#include "render/CHostConvertionChunk.h"

#include "core/CCacheColour.h"
#include "render/CBandMap.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLiveRenderData.h"

#include <QList>

#include <mutex>
#include <vector>

CHostConvertionChunk::CHostConvertionChunk(CCacheColour* source, CCacheColour* destination,
                                           int rowCount, int width, bool mirror, int shift)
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
    const long long width = band->m_nWidth;
    const long long shift = band->m_nShift % width;
    for (int row = 0; row < band->m_nRowCount; ++row) {
        const CCacheColour* source = band->m_pSource + static_cast<size_t>(row) * width;
        CCacheColour* destination = band->m_pDestination + static_cast<size_t>(row) * width;
        for (long long x = 0; x < width; ++x) {
            long long column = band->m_bMirror ? width - 1 - x - shift : x + shift;
            column %= width;
            if (column < 0)
                column += width;
            destination[column] = source[x];
        }
    }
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
