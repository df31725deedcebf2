#pragma once

#include "core/CZarimSharedMemoryManager.h"

#include <atomic>
#include <cstdint>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class CZarimMutex;
class ILoggingRedirector;

// Common base of both ends of a shared-memory channel: owns the block and the four locks,
// passes a message of up to kMaxMessageSize bytes through the block's single slot one page at a time, runs the
// flag handshake and watches whether the other process is alive (its running lock is held).
//
// Locks: the safety lock is held by a requester for a whole request and its reply; the control
// lock by whoever touches the flags or the slot; each end holds its running lock while it runs.
class CZarimSharedMemoryOperator
{
public:
    // Data bytes per page: the largest record less the page's 8-byte header.
    static constexpr uint32_t kPageCapacity = CZarimSharedMemoryManager::m_nMaxRecordSize - 8;
    // Milliseconds of a flag wait between two checks that the other process is alive.
    static constexpr unsigned kLivenessTicks = 7500;
    // Largest message either end sends or accepts: 256 MiB. The largest the studio sends is a
    // raw live update of the largest proxy map, 3000 x 1500 pixels of 16 bytes plus its 8-byte
    // header (72,000,008 bytes); the bound leaves room for a 4096 x 2048 map.
    static constexpr uint32_t kMaxMessageSize = 256u << 20;

    virtual ~CZarimSharedMemoryOperator();

    CZarimSharedMemoryOperator(const CZarimSharedMemoryOperator&) = delete;
    CZarimSharedMemoryOperator& operator=(const CZarimSharedMemoryOperator&) = delete;

    // Opens the four locks; the block is opened once this end runs (MarkRunning).
    bool Initialise();
    // Releases the running lock and closes the locks and the block. The block is cleared and
    // removed only when neither end runs any more; an end that never ran leaves it alone.
    void Shutdown();
    // Takes this end's running lock, waiting up to timeoutMs (as CZarimMutex::Lock); false when
    // another process runs it. The first time it opens the block and clears it, unless a
    // request of the other end is under way in it (the safety lock is busy).
    bool MarkRunning(unsigned timeoutMs = 5000);
    bool MarkNotRunning();
    bool IsRunning() const;
    // This end runs and the other end's process holds its running lock.
    bool CheckRunning();
    // Ends every wait of this end at its next step, and its logging; callable from another
    // thread.
    void FlagExit();
    // The end's state in the log; callable from another thread than the one that works it.
    void DumpInfo();
    bool IsInitialised() const { return m_bInitialised; }
    // Checks, without opening or changing anything, that an object under the block's name is
    // one this end may use; false with a log line and GetBlockError set when it is not. A name
    // that another user holds is given up for a new channel key first.
    bool ProbeBlock();
    // Why the block could not be opened the last time this end tried; empty when it could.
    std::string GetBlockError() const;

protected:
    CZarimSharedMemoryOperator(const char* className, const char* sharedMemoryName,
                               const char* safetyMutexName, const char* controlMutexName,
                               const char* runningMutexName, const char* otherRunningMutexName,
                               ILoggingRedirector* redirector, bool verbose);

    // Sends one message, writing its pages straight from data into the slot. lockAndPend starts
    // a new request (takes safety and control, sets Pending) and returns holding the control
    // lock once the other end has taken the request (Pending cleared); otherwise this is a reply,
    // the caller holds the control lock and it is released.
    bool SendData(const char* data, unsigned length, bool lockAndPend);
    // Collects one message into a new array (delete[] by the caller); returns holding the
    // control lock. Every record from the other process is checked before it is used; the
    // array is allocated once, for the size the checked page init announces, and each page is
    // copied from the slot straight into it.
    bool GetData(char** data, unsigned& length);

    // Takes a lock; a wait never times out while the other process is alive.
    int LockMutex(CZarimMutex* mutex, unsigned timeoutMs);
    // Releases the control lock and wakes the other end's flag waits.
    void UnlockControl();
    // Waits until the flag has the expected value, confirmed under the control lock, which it
    // then holds. Reads the flag without the lock and sleeps on the flag word between looks.
    // A wait given goesOn also ends, with false, at the first look where that check finds the
    // message it belongs to given up by the other end.
    using FlagGetter = bool (CZarimSharedMemoryManager::*)() const;
    using ExchangeCheck = bool (CZarimSharedMemoryOperator::*)();
    bool WaitForFunctionPointer(FlagGetter getter, bool expected, ExchangeCheck goesOn = nullptr);
    bool WaitForPendingFlag(bool expected);
    bool WaitForProcessedFlag(bool expected);
    bool WaitForPagingFlag(bool expected);
    bool WaitForPageReceivedFlag(bool expected, ExchangeCheck goesOn = nullptr);
    // False, with a log line the first time, when the block no longer holds its whole size.
    bool CheckBlock(const char* function);
    // CheckBlock as the flag waits of the working thread make it: the size is looked at no more
    // than once a millisecond, and in between a block is broken only when an access found a
    // page of it gone.
    bool CheckBlockInWait(const char* function);
    // Called where no exchange is under way in the block, holding the control lock: a block
    // that is broken, or no longer the one under its name (also after a new channel key), is
    // given up for the block under the name (a new one when that is broken too). False while
    // no whole block can be opened.
    bool RenewBlock(const char* function);

