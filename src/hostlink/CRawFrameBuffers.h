#pragma once

#include "hostlink/CRawFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The host map's frames: the map is written into a frame that no message holds and lent, once
// complete, to the messages that send it, so a live update goes out without a copy and the next
// map never overwrites one still being sent. The CRC is taken from rows summed as they are
// written, and belongs to the frame it sums. Used by one thread; only SumRows runs on others.
class CRawFrameBuffers
{
public:
    // keptBytes: the most the frames kept for reuse may take in all; a larger frame is not kept.
    explicit CRawFrameBuffers(size_t keptBytes = SIZE_MAX) : m_nKeptBytes(keptBytes) {}

    // Pixels of a width x height frame that no message holds, now the current frame (its CRC not
    // yet known); null, and no current frame, when memory cannot be had.
    CCacheColour* Writable(unsigned width, unsigned height);
    // Sums rows first to end - 1 of the current frame, once written; any thread, each row once.
    void SumRows(int first, int end);
    // Sums every row of the current frame on the worker pool.
    void SumAllRows();
    // Copies a picture of the current frame's size into it and sums its rows, on the worker
    // pool, each stretch of rows summed while still in the cache.
    void CopyAndSumRows(const CCacheColour* pixels);
    // The current frame is complete: its CRC is the rows' sums joined in order.
    void Seal();
    // The current frame for sending once sealed, else null.
    std::shared_ptr<const CRawFrame> Lend() const;
    // There is no current frame any more: a frame not kept for reuse lives on only while lent.
    void LetGoOfCurrent();

private:
    // Calls rows(first, end) for stretches of rows of the current frame on the worker pool.
    template <typename Rows> void ForRowStretches(const Rows& rows);

    // At most this many frames are kept: one being sent, one waiting and one being written.
    static constexpr size_t kKept = 3;

    const size_t m_nKeptBytes;
    std::vector<std::shared_ptr<CRawFrame>> m_Frames;
    std::shared_ptr<CRawFrame> m_pCurrent;
    std::vector<uint32_t> m_RowSums;
    bool m_bSealed = false;
};
