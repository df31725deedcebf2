/*
 * Turns the raw address of a mapped block into flag and record operations. A derived class maps
 * the memory, hands it to SetPointers and sets m_bInitialised; until then the calls fail, read
 * zero or do nothing. Loads, stores and copies go through BlockFaultGuard, and one that fails sets
 * m_bFaulted, which stays set until the next SetPointers. Records and flags are independent here:
 * SendRecord and PeekData touch no flag, and no setter wakes a sleeper, so the caller orders these
 * steps and calls WakeFlagWaiters itself.
 */
#include "core/CZarimSharedMemoryManager.h"

#include "core/BlockFaultGuard.h"

#include <sys/mman.h>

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

// The flags fill bytes 0 to 3; 4 + 8 header bytes + 33,554,424 record bytes give the 33,554,436 of
// m_nMemorySize.
constexpr uint32_t kSlotOffset = 4;

} // namespace

bool CZarimSharedMemoryManager::Flag(const uint8_t* flag) const
{
    uint8_t value = 0;
    if (!flag)
        return false;
    if (!BlockFaultGuard::Load8(flag, value))
        m_bFaulted = true;
    return value != 0;
}

void CZarimSharedMemoryManager::SetFlag(uint8_t* flag, bool on)
{
    if (flag && !BlockFaultGuard::Store8(flag, uint8_t(on ? 1 : 0)))
        m_bFaulted = true;
}

bool CZarimSharedMemoryManager::ReadBlock(const void* from, void* to, size_t n) const
{
    if (BlockFaultGuard::Copy(to, from, n))
        return true;
    m_bFaulted = true;
    return false;
}

// A new mapping starts without the fault mark of the one before it.
void CZarimSharedMemoryManager::SetPointers(uint8_t* memory)
{
    m_bFaulted = false;
    m_pMemory = memory;
    m_pSlot = memory + kSlotOffset;
    m_pPending = memory;
    m_pProcessed = memory + 1;
    m_pPaging = memory + 2;
    m_pPageReceived = memory + 3;
}

// With null flag pointers, Flag answers false and SetFlag does nothing.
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

// The value depends on byte order (Pending alone is 1 on a little-endian machine, Processed alone
// 256), so compare it only with another FlagWord.
uint32_t CZarimSharedMemoryManager::FlagWord() const
{
    if (!m_bInitialised)
        return 0;
    uint32_t word = 0;
    if (!BlockFaultGuard::Load32(reinterpret_cast<const uint32_t*>(m_pMemory), word))
        m_bFaulted = true;
    return word;
}

void CZarimSharedMemoryManager::WaitForFlagChange(uint32_t seen, unsigned timeoutUs) const
{
    if (!m_bInitialised)
        return;
#ifdef __linux__
    // Not a private futex: the word is shared with the other process.
    const timespec timeout{static_cast<time_t>(timeoutUs / 1000000),
                           static_cast<long>(timeoutUs % 1000000) * 1000};
    // The kernel compares the word with seen before sleeping, so a change made since the caller's
    // read is not missed. The result is dropped: callers must read the flags again.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(m_pMemory), FUTEX_WAIT, seen, &timeout,
            nullptr, 0);
#else
    // Without a futex a change during the sleep is noticed only when the full timeout ends.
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
    if (!m_bInitialised)
        return;
    // Handing the pages back zeroes the block for every process that maps it, at once and
    // without touching 32 MiB; a mapping that cannot do that is zeroed byte by byte.
#ifdef MADV_REMOVE
    if (madvise(m_pMemory, m_nMemorySize, MADV_REMOVE) == 0)
        return;
#endif
    if (!BlockFaultGuard::Fill(m_pMemory, 0, m_nMemorySize))
        m_bFaulted = true;
}

bool CZarimSharedMemoryManager::SendData(eMessageType kind, const char* data, unsigned n)
{
    return data && SendRecord(kind, data, n, nullptr, 0);
}

bool CZarimSharedMemoryManager::SendRecord(eMessageType kind, const char* head,
                                           unsigned headLength, const char* body,
                                           unsigned bodyLength)
{
    // Summed in 64 bits, as two large 32-bit lengths could wrap round and pass the limit below.
    const uint64_t n = uint64_t(headLength) + bodyLength;
    if (!m_bInitialised || !head || headLength == 0 || (bodyLength != 0 && !body) ||
        n + m_nHeaderSize > m_nMemorySize - kSlotOffset)
        return false;
    const uint32_t header[2] = {kind, uint32_t(n)};
    // A failure here can leave the slot half written, so the record must not be announced after a
    // false return.
    if (!BlockFaultGuard::Copy(m_pSlot, header, sizeof header) ||
        !BlockFaultGuard::Copy(m_pSlot + m_nHeaderSize, head, headLength) ||
        (bodyLength != 0 &&
         !BlockFaultGuard::Copy(m_pSlot + m_nHeaderSize + headLength, body, bodyLength))) {
        m_bFaulted = true;
        return false;
    }
    return true;
}

bool CZarimSharedMemoryManager::PeekData(eMessageType& kind, const char** data, unsigned& n) const
{
    if (!m_bInitialised || !data)
        return false;
    // The header is copied out once, so the length that is checked is the length returned even if
    // the other process rewrites it. The kind is not checked against the enum.
    uint32_t header[2] = {};
    if (!ReadBlock(m_pSlot, header, sizeof header))
        return false;
    const uint32_t kind32 = header[0];
    const uint32_t length = header[1];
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
    // *data is set only after a complete copy; on failure it stays null, though kind may have
    // changed.
    if (!ReadBlock(slot, copy, length)) {
        delete[] copy;
        return false;
    }
    *data = copy;
    n = length;
    return true;
}
