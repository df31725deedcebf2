#pragma once

#include "render/CCanvasSliceCompChunk.h"
#include "scene/lightnode/CLiveRenderData.h"

#include <cstdint>
#include <map>
#include <vector>

class CLNSuperLight;
class CLightNodeBase;
class RUZOrAvaruziVazoridu;

// Composites a canvas map's slice set as CCanvasSliceCompChunk does, keeping the composite of
// the slices under one light's: while those slices, their lights' blends and what the project
// renders stay as they were, the next composite starts from it and blends only that light's
// slice and the ones above it. It also keeps, per slice, which of its blocks hold one value
// throughout (most of a light's slice lies outside the light), so later composites blend those
// without reading them.
class CSliceStackCache
{
public:
    // Composites data's slice set; light is the one whose slice is expected to change next (a
    // null or absent light composites everything and keeps no base). rowsDone, when set, hears
    // of the rows of data's image as they are done.
    void Composite(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings,
                   const CLightNodeBase* light,
                   const CCanvasSliceCompChunk::RowsDone* rowsDone = nullptr);

private:
    struct CLayerKey
    {
        const CLNSuperLight* m_pLight;
        uint64_t m_nSerial;
        eBlendModeTypes m_eMode;
        bool m_bInvert;
        bool m_bPreserveAlpha;
        bool m_bRenderable;

        bool operator==(const CLayerKey& other) const;
    };

    // The blocks of each slice held, by the slice's serial; sized for the composite's map.
    std::vector<CCanvasSliceCompChunk::CSliceBlocks*> SliceBlocks(const CLiveRenderData& data);

    std::map<uint64_t, CCanvasSliceCompChunk::CSliceBlocks> m_mapBlocks;
    std::vector<CCacheColour> m_vecBase;
    std::vector<CLayerKey> m_vecKey;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bValid = false;
};
