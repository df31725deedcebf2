#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// One bit per canvas pixel: pixel (x, y) of a canvas w pixels wide is bit y * w + x, least
// significant bit first within each 32-bit word. Bits may be set from several threads at once.
class CBitmaskBuffer
{
public:
    CBitmaskBuffer(uint32_t bitCount, uint32_t height);
    virtual ~CBitmaskBuffer();
    CBitmaskBuffer(const CBitmaskBuffer&) = delete;
    CBitmaskBuffer& operator=(const CBitmaskBuffer&) = delete;

    uint32_t GetBitCount() const { return m_nBitCount; }
    uint32_t GetWordCount() const { return m_nWordCount; }
    uint32_t GetHeight() const { return m_nHeight; }

    // Both refuse (false) an index at or beyond the bit count.
    bool SetBit(uint32_t index);
    bool IsBitSet(uint32_t index) const;

private:
    uint32_t m_nBitCount;
    uint32_t m_nWordCount;
    std::unique_ptr<std::atomic<uint32_t>[]> m_pWords;
    uint32_t m_nHeight;
};
