/*
 * Cycles frames between the writer of the map and the messages that send it. Writable picks or
 * makes a free frame and clears the row sums; the rows are then written and summed, in stretches
 * on the worker pool or by direct SumRows calls. Seal joins the sums into the frame's CRC, and
 * only after that does Lend give the frame out. The next Writable call withdraws the seal.
 */
#include "hostlink/CRawFrameBuffers.h"

#include "core/CRC.h"
#include "core/CWorkerPool.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Rows summed by one item of the worker pool.
constexpr int kRowsPerItem = 16;

} // namespace

CCacheColour* CRawFrameBuffers::Writable(unsigned width, unsigned height)
{
    m_bSealed = false;
    // A frame of another size is dropped; one still held lives on with its holders.
    m_Frames.erase(std::remove_if(m_Frames.begin(), m_Frames.end(),
                                  [&](const std::shared_ptr<CRawFrame>& frame) {
                                      return frame->Width() != width ||
                                             frame->Height() != height;
                                  }),
                   m_Frames.end());
    std::shared_ptr<CRawFrame> free;
    // The current frame is tried by itself because one too large to be kept is not in m_Frames.
    if (m_pCurrent && !m_pCurrent->IsHeld() && m_pCurrent->Width() == width &&
        m_pCurrent->Height() == height)
        free = m_pCurrent;
    for (size_t i = 0; !free && i < m_Frames.size(); ++i)
        if (!m_Frames[i]->IsHeld())
            free = m_Frames[i];
    if (!free) {
        free = CRawFrame::Make(width, height);
        // Also keeps the subtraction in the loop below from wrapping.
        if (free && free->Size() <= m_nKeptBytes) {
            const auto keptBytes = [this] {
                size_t bytes = 0;
                for (const std::shared_ptr<CRawFrame>& frame : m_Frames)
                    bytes += frame->Size();
                return bytes;
            };
            // The oldest frames go first until the new one fits. With a limit of 100 bytes, two
            // kept frames of 40 and a new one of 40, 80 exceeds 60, so one is dropped; 40 does
            // not, so the other stays.
            while (m_Frames.size() >= kKept ||
                   (!m_Frames.empty() && keptBytes() > m_nKeptBytes - free->Size()))
                m_Frames.erase(m_Frames.begin());
            m_Frames.push_back(free);
        }
    }
    m_pCurrent = std::move(free);
    if (!m_pCurrent)
        return nullptr;
    m_RowSums.assign(height, 0);
    return m_pCurrent->Pixels();
}

void CRawFrameBuffers::SumRows(int first, int end)
{
    if (!m_pCurrent)
        return;
    const size_t rowBytes = size_t(m_pCurrent->Width()) * sizeof(CCacheColour);
    const auto* rows = reinterpret_cast<const unsigned char*>(m_pCurrent->Pixels());
    // Each row has its own element, so threads summing different rows need no lock.
    for (int row = std::max(first, 0); row < end && size_t(row) < m_RowSums.size(); ++row)
        m_RowSums[size_t(row)] = CRC::crc32_fast(rows + size_t(row) * rowBytes, rowBytes);
}

template <typename Rows> void CRawFrameBuffers::ForRowStretches(const Rows& rows)
{
    if (!m_pCurrent)
        return;
    const int height = int(m_pCurrent->Height());
    auto item = [&](size_t i) {
        const int first = int(i) * kRowsPerItem;
        rows(first, std::min(height, first + kRowsPerItem));
    };
    // Rounded up so that a short last stretch gets its own item: 40 rows make 3 items, 0 to 15, 16
    // to 31 and 32 to 39.
    CWorkerPool::Shared().Run(size_t((height + kRowsPerItem - 1) / kRowsPerItem), item);
}

void CRawFrameBuffers::SumAllRows()
{
    ForRowStretches([this](int first, int end) { SumRows(first, end); });
}

void CRawFrameBuffers::CopyAndSumRows(const CCacheColour* pixels)
{
    ForRowStretches([this, pixels](int first, int end) {
        const size_t width = m_pCurrent->Width();
        std::copy(pixels + size_t(first) * width, pixels + size_t(end) * width,
                  m_pCurrent->Pixels() + size_t(first) * width);
        SumRows(first, end);
    });
}

void CRawFrameBuffers::Seal()
{
    if (!m_pCurrent)
        return;
    const z_off64_t rowBytes = z_off64_t(m_pCurrent->Width()) * z_off64_t(sizeof(CCacheColour));
    // Rows are equally long, so one operator, built once, serves each join.
    const uLong join = crc32_combine_gen64(rowBytes);
    uLong crc = 0;
    // Starts from 0, the CRC of no bytes, so the first join yields the first row's sum; the order
    // must be that of the rows in memory.
    for (const uint32_t sum : m_RowSums)
        crc = crc32_combine_op(crc, sum, join);
    m_pCurrent->SetCRC(static_cast<uint32_t>(crc));
    m_bSealed = true;
}

std::shared_ptr<const CRawFrame> CRawFrameBuffers::Lend() const
{
    return m_bSealed ? CRawFrame::Lend(m_pCurrent) : nullptr;
}

void CRawFrameBuffers::LetGoOfCurrent()
{
    m_pCurrent.reset();
    m_bSealed = false;
}
