#include "core/CZarimSharedMemoryManager.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kSlotOffset = 4;

} // namespace

void CZarimSharedMemoryManager::SetPointers(uint8_t* memory)
{
    m_pMemory = memory;
    m_pSlot = memory + kSlotOffset;
    m_pPending = memory;
    m_pProcessed = memory + 1;
    m_pPaging = memory + 2;
    m_pPageReceived = memory + 3;
}

void CZarimSharedMemoryManager::ClearPointers()
{
    m_pMemory = nullptr;
    m_pSlot = nullptr;
    m_pPending = m_pProcessed = m_pPaging = m_pPageReceived = nullptr;
}

void CZarimSharedMemoryManager::ClearFlags()
{
    SetPending(false);
    SetProcessed(false);
    SetPaging(false);
    SetPageReceived(false);
}

void CZarimSharedMemoryManager::ZeroSharedMemory()
{
    if (m_bInitialised)
        std::memset(m_pMemory, 0, m_nMemorySize);
}

bool CZarimSharedMemoryManager::SendData(eMessageType kind, const char* data, unsigned n)
{
    if (!m_bInitialised || !data || n == 0 ||
        uint64_t(n) + m_nHeaderSize > m_nMemorySize - kSlotOffset)
        return false;
    const uint32_t kind32 = kind;
    const uint32_t length = n;
    std::memcpy(m_pSlot, &kind32, 4);
    std::memcpy(m_pSlot + 4, &length, 4);
    std::memcpy(m_pSlot + m_nHeaderSize, data, n);
    return true;
}

bool CZarimSharedMemoryManager::PeekData(eMessageType& kind, const char** data, unsigned& n) const
{
    if (!m_bInitialised || !data)
        return false;
    uint32_t kind32 = 0;
    uint32_t length = 0;
    std::memcpy(&kind32, m_pSlot, 4);
    std::memcpy(&length, m_pSlot + 4, 4);
    if (length == 0 || length > m_nMaxRecordSize)
        return false;
    kind = static_cast<eMessageType>(kind32);
    *data = reinterpret_cast<const char*>(m_pSlot + m_nHeaderSize);
    n = length;
    return true;
}

bool CZarimSharedMemoryManager::GetData(eMessageType& kind, char** data, unsigned& n) const
{
    if (!data || *data)
        return false;
    const char* slot = nullptr;
    unsigned length = 0;
    if (!PeekData(kind, &slot, length))
        return false;
    char* copy = new (std::nothrow) char[length];
    if (!copy)
        return false;
    std::memcpy(copy, slot, length);
    *data = copy;
    n = length;
    return true;
}
