/*
 * Sets and reads single bits with relaxed atomics: threads setting bits of one word lose none, but
 * a set bit orders no other memory.
 */
#include "scene/lightnode/CBitmaskBuffer.h"

// The words start zeroed; 64 bits give 3 words, one more than they fill.
CBitmaskBuffer::CBitmaskBuffer(uint32_t bitCount, uint32_t height)
    : m_nBitCount(bitCount)
    , m_nWordCount(bitCount == 0 ? 0 : (bitCount + 32) / 32)
    , m_pWords(m_nWordCount ? new std::atomic<uint32_t>[m_nWordCount]() : nullptr)
    , m_nHeight(height)
{
}

CBitmaskBuffer::~CBitmaskBuffer() = default;

bool CBitmaskBuffer::SetBit(uint32_t index)
{
    if (index >= m_nBitCount)
        return false;
    m_pWords[index / 32].fetch_or(1u << (index % 32), std::memory_order_relaxed);
    return true;
}

bool CBitmaskBuffer::IsBitSet(uint32_t index) const
{
    if (index >= m_nBitCount)
        return false;
    return (m_pWords[index / 32].load(std::memory_order_relaxed) >> (index % 32)) & 1u;
}
