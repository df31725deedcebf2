#pragma once

#include "core/CZarimSharedMemoryManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZarimMutex;
class ILoggingRedirector;

// Common base of both ends of a shared-memory channel: owns the block and the four locks,
// passes a message of any length through the block's single slot one page at a time, runs the
// flag handshake and watches whether the other process is alive (its running lock is held).
//
// Locks: the safety lock is held by a requester for a whole request and its reply; the control
// lock by whoever touches the flags or the slot; each end holds its running lock while it runs.
class CZarimSharedMemoryOperator
{
public:
    // One page record while it is being sent or collected.
    struct ZarimSMPage
    {
        CZarimSharedMemoryManager::eMessageType m_eType = CZarimSharedMemoryManager::eSMPageInit;
        std::unique_ptr<char[]> m_pData;
        uint32_t m_nSize = 0;
    };
    using PageList = std::vector<ZarimSMPage>;

    // Data bytes per page: the largest record less the page's 8-byte header.
    static constexpr uint32_t kPageCapacity = CZarimSharedMemoryManager::m_nMaxRecordSize - 8;
    // Polls of a flag wait between two checks that the other process is alive.
    static constexpr unsigned kLivenessTicks = 7500;

    virtual ~CZarimSharedMemoryOperator();

    CZarimSharedMemoryOperator(const CZarimSharedMemoryOperator&) = delete;
    CZarimSharedMemoryOperator& operator=(const CZarimSharedMemoryOperator&) = delete;

    // Opens the locks and the block and clears the block under the safety lock.
    bool Initialise();
    // Releases the running lock, closes the locks and removes the block.
    void Shutdown();
    // Takes this end's running lock (waiting up to 5 s); false when another process runs it.
    bool MarkRunning();
    bool MarkNotRunning();
    bool IsRunning() const;
    // This end runs and the other end's process holds its running lock.
    bool CheckRunning();
    // Ends every wait of this end at its next step; callable from another thread.
    void FlagExit();
    void DumpInfo();
    bool IsInitialised() const { return m_bInitialised; }

protected:
    CZarimSharedMemoryOperator(const char* className, const char* sharedMemoryName,
                               const char* safetyMutexName, const char* controlMutexName,
                               const char* runningMutexName, const char* otherRunningMutexName,
                               ILoggingRedirector* redirector, bool verbose);

    // Sends one message. lockAndPend starts a new request (takes safety and control, sets
    // Pending); otherwise this is a reply and the caller holds the control lock.
    bool SendData(const char* data, unsigned length, bool lockAndPend);
    // Collects one message into a new array (delete[] by the caller); returns holding the
    // control lock. Every record from the other process is checked before it is copied.
    bool GetData(char** data, unsigned& length);

    // Takes a lock; a wait never times out while the other process is alive.
    int LockMutex(CZarimMutex* mutex, unsigned timeoutMs);
    using FlagGetter = bool (CZarimSharedMemoryManager::*)() const;
    bool WaitForFunctionPointer(FlagGetter getter, bool expected);
    bool WaitForPendingFlag(bool expected);
    bool WaitForProcessedFlag(bool expected);
    bool WaitForPagingFlag(bool expected);
    bool WaitForPageReceivedFlag(bool expected);

    bool CompileIntoPages(const char* data, unsigned length, PageList& pages);
    bool DecompileFromPages(const PageList& pages, char** data, unsigned& length);
    static bool CompilePageInitMessage(uint32_t count, uint32_t total, ZarimSMPage& page);
    static bool CompilePage(uint32_t index, uint32_t length, const char* data, ZarimSMPage& page);
    // Header of a page-init record: at least 8 bytes, count at least 1, total at least 1 and no
    // more than count pages can carry.
    static bool DecompilePageInitMessage(const char* record, uint32_t size, uint32_t& count,
                                         uint32_t& total);
    // Header of a data page record: at least 8 bytes and 1 to (size - 8) data bytes.
    static bool DecompilePage(const char* record, uint32_t size, uint32_t& index,
                              uint32_t& length, const char** data);

    // Clears the flags and releases the control and the safety lock; always false.
    bool ResetAndReturnError();
    void OutputToLog(const char* function, const char* message, bool always) const;

    bool m_bInitialised = false;
    std::atomic<bool> m_bExit{false};
    std::unique_ptr<CZarimMutex> m_pSafetyMutex;
    std::unique_ptr<CZarimMutex> m_pControlMutex;
    std::unique_ptr<CZarimMutex> m_pRunningMutex;
    std::unique_ptr<CZarimMutex> m_pOtherRunningMutex;
    std::unique_ptr<CZarimSharedMemoryManager> m_pSharedMemoryManager;
    std::string m_pszSharedMemoryName;
    std::string m_pszSafetyMutexName;
    std::string m_pszControlMutexName;
    std::string m_pszRunningMutexName;
    std::string m_pszOtherRunningMutexName;
    ILoggingRedirector* m_pLoggingRedirector = nullptr;
    bool m_bVerbose = false;
    std::string m_pszClassName;

private:
    // Checks the record in the slot as the next page of a message being collected and copies it.
    bool ReadIncomingPage(const PageList& pages, uint64_t& received, ZarimSMPage& page);
    void DestroyObjects();
};
