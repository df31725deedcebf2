#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// A named block of shared memory: four flag bytes and one record slot.
//
//   offset 0..3  Pending, Processed, Paging, PageReceived flags (0 or 1)
//   offset 4     record kind (eMessageType, u32)
//   offset 8     record length n (u32), at most m_nMaxRecordSize
//   offset 12    the record's n bytes
//
// Integers are in the machine's byte order. The channel changes flags and slot only under its
// control lock; a waiting end may read the four flags as one word without it, and sleeps on that
// word until an end that changed a flag wakes it (WakeFlagWaiters) or its timeout ends.
class CZarimSharedMemoryManager
{
public:
    enum eMessageType : uint32_t
    {
        eSMPageInit = 0,
        eSMPage = 1,
    };

    static constexpr uint32_t m_nHeaderSize = 8;
    static constexpr uint32_t m_nMaxRecordSize = 33554424;
    static constexpr uint32_t m_nMemorySize = 33554436;

    explicit CZarimSharedMemoryManager(const std::string& name) : m_strName(name) {}
    virtual ~CZarimSharedMemoryManager() = default;

    CZarimSharedMemoryManager(const CZarimSharedMemoryManager&) = delete;
    CZarimSharedMemoryManager& operator=(const CZarimSharedMemoryManager&) = delete;

    virtual bool Initialise() = 0;
    virtual void Shutdown() = 0;
    // Unmaps the block without clearing or removing it (another process still uses it).
    virtual void Detach() = 0;
    // Mapped, and the object still holds the whole block: a peer may have shrunk it, and
    // touching pages beyond its end would kill this process.
    virtual bool IsIntact() const = 0;
    // The block's name still leads to the mapped object: a peer that found the block broken
    // may have put a new one in its place, or taken a new name for the channel.
    virtual bool IsCurrent() const = 0;
    // Lets go of a block given up for the one under its name (see IsCurrent).
    virtual void Retire() = 0;

    bool IsInitialised() const { return m_bInitialised; }
    const std::string& GetName() const { return m_strName; }
    // Why Initialise last failed.
    const std::string& GetLastError() const { return m_strLastError; }

    bool IsPending() const { return Flag(m_pPending); }
    bool IsProcessed() const { return Flag(m_pProcessed); }
    bool IsPaging() const { return Flag(m_pPaging); }
    bool IsPageReceived() const { return Flag(m_pPageReceived); }
    void SetPending(bool on) { SetFlag(m_pPending, on); }
    void SetProcessed(bool on) { SetFlag(m_pProcessed, on); }
    void SetPaging(bool on) { SetFlag(m_pPaging, on); }
    void SetPageReceived(bool on) { SetFlag(m_pPageReceived, on); }
    void ClearFlags();

    // The four flag bytes read at once.
    uint32_t FlagWord() const;
    // Sleeps until the flag word differs from seen, a wake arrives or timeoutUs pass.
    void WaitForFlagChange(uint32_t seen, unsigned timeoutUs) const;
    // Wakes every process sleeping in WaitForFlagChange.
    void WakeFlagWaiters() const;

    void ZeroSharedMemory();

    // Writes one record into the slot. False when not initialised, data is null, n is 0 or the
    // record does not fit (n + 8 above 33,554,432).
    bool SendData(eMessageType kind, const char* data, unsigned n);
    // Writes one record of head followed by body straight into the slot; the same limits, on
    // the sum of both lengths (body may be null when bodyLength is 0).
    bool SendRecord(eMessageType kind, const char* head, unsigned headLength, const char* body,
                    unsigned bodyLength);
    // Copies the slot's record into a new array (delete[] by the caller), whose pointer must be
    // null on entry. False when not initialised, the stored length is 0 or above the maximum.
    bool GetData(eMessageType& kind, char** data, unsigned& n) const;
    // The slot's record in place, valid while the control lock is held; the same checks as
    // GetData. Lets a reader inspect a record from the other process before copying it, which
    // goes through ReadBlock.
    bool PeekData(eMessageType& kind, const char** data, unsigned& n) const;
    // Copies n bytes from inside the block; false when a page of them is gone.
    bool ReadBlock(const void* from, void* to, size_t n) const;
    // A page of the block was found gone on some access since it was mapped: the channel is
    // broken.
    bool HasFaulted() const { return m_bFaulted; }

protected:
    // Flag accesses that find the page gone read false, write nothing and mark the block.
    bool Flag(const uint8_t* flag) const;
    void SetFlag(uint8_t* flag, bool on);
    void SetPointers(uint8_t* memory);
    void ClearPointers();

    bool m_bInitialised = false;
    std::string m_strName;
    int m_nHandle = -1;
    uint8_t* m_pMemory = nullptr;
    uint8_t* m_pSlot = nullptr;
    uint8_t* m_pPending = nullptr;
    uint8_t* m_pProcessed = nullptr;
    uint8_t* m_pPaging = nullptr;
    uint8_t* m_pPageReceived = nullptr;
    std::string m_strLastError;
    mutable std::atomic<bool> m_bFaulted{false};
};
