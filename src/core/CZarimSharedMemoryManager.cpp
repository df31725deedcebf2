#include "core/CZarimSharedMemoryManager.h"

#include <cstring>
#include <new>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#else
#include <chrono>
#include <thread>
#endif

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

uint32_t CZarimSharedMemoryManager::FlagWord() const
{
    if (!m_bInitialised)
        return 0;
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_pMemory), __ATOMIC_ACQUIRE);
}

void CZarimSharedMemoryManager::WaitForFlagChange(uint32_t seen, unsigned timeoutUs) const
{
    if (!m_bInitialised)
        return;
#ifdef __linux__
    // Not a private futex: the word is shared with the other process.
    const timespec timeout{static_cast<time_t>(timeoutUs / 1000000),
                           static_cast<long>(timeoutUs % 1000000) * 1000};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(m_pMemory), FUTEX_WAIT, seen, &timeout,
            nullptr, 0);
#else
    if (FlagWord() == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(timeoutUs));
#endif
}

void CZarimSharedMemoryManager::WakeFlagWaiters() const
{
#ifdef __linux__
    if (m_bInitialised)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(m_pMemory), FUTEX_WAKE, INT_MAX, nullptr,
                nullptr, 0);
#endif
}

void CZarimSharedMemoryManager::ZeroSharedMemory()
{
    if (m_bInitialised)
        std::memset(m_pMemory, 0, m_nMemorySize);
}

bool CZarimSharedMemoryManager::SendData(eMessageType kind, const char* data, unsigned n)
{
    return data && SendRecord(kind, data, n, nullptr, 0);
}

bool CZarimSharedMemoryManager::SendRecord(eMessageType kind, const char* head,
                                           unsigned headLength, const char* body,
                                           unsigned bodyLength)
{
    const uint64_t n = uint64_t(headLength) + bodyLength;
    if (!m_bInitialised || !head || headLength == 0 || (bodyLength != 0 && !body) ||
        n + m_nHeaderSize > m_nMemorySize - kSlotOffset)
        return false;
    const uint32_t kind32 = kind;
    const uint32_t length = uint32_t(n);
    std::memcpy(m_pSlot, &kind32, 4);
    std::memcpy(m_pSlot + 4, &length, 4);
    std::memcpy(m_pSlot + m_nHeaderSize, head, headLength);
    if (bodyLength != 0)
        std::memcpy(m_pSlot + m_nHeaderSize + headLength, body, bodyLength);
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
