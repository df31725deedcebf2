#pragma once

#include "core/CCacheColour.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A raw live update as the channel sends it: the API header and the width and height, then the
// pixels. The pixels are written while no sender holds the frame; a sender writes only the API
// header (its first 8 bytes), so a frame that several messages hold goes out from each unchanged.
class CRawFrame
{
public:
    static constexpr size_t kHeadSize = 16;

    // A frame of width x height (pixels false: none), its pixels not yet written; null when
    // memory cannot be had or the channel's 32-bit sizes cannot carry it.
    static std::unique_ptr<CRawFrame> Make(unsigned width, unsigned height, bool pixels = true);

    unsigned Width() const { return m_nWidth; }
    unsigned Height() const { return m_nHeight; }
    // Null for a frame without pixels.
    CCacheColour* Pixels() { return m_pPixels; }
    const CCacheColour* Pixels() const { return m_pPixels; }
    // The whole frame as sent; the API header is the sender's to write.
    unsigned char* Bytes() const { return m_pBytes.get(); }
    size_t Size() const { return m_nSize; }

    // The pixels' CRC, set by whoever wrote them.
    uint32_t GetCRC() const { return m_nCRC; }
    void SetCRC(uint32_t crc) { m_nCRC = crc; }

    // A holder of the frame for sending; the frame counts as held until every copy is gone.
    static std::shared_ptr<const CRawFrame> Lend(const std::shared_ptr<CRawFrame>& frame);
    // True while a lent copy is alive; what its holders did with the frame happened before.
    bool IsHeld() const { return m_nLoans.load(std::memory_order_acquire) != 0; }

private:
    CRawFrame(unsigned width, unsigned height, std::unique_ptr<unsigned char[]> bytes,
              size_t size, bool pixels);

    unsigned m_nWidth, m_nHeight;
    std::unique_ptr<unsigned char[]> m_pBytes;
    size_t m_nSize;
    CCacheColour* m_pPixels;
    uint32_t m_nCRC = 0;
    mutable std::atomic<unsigned> m_nLoans{0};
};
