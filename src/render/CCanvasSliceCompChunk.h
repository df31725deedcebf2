#pragma once

#include "scene/lightnode/CLiveRenderData.h"

#include <cstddef>
#include <vector>

class RUZOrAvaruziVazoridu;

// One band of rows of the canvas image onto which every light's slice is composited by the
// light's blend mode, in the slice set's order (the first light at the bottom).
class CCanvasSliceCompChunk
{
public:
    // Where a composite starts and what it keeps, by slice-set index: the slices before
    // m_nFirst come already composited (unclamped) in m_pBase, else from zeros; the unclamped
    // composite of the slices before m_nCaptureEnd is written to m_pCapture when it is set.
    struct CStack
    {
        const CCacheColour* m_pBase = nullptr;
        size_t m_nFirst = 0;
        CCacheColour* m_pCapture = nullptr;
        size_t m_nCaptureEnd = 0;
    };

    // renderable holds, per slice-set entry, whether the project renders its light; it is
    // decided once by the creator so the bands never take the project's node-list lock.
    CCanvasSliceCompChunk(const CLiveRenderData::SliceSet* sliceSet, int width, int firstRow,
                          int endRow, CCacheColour* destination, RUZOrAvaruziVazoridu* settings,
                          const std::vector<char>* renderable, const CStack* stack = nullptr);
    virtual ~CCanvasSliceCompChunk() = default;

    static void ProcessSliceCompChunk(CCanvasSliceCompChunk* band);

    // Under the data's mutex: clears its image (or starts from the stack's base) and
    // composites its slice set onto it in row bands on the worker pool by the band rule on the
    // data's height.
    static void CompositeSlices(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings);
    static void CompositeSlices(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings,
                                const CStack& stack);

private:
    const CLiveRenderData::SliceSet* m_pSliceSet;
    int m_nWidth;
    int m_nFirstRow;
    int m_nEndRow;
    CCacheColour* m_pDestination;
    RUZOrAvaruziVazoridu* m_pProjectSettings;
    const std::vector<char>* m_pRenderable;
    const CStack* m_pStack;
};
