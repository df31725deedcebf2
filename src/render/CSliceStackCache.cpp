/*
 * Blends a stack of slices while reusing the result of the layers below the one being edited.
 * Composite takes the locks, finds the light's slice and compares a key of the layers beneath it
 * with the key of the last run. A match starts the blend from the saved base; a mismatch blends
 * the whole stack and saves a new base on the way. SliceBlocks runs under the same data lock and
 * supplies block records that survive from one call to the next.
 */
#include "render/CSliceStackCache.h"

#include "core/CCacheColour.h"
#include "render/CCanvasSliceCompChunk.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <algorithm>
#include <iterator>
#include <mutex>

// Blend state is compared along with the light and serial, because a changed mode or flag alters
// the base even when the slice's pixels stay the same.
bool CSliceStackCache::CLayerKey::operator==(const CLayerKey& other) const
{
    return m_pLight == other.m_pLight && m_nSerial == other.m_nSerial && m_eMode == other.m_eMode
        && m_bInvert == other.m_bInvert && m_bPreserveAlpha == other.m_bPreserveAlpha
        && m_bRenderable == other.m_bRenderable;
}

std::vector<CCanvasSliceCompChunk::CSliceBlocks*>
CSliceStackCache::SliceBlocks(const CLiveRenderData& data)
{
    const std::vector<uint64_t>& serials = data.SliceSerials();
    // Blocks stay within a row, so a partial block at the row's end counts as a whole one;
    // negative sizes count as 0.
    const size_t blockCount =
        size_t(std::max(data.GetHeight(), 0))
        * ((size_t(std::max(data.GetWidth(), 0)) + CCanvasSliceCompChunk::sm_nBlockPixels - 1)
           / CCanvasSliceCompChunk::sm_nBlockPixels);
    // Slices no longer held go; a serial is never used again.
    for (auto it = m_mapBlocks.begin(); it != m_mapBlocks.end();)
        it = std::find(serials.begin(), serials.end(), it->first) == serials.end()
                 ? m_mapBlocks.erase(it)
                 : std::next(it);
    std::vector<CCanvasSliceCompChunk::CSliceBlocks*> blocks;
    blocks.reserve(serials.size());
    for (uint64_t serial : serials) {
        CCanvasSliceCompChunk::CSliceBlocks& known = m_mapBlocks[serial];
        if (known.m_vecBlock.size() != blockCount) {
            known.m_vecBlock.assign(blockCount, {});
            known.m_bKnown = false;
        }
        // The pointer stays good while later serials are inserted, because std::map never moves
        // its elements.
        blocks.push_back(&known);
    }
    return blocks;
}

void CSliceStackCache::Composite(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings,
                                 const CLightNodeBase* light,
                                 const CCanvasSliceCompChunk::RowsDone* rowsDone)
{
    // The project's node list before the data, as every holder of both takes them.
    std::unique_lock<std::recursive_mutex> nodes;
    if (settings)
        nodes = std::unique_lock<std::recursive_mutex>(settings->GetNodeListMutex());
    const std::lock_guard<std::recursive_mutex> lock(data.GetMutex());
    const CLiveRenderData::SliceSet& slices = data.AccessSliceSet();
    const std::vector<uint64_t>& serials = data.SliceSerials();
    const auto found =
        std::find_if(slices.begin(), slices.end(), [light](const CLiveRenderData::SliceEntry& e) {
            return light && static_cast<const CLightNodeBase*>(e.first.first) == light;
        });
    // Without a match this equals slices.size(), which the test below sends down the path that
    // keeps no base, as it does index 0, which has nothing beneath it.
    const size_t under = size_t(found - slices.begin());
    const int width = data.GetWidth(), height = data.GetHeight();
    const std::vector<CCanvasSliceCompChunk::CSliceBlocks*> blocks =
        serials.size() == slices.size() ? SliceBlocks(data)
                                        : std::vector<CCanvasSliceCompChunk::CSliceBlocks*>();
    CCanvasSliceCompChunk::CStack stack;
    stack.m_pBlocks = &blocks;
    if (under == 0 || under >= slices.size() || serials.size() != slices.size() || width <= 0
        || height <= 0) {
        m_bValid = false;
        CCanvasSliceCompChunk::CompositeSlices(data, settings, stack, rowsDone);
        return;
    }
    std::vector<CLayerKey> key;
    key.reserve(under);
    for (size_t i = 0; i < under; ++i) {
        const CLNSuperLight* below = slices[i].first.first;
        key.push_back({below, serials[i], slices[i].second,
                       below && below->GetMasterInvertBlend(),
                       below && below->m_bMasterPreserveAlphaBlend,
                       settings && settings->CanLightBeRendered(below)});
    }
    // With the light at index 3, the key covers slices 0 to 2 and blending resumes at slice 3 over
    // the saved base.
    if (m_bValid && width == m_nWidth && height == m_nHeight && key == m_vecKey) {
        stack.m_pBase = m_vecBase.data();
        stack.m_nFirst = under;
    } else {
        m_vecBase.resize(size_t(width) * size_t(height));
        m_vecKey = std::move(key);
        m_nWidth = width;
        m_nHeight = height;
        stack.m_pCapture = m_vecBase.data();
        stack.m_nCaptureEnd = under;
    }
    CCanvasSliceCompChunk::CompositeSlices(data, settings, stack, rowsDone);
    // The captured base is complete only once the composite has returned, so it can be reused from
    // here on.
    m_bValid = true;
}