    // Header of a page-init record: at least 8 bytes, count at least 1, total at least 1 and no
    // more than count pages can carry.
    static bool DecompilePageInitMessage(const char* record, uint32_t size, uint32_t& count,
                                         uint32_t& total);
    // Header of a data page record: at least 8 bytes and 1 to (size - 8) data bytes.
    static bool DecompilePage(const char* record, uint32_t size, uint32_t& index,
                              uint32_t& length, const char** data);

    // Clears the flags (when this end holds the control or the safety lock) and releases both
    // locks; always false.
    bool ResetAndReturnError();
    void OutputToLog(const char* function, const char* message, bool always) const;

    bool m_bInitialised = false;
    std::atomic<bool> m_bExit{false};
    std::unique_ptr<CZarimMutex> m_pSafetyMutex;
    std::unique_ptr<CZarimMutex> m_pControlMutex;
    std::unique_ptr<CZarimMutex> m_pRunningMutex;
    std::unique_ptr<CZarimMutex> m_pOtherRunningMutex;
    // Replaced only by the thread that works this end, under m_blockMutex, so that DumpInfo
    // may look at it from another thread.
    std::unique_ptr<CZarimSharedMemoryManager> m_pSharedMemoryManager;
    std::mutex m_blockMutex;
    std::string m_pszSharedMemoryName;
    std::string m_pszSafetyMutexName;
    std::string m_pszControlMutexName;
    std::string m_pszRunningMutexName;
    std::string m_pszOtherRunningMutexName;
    ILoggingRedirector* m_pLoggingRedirector = nullptr;
    bool m_bVerbose = false;
    std::string m_pszClassName;
    // The process that sent the message collected last, as its page init names it (a request
    // names its sender; a reply, or a request of an older sender, names none: 0).
    uint32_t m_nMessageSender = 0;

private:
    // A message being collected.
    struct Incoming
    {
        uint32_t count = 0;
        uint32_t total = 0;
        uint32_t records = 0;
        uint32_t received = 0;
        bool misnumbered = false;
        // The sender's process id as its page init names it; 0 when it names none.
        uint32_t sender = 0;
        std::unique_ptr<char[]> data;
    };

    // Opens the block under its name and clears it unless a request is under way in it. A name
    // that another user holds is given up for a new channel key, which both ends follow.
    std::unique_ptr<CZarimSharedMemoryManager> OpenBlock(const char* function);
    // Stores why the block could not be opened (empty: it could); whether that changed.
    bool SetBlockError(const std::string& error);
    // Logs why and replaces the channel key; whether a new one was stored.
    bool TakeNewChannelKey(const char* function, const std::string& error);
    bool AttachBlock();
    void ReleaseBlock();
    // Writes one record into the slot and waits until the other end has taken it; fails when
    // the other end gave up on the message instead (goesOn finds it so).
    bool PutRecord(CZarimSharedMemoryManager::eMessageType kind, const char* head,
                   const char* body, uint32_t bodyLength, ExchangeCheck goesOn);
    // Exchange checks of a message under way. A request's Pending and a reply's Processed stay
    // set until the message is over; only a receiver that gives up clears them while its pages
    // move, or a new requester after the one that was answered has gone.
    bool RequestGoesOn();
    bool ReplyGoesOn();
    // The sender of the message being collected holds the safety lock until it has its reply,
    // unless this end is that requester. A free lock means that it has gone: this end then
    // keeps the lock, so that no new sender starts before the block is cleared. A held lock
    // with a block that its name no longer leads to means a new sender, which began its
    // message in the renewed block after the sender of this one died: this end then takes the
    // control lock, so that the message is cleared here, and follows the renewal at its next
    // poll. That is looked at every kRenewalCheckMs.
    bool SenderGoesOn();
    // Hands a new block to this end (null: none) and lets go of the one it had, retired or
    // detached as the caller says.
    void ReplaceBlock(std::unique_ptr<CZarimSharedMemoryManager> block, bool retireOld);
    // Checks the record in the slot as the next one of message and copies its data in place.
    bool TakeRecord(Incoming& message);
    // Checks that message arrived whole and hands its array over.
    bool FinishMessage(Incoming& message, char** data, unsigned& length);
    void DestroyObjects();

    static constexpr int kRenewalCheckMs = 100;

    std::atomic<bool> m_bBlockBrokenLogged{false};
    std::chrono::steady_clock::time_point m_nextRenewalCheck{};
    // When a flag wait looks at the block's size next; reset with the block.
    std::chrono::steady_clock::time_point m_nextSizeLook{};
    // Whether the last look of a flag wait before sleeping found the change, and the waits
    // since the last look.
    bool m_bFlagSpinFinds = true;
    unsigned m_nWaitsSinceSpin = 0;
    // A running lock that stays busy over several tries is logged once.
    bool m_bRunningRefusalLogged = false;
    // Set by the thread that works this end and by ProbeBlock, which a host thread may call
    // while that thread polls: guarded by m_blockErrorMutex.
    std::string m_strBlockError;
    mutable std::mutex m_blockErrorMutex;
};
