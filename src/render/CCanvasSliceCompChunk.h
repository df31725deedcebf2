#pragma once

#include "scene/lightnode/CLiveRenderData.h"

#include <vector>

class RUZOrAvaruziVazoridu;

// One band of rows of the canvas image onto which every light's slice is composited by the
// light's blend mode, in the slice set's order (the first light at the bottom).
class CCanvasSliceCompChunk
{
public:
    // renderable holds, per slice-set entry, whether the project renders its light; it is
    // decided once by the creator so the bands never take the project's node-list lock.
    CCanvasSliceCompChunk(const CLiveRenderData::SliceSet* sliceSet, int width, int firstRow,
                          int endRow, CCacheColour* destination, RUZOrAvaruziVazoridu* settings,
                          const std::vector<char>* renderable);
    virtual ~CCanvasSliceCompChunk() = default;

    static void ProcessSliceCompChunk(CCanvasSliceCompChunk* band);

    // Under the data's mutex: clears its image and composites its slice set onto it in row
    // bands on the global pool by the band rule on the data's height.
    static void CompositeSlices(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings);

private:
    const CLiveRenderData::SliceSet* m_pSliceSet;
    int m_nWidth;
    int m_nFirstRow;
    int m_nEndRow;
    CCacheColour* m_pDestination;
    RUZOrAvaruziVazoridu* m_pProjectSettings;
    const std::vector<char>* m_pRenderable;
};
