/*
 * Lays out a frame as one block, 16 head bytes and then the pixels, so that it can be sent as it
 * stands. Make checks the size and allocates, the constructor fills the head, and Lend counts the
 * holders that IsHeld reports.
 */
#include "hostlink/CRawFrame.h"

#include "core/CHugePageAllocator.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

std::unique_ptr<CRawFrame> CRawFrame::Make(unsigned width, unsigned height, bool pixels)
{
    const uint64_t count = pixels ? uint64_t(width) * height : 0;
    // Dividing the limit keeps the check itself from overflowing; a count that passes gives a size
    // that fits 32 bits.
    if (count > (UINT_MAX - kHeadSize) / sizeof(CCacheColour))
        return nullptr;
    const size_t size = kHeadSize + size_t(count) * sizeof(CCacheColour);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
    if (!bytes)
        return nullptr;
    AdviseHugePages(bytes.get(), size);
    return std::unique_ptr<CRawFrame>(
        new CRawFrame(width, height, std::move(bytes), size, pixels));
}

CRawFrame::CRawFrame(unsigned width, unsigned height, std::unique_ptr<unsigned char[]> bytes,
                     size_t size, bool pixels)
    : m_nWidth(width), m_nHeight(height), m_pBytes(std::move(bytes)), m_nSize(size),
      m_pPixels(pixels ? reinterpret_cast<CCacheColour*>(m_pBytes.get() + kHeadSize) : nullptr)
{
    std::memset(m_pBytes.get(), 0, 8);
    std::memcpy(m_pBytes.get() + 8, &m_nWidth, 4);
    std::memcpy(m_pBytes.get() + 12, &m_nHeight, 4);
}

std::shared_ptr<const CRawFrame> CRawFrame::Lend(const std::shared_ptr<CRawFrame>& frame)
{
    if (!frame)
        return nullptr;
    frame->m_nLoans.fetch_add(1, std::memory_order_relaxed);
    // The deleter frees nothing: it ends the loan, and its captured owner keeps the frame alive
    // until then. The release pairs with the acquire in IsHeld.
    return std::shared_ptr<const CRawFrame>(frame.get(), [owner = frame](const CRawFrame* lent) {
        lent->m_nLoans.fetch_sub(1, std::memory_order_release);
    });
}
