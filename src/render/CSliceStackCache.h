#pragma once

#include "scene/lightnode/CLiveRenderData.h"

#include <cstdint>
#include <vector>

class CLNSuperLight;
class CLightNodeBase;
class RUZOrAvaruziVazoridu;

// Composites a canvas map's slice set as CCanvasSliceCompChunk does, keeping the composite of
// the slices under one light's: while those slices, their lights' blends and what the project
// renders stay as they were, the next composite starts from it and blends only that light's
// slice and the ones above it.
class CSliceStackCache
{
public:
    // Composites data's slice set; light is the one whose slice is expected to change next (a
    // null or absent light composites everything and keeps nothing).
    void Composite(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings,
                   const CLightNodeBase* light);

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

    std::vector<CCacheColour> m_vecBase;
    std::vector<CLayerKey> m_vecKey;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bValid = false;
};
