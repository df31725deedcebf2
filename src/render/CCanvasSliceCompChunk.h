#pragma once

#include "core/CCacheColour.h"
#include "scene/lightnode/CLiveRenderData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class RUZOrAvaruziVazoridu;

// One band of rows of the canvas image onto which every light's slice is composited by the
// light's blend mode, in the slice set's order (the first light at the bottom). A band goes a
// block of pixels at a time (at most sm_nBlockPixels of one row) through every layer.
class CCanvasSliceCompChunk
{
public:
    static constexpr int sm_nBlockPixels = 256;

    // Per block of a slice (row by row, ceil(width / sm_nBlockPixels) blocks a row), whether
    // every pixel of the block has the bits of its first; such a block is blended as that one
    // value, without reading the slice.
    struct CSliceBlocks
    {
        struct CBlock
        {
            CCacheColour m_Value{};
            bool m_bUniform = false;
        };
        std::vector<CBlock> m_vecBlock;
        // False until a composite has blended the slice and so filled m_vecBlock.
        bool m_bKnown = false;
    };

    // Told from a band's thread each time rows first to end - 1 are composited.
    using RowsDone = std::function<void(int first, int end)>;

    // Where a composite starts and what it keeps, by slice-set index: the slices before
    // m_nFirst come already composited (unclamped) in m_pBase, else from zeros (a band made
    // without a stack starts from what its rows of the destination hold); the unclamped
    // composite of the slices before m_nCaptureEnd is written to m_pCapture when it is set.
    struct CStack
    {
        const CCacheColour* m_pBase = nullptr;
        size_t m_nFirst = 0;
        CCacheColour* m_pCapture = nullptr;
        size_t m_nCaptureEnd = 0;
        // Per slice-set entry, what is known of its blocks (none for a short vector or null).
        const std::vector<CSliceBlocks*>* m_pBlocks = nullptr;
    };

    // renderable holds, per slice-set entry, whether the project renders its light; it is
    // decided once by the creator so the bands never take the project's node-list lock.
    CCanvasSliceCompChunk(const CLiveRenderData::SliceSet* sliceSet, int width, int firstRow,
                          int endRow, CCacheColour* destination, RUZOrAvaruziVazoridu* settings,
                          const std::vector<char>* renderable, const CStack* stack = nullptr,
                          const RowsDone* rowsDone = nullptr);
    virtual ~CCanvasSliceCompChunk() = default;

    static void ProcessSliceCompChunk(CCanvasSliceCompChunk* band);

    // Under the data's mutex: composites its slice set onto zeros (or onto the stack's base)
    // into its image in row bands on the worker pool by the band rule on the data's height.
    // The blocks of the stack's slices that are not known yet are found meanwhile; rowsDone
    // hears of the rows as they are done.
    static void CompositeSlices(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings);
    static void CompositeSlices(CLiveRenderData& data, RUZOrAvaruziVazoridu* settings,
                                const CStack& stack, const RowsDone* rowsDone = nullptr);

private:
    const CLiveRenderData::SliceSet* m_pSliceSet;
    int m_nWidth;
    int m_nFirstRow;
    int m_nEndRow;
    CCacheColour* m_pDestination;
    RUZOrAvaruziVazoridu* m_pProjectSettings;
    const std::vector<char>* m_pRenderable;
    const CStack* m_pStack;
    const RowsDone* m_pRowsDone;
};
