#include "core/CZarimSharedMemoryOperator.h"

#include "core/CHugePageAllocator.h"
#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryManagerPosix.h"
#include "core/CZarimUserIpc.h"
#include "core/ILoggingRedirector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kLockTimeoutMs = 5000;
// How long a closing end waits for the running locks: long enough for the other end's own
// closing check, which holds them only for a moment, to end.
constexpr unsigned kReleaseWaitMs = 100;
constexpr uint32_t kPageHeaderSize = 8;
// The sender's process id after a request's page init head.
constexpr uint32_t kSenderSize = 4;
// Longest sleep of a flag wait: an end that does not wake this one is looked at this often.
constexpr unsigned kFlagSleepUs = 1000;
// How often the waits of an exchange look at the block's size.
constexpr std::chrono::microseconds kSizeLookInterval(kFlagSleepUs);

// The other end mostly answers a change of the flags within microseconds: a wait looks at them
// that long before it sleeps, sparing both ends a sleep and a wake-up. On a busy machine the
// look mostly misses (the other end waits for a processor, which the look may be keeping from
// it): after a miss, a wait looks again only every kSpinRetryWaits waits until a look finds
// the change.
constexpr unsigned kFlagSpinUs = 50;
constexpr unsigned kSpinRetryWaits = 16;

// Whether the flag word changes from seen within spinUs.
bool SpinForFlagChange(const CZarimSharedMemoryManager& block, uint32_t seen, unsigned spinUs)
{
    const auto end = Clock::now() + std::chrono::microseconds(spinUs);
    do {
        for (int look = 0; look < 32; ++look) {
            if (block.FlagWord() != seen)
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (Clock::now() < end);
    return false;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

uint32_t ReadU32(const char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The 8-byte head of a page init (count, total) or of a page (index, data length).
struct RecordHead
{
    char bytes[kPageHeaderSize];

    RecordHead(uint32_t first, uint32_t second)
    {
        std::memcpy(bytes, &first, 4);
        std::memcpy(bytes + 4, &second, 4);
    }
};

} // namespace

CZarimSharedMemoryOperator::CZarimSharedMemoryOperator(
    const char* className, const char* sharedMemoryName, const char* safetyMutexName,
    const char* controlMutexName, const char* runningMutexName,
    const char* otherRunningMutexName, ILoggingRedirector* redirector, bool verbose)
    : m_pszSharedMemoryName(Text(sharedMemoryName)),
      m_pszSafetyMutexName(Text(safetyMutexName)),
      m_pszControlMutexName(Text(controlMutexName)),
      m_pszRunningMutexName(Text(runningMutexName)),
      m_pszOtherRunningMutexName(Text(otherRunningMutexName)),
      m_pLoggingRedirector(redirector),
      m_bVerbose(verbose),
      m_pszClassName(Text(className))
{
}

CZarimSharedMemoryOperator::~CZarimSharedMemoryOperator()
{
    Shutdown();
}

void CZarimSharedMemoryOperator::OutputToLog(const char* function, const char* message,
                                             bool always) const
{
    // An end told to exit says nothing more: what it does then ends on purpose, not by fault.
    if (!m_pLoggingRedirector || m_bExit || (!always && !m_bVerbose))
        return;
    const std::string line = m_pszClassName + "::" + function + " - " + message;
    m_pLoggingRedirector->OutputToLog(line.c_str());
}

void CZarimSharedMemoryOperator::DestroyObjects()
{
    m_pSafetyMutex.reset();
    m_pControlMutex.reset();
    m_pRunningMutex.reset();
    m_pOtherRunningMutex.reset();
    ReplaceBlock(nullptr, false);
}

bool CZarimSharedMemoryOperator::Initialise()
{
    if (m_bInitialised)
        return true;
    m_bExit = false;

    m_pSafetyMutex = std::make_unique<CZarimMutexPosix>("/" + m_pszSafetyMutexName);
    m_pControlMutex = std::make_unique<CZarimMutexPosix>("/" + m_pszControlMutexName);
    m_pRunningMutex = std::make_unique<CZarimMutexPosix>("/" + m_pszRunningMutexName);
    m_pOtherRunningMutex = std::make_unique<CZarimMutexPosix>("/" + m_pszOtherRunningMutexName);
    const struct
    {
        const CZarimMutex* mutex;
        const char* failure;
    } locks[] = {
        {m_pSafetyMutex.get(), "Failed to initialise CZarimMutex Safety"},
        {m_pControlMutex.get(), "Failed to initialise CZarimMutex Control"},
        {m_pRunningMutex.get(), "Failed to initialise CZarimMutex Running"},
        {m_pOtherRunningMutex.get(), "Failed to initialise CZarimMutex Other Running"},
    };
    for (const auto& lock : locks) {
        if (!lock.mutex->IsInitialised()) {
            OutputToLog("Initialise", lock.failure, true);
            OutputToLog("Initialise", lock.mutex->GetLastError().c_str(), true);
            DestroyObjects();
            return false;
        }
    }
    m_bInitialised = true;
    return true;
}

std::unique_ptr<CZarimSharedMemoryManager>
CZarimSharedMemoryOperator::OpenBlock(const char* function)
{
    auto block = std::make_unique<CZarimSharedMemoryManagerPosix>("/" + m_pszSharedMemoryName);
    if (!block->IsInitialised() && block->IsHeldByAnotherUser() &&
        TakeNewChannelKey(function, block->GetLastError()))
        block = std::make_unique<CZarimSharedMemoryManagerPosix>("/" + m_pszSharedMemoryName);
    if (!block->IsInitialised()) {
        // A poll that retries logs the same failure once.
        if (SetBlockError(block->GetLastError())) {
            OutputToLog(function, "Failed to initialise CZarimSM", true);
            OutputToLog(function, block->GetLastError().c_str(), true);
        }
        return nullptr;
    }
    SetBlockError(std::string());
    // What an end that stopped left in the block is cleared. A busy safety lock means that the
    // running other end has a request under way in this block: that is no leftover.
    if (m_pSafetyMutex->Lock(0) != eZMLocked)
        return block;
    block->ZeroSharedMemory();
    block->WakeFlagWaiters();
    if (m_pSafetyMutex->Unlock() != eZMLocked) {
        OutputToLog(function, "Failed to unlock safety mutex after shared memory initial clean",
                    true);
        block->Detach();
        return nullptr;
    }
    return block;
}

bool CZarimSharedMemoryOperator::TakeNewChannelKey(const char* function,
                                                   const std::string& error)
{
    OutputToLog(function, error.c_str(), true);
    const bool renewed = CZarimUserIpc::RenewChannelKey();
    OutputToLog(function,
                renewed ? "The name is held by another user: took a new channel key"
                        : "The name is held by another user and no new channel key could be "
                          "stored",
                true);
    return renewed;
}

bool CZarimSharedMemoryOperator::ProbeBlock()
{
    const std::string name = "/" + m_pszSharedMemoryName;
    std::string error;
    bool otherUser = false;
    bool usable = CZarimSharedMemoryManagerPosix::CheckExistingObject(name, error, &otherUser);
    if (!usable && otherUser && TakeNewChannelKey("ProbeBlock", error))
        usable = CZarimSharedMemoryManagerPosix::CheckExistingObject(name, error);
    if (usable) {
        SetBlockError(std::string());
        return true;
    }
    OutputToLog("ProbeBlock", "Failed to initialise CZarimSM", true);
    OutputToLog("ProbeBlock", error.c_str(), true);
    SetBlockError(error);
    return false;
}

std::string CZarimSharedMemoryOperator::GetBlockError() const
{
    const std::lock_guard<std::mutex> lock(m_blockErrorMutex);
    return m_strBlockError;
}

bool CZarimSharedMemoryOperator::SetBlockError(const std::string& error)
{
    const std::lock_guard<std::mutex> lock(m_blockErrorMutex);
    if (error == m_strBlockError)
        return false;
    m_strBlockError = error;
    return true;
}

bool CZarimSharedMemoryOperator::AttachBlock()
{
    std::unique_ptr<CZarimSharedMemoryManager> block = OpenBlock("MarkRunning");
    if (!block)
        return false;
    ReplaceBlock(std::move(block), false);
    return true;
}

void CZarimSharedMemoryOperator::ReplaceBlock(std::unique_ptr<CZarimSharedMemoryManager> block,
                                              bool retireOld)
{
    const std::lock_guard<std::mutex> lock(m_blockMutex);
    if (m_pSharedMemoryManager) {
        if (retireOld)
            m_pSharedMemoryManager->Retire();
        else
            m_pSharedMemoryManager->Detach();
    }
    m_pSharedMemoryManager = std::move(block);
    m_bBlockBrokenLogged = false;
    m_nextSizeLook = {};
}

bool CZarimSharedMemoryOperator::RenewBlock(const char* function)
{
    if (!m_pSharedMemoryManager)
        return false;
    const bool intact = m_pSharedMemoryManager->IsIntact();
    if (intact && m_pSharedMemoryManager->IsCurrent())
        return true;
    if (!intact)
        CheckBlock(function);
    // A broken block under the name is replaced by a whole one; the other end moves to it at
    // its next look. Until one opens, this end keeps the broken block and fails its exchanges.
    std::unique_ptr<CZarimSharedMemoryManager> fresh = OpenBlock(function);
    if (!fresh)
        return false;
    ReplaceBlock(std::move(fresh), true);
    OutputToLog(function, "Shared memory reopened: the channel works again", true);
    return true;
}

void CZarimSharedMemoryOperator::ReleaseBlock()
{
    // This end lets go of its own running lock first; then the end that can hold both running
    // locks removes the block, so the last one out does, even when both close together. The
    // locks are taken in name order: two ends closing together cannot each hold one of them.
    // Holding both keeps either side from opening the block as it goes away. Fresh lock
    // objects are used because FlagExit has ended this end's own. Each lock is waited for a
    // moment: a lock the other end holds for its own check is no sign that it still runs, and
    // taking that for one would leave the block to nobody.
    if (m_pRunningMutex->IsLocked() && !MarkNotRunning())
        OutputToLog("Shutdown", "Failed to MarkNotRunning", true);
    CZarimMutexPosix ownRunning("/" + m_pszRunningMutexName);
    CZarimMutexPosix otherRunning("/" + m_pszOtherRunningMutexName);
    const bool ownFirst = m_pszRunningMutexName < m_pszOtherRunningMutexName;
    CZarimMutexPosix& first = ownFirst ? ownRunning : otherRunning;
    CZarimMutexPosix& second = ownFirst ? otherRunning : ownRunning;
    if (first.Lock(kReleaseWaitMs) == eZMLocked && second.Lock(kReleaseWaitMs) == eZMLocked) {
        const std::lock_guard<std::mutex> lock(m_blockMutex);
        m_pSharedMemoryManager->Shutdown();
    }
    ReplaceBlock(nullptr, false);
}

void CZarimSharedMemoryOperator::Shutdown()
{
    if (!m_bInitialised)
        return;
    if (m_pSharedMemoryManager)
        ReleaseBlock();
    if (m_pRunningMutex->IsLocked() && !MarkNotRunning())
        OutputToLog("Shutdown", "Failed to MarkNotRunning", true);
    DestroyObjects();
    m_bInitialised = false;
}

bool CZarimSharedMemoryOperator::MarkRunning(unsigned timeoutMs)
{
    if (!m_bInitialised)
        return false;
    const int result = m_pRunningMutex->Lock(timeoutMs);
    if (result != eZMLocked && result != eZMAlreadyLocked) {
        if (!m_bRunningRefusalLogged)
            OutputToLog("MarkRunning", "Failed to lock running mutex", true);
        m_bRunningRefusalLogged = true;
        return false;
    }
    m_bRunningRefusalLogged = false;
    if (!m_pSharedMemoryManager && !AttachBlock()) {
        m_pRunningMutex->Unlock();
        return false;
    }
    return true;
}

bool CZarimSharedMemoryOperator::MarkNotRunning()
{
    if (!m_bInitialised)
        return false;
    if (m_pRunningMutex->Unlock() != eZMLocked) {
        OutputToLog("MarkNotRunning", "Failed to unlock running mutex", true);
        return false;
    }
    return true;
}

bool CZarimSharedMemoryOperator::IsRunning() const
{
    return m_bInitialised && m_pRunningMutex->IsLocked();
}

bool CZarimSharedMemoryOperator::CheckRunning()
{
    if (!IsRunning())
        return false;
    const int probe = m_pOtherRunningMutex->Lock(0);
    if (probe == eZMLocked)
        m_pOtherRunningMutex->Unlock();
    return probe == eZMTimedOut;
}

void CZarimSharedMemoryOperator::FlagExit()
{
    if (!m_bInitialised)
        return;
    m_bExit = true;
    m_pSafetyMutex->FlagExit();
    m_pControlMutex->FlagExit();
    m_pRunningMutex->FlagExit();
    m_pOtherRunningMutex->FlagExit();
}

void CZarimSharedMemoryOperator::DumpInfo()
{
    const char* function = "     ";
    char line[64];
    OutputToLog(function, "******CZarimSharedMemoryOperator******", true);
    std::snprintf(line, sizeof line, "Initialised: %d", m_bInitialised ? 1 : 0);
    OutputToLog(function, line, true);
    OutputToLog(function, ("Class: " + m_pszClassName).c_str(), true);
    if (!m_pControlMutex)
        return;

    // Another thread of this process may be the one that works this end (an error of the
    // notification thread dumps the request end): the look takes the control lock through a
    // lock object of its own, which excludes that thread too and leaves the end's own lock
    // object to it.
    std::unique_ptr<CZarimMutexPosix> look;
    if (!m_pControlMutex->IsLocked()) {
        look = std::make_unique<CZarimMutexPosix>("/" + m_pszControlMutexName);
        if (LockMutex(look.get(), 0) != eZMLocked) {
            OutputToLog(function, "Failed to acquire mutex lock to dump memory", true);
            return;
        }
    }
    const std::lock_guard<std::mutex> lock(m_blockMutex);
    if (m_pSharedMemoryManager && CheckBlock(function)) {
        const CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
        const struct
        {
            const char* format;
            bool value;
        } flags[] = {
            {"Pending: %d", block.IsPending()},
            {"Processed: %d", block.IsProcessed()},
            {"Paging: %d", block.IsPaging()},
            {"PageReceived: %d", block.IsPageReceived()},
        };
        for (const auto& flag : flags) {
            std::snprintf(line, sizeof line, flag.format, flag.value ? 1 : 0);
            OutputToLog(function, line, true);
        }
    }
}

int CZarimSharedMemoryOperator::LockMutex(CZarimMutex* mutex, unsigned timeoutMs)
{
    if (!m_bInitialised || !mutex)
        return eZMError;
    for (;;) {
        const int result = mutex->Lock(timeoutMs);
        if (result != eZMTimedOut)
            return result;
        if (!m_bInitialised || !m_pRunningMutex->IsLocked() || !m_pOtherRunningMutex)
            return eZMTimedOut;
        const int probe = m_pOtherRunningMutex->Lock(0);
        if (probe == eZMTimedOut)
            continue; // the other process is alive: keep waiting
        if (probe == eZMLocked)
            m_pOtherRunningMutex->Unlock();
        return eZMTimedOut;
    }
}

void CZarimSharedMemoryOperator::UnlockControl()
{
    m_pControlMutex->Unlock();
    if (m_pSharedMemoryManager)
        m_pSharedMemoryManager->WakeFlagWaiters();
}

bool CZarimSharedMemoryOperator::CheckBlock(const char* function)
{
    if (m_pSharedMemoryManager && m_pSharedMemoryManager->IsIntact())
        return true;
    if (!m_bBlockBrokenLogged.exchange(true)) {
        OutputToLog(function, "Shared memory is smaller than the channel's block: channel broken",
                    true);
    }
    return false;
}

bool CZarimSharedMemoryOperator::CheckBlockInWait(const char* function)
{
    const auto now = Clock::now();
    if (now < m_nextSizeLook && !m_pSharedMemoryManager->HasFaulted())
        return true;
    if (!CheckBlock(function))
        return false;
    m_nextSizeLook = now + kSizeLookInterval;
    return true;
}

bool CZarimSharedMemoryOperator::WaitForFunctionPointer(FlagGetter getter, bool expected,
                                                        ExchangeCheck goesOn)
{
    if (!m_bInitialised || !m_pSharedMemoryManager || !getter)
        return false;
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    auto livenessCheck = Clock::now() + std::chrono::milliseconds(kLivenessTicks);
    for (;;) {
        if (m_bExit)
            return false;
        if (Clock::now() >= livenessCheck) {
            if (!m_bInitialised || !m_pRunningMutex->IsLocked() || !m_pOtherRunningMutex)
                return false;
            const int probe = m_pOtherRunningMutex->Lock(0);
            if (probe != eZMTimedOut) {
                if (probe == eZMLocked)
                    m_pOtherRunningMutex->Unlock();
                return false; // the other process has gone
            }
            livenessCheck = Clock::now() + std::chrono::milliseconds(kLivenessTicks);
        }
        if (!CheckBlockInWait("WaitForFunctionPointer"))
            return false;
        const uint32_t seen = block.FlagWord();
        if ((block.*getter)() != expected) {
            if (goesOn && !(this->*goesOn)())
                return false;
            if (m_bFlagSpinFinds || ++m_nWaitsSinceSpin >= kSpinRetryWaits) {
                m_nWaitsSinceSpin = 0;
                m_bFlagSpinFinds = SpinForFlagChange(block, seen, kFlagSpinUs);
                if (m_bFlagSpinFinds)
                    continue;
            }
            block.WaitForFlagChange(seen, kFlagSleepUs);
            continue;
        }
        if (LockMutex(m_pControlMutex.get(), kLockTimeoutMs) != eZMLocked)
            return false;
        if (CheckBlockInWait("WaitForFunctionPointer") && (block.*getter)() == expected)
            return true;
        m_pControlMutex->Unlock();
    }
}

bool CZarimSharedMemoryOperator::WaitForPendingFlag(bool expected)
{
    return WaitForFunctionPointer(&CZarimSharedMemoryManager::IsPending, expected);
}

bool CZarimSharedMemoryOperator::WaitForProcessedFlag(bool expected)
{
    return WaitForFunctionPointer(&CZarimSharedMemoryManager::IsProcessed, expected);
}

bool CZarimSharedMemoryOperator::WaitForPagingFlag(bool expected)
{
    return WaitForFunctionPointer(&CZarimSharedMemoryManager::IsPaging, expected);
}

bool CZarimSharedMemoryOperator::WaitForPageReceivedFlag(bool expected, ExchangeCheck goesOn)
{
    return WaitForFunctionPointer(&CZarimSharedMemoryManager::IsPageReceived, expected, goesOn);
}

bool CZarimSharedMemoryOperator::RequestGoesOn()
{
    if (m_pSharedMemoryManager->IsPending())
        return true;
    OutputToLog("SendData", "The receiver gave up on the message", true);
    return false;
}

bool CZarimSharedMemoryOperator::ReplyGoesOn()
{
    if (m_pSharedMemoryManager->IsProcessed())
        return true;
    OutputToLog("SendData", "The requester gave up on the reply", true);
    return false;
}

bool CZarimSharedMemoryOperator::SenderGoesOn()
{
    if (m_pSafetyMutex->IsLocked())
        return true;
    if (m_pSafetyMutex->Lock(0) == eZMLocked) {
        OutputToLog("GetData", "The sender has gone in the middle of its message", true);
        return false;
    }
    const auto now = Clock::now();
    if (now < m_nextRenewalCheck)
        return true;
    m_nextRenewalCheck = now + std::chrono::milliseconds(kRenewalCheckMs);
    if (m_pSharedMemoryManager->IsCurrent())
        return true;
    OutputToLog("GetData", "A new sender has moved to a renewed block: the message here is over",
                true);
    LockMutex(m_pControlMutex.get(), kLockTimeoutMs);
    return false;
}

bool CZarimSharedMemoryOperator::ResetAndReturnError()
{
    if (m_bInitialised) {
        // Flags are cleared only under a lock that keeps the next requester out: an end
        // holding neither may find that one's request in the block already.
        if (m_pSharedMemoryManager && m_pSharedMemoryManager->IsIntact() &&
            (m_pControlMutex->IsLocked() || m_pSafetyMutex->IsLocked()))
            m_pSharedMemoryManager->ClearFlags();
        UnlockControl();
        m_pSafetyMutex->Unlock();
    }
    return false;
}

bool CZarimSharedMemoryOperator::DecompilePageInitMessage(const char* record, uint32_t size,
                                                          uint32_t& count, uint32_t& total)
{
    if (!record || size < kPageHeaderSize)
        return false;
    count = ReadU32(record);
    total = ReadU32(record + 4);
    return count >= 1 && total >= 1 && uint64_t(total) <= uint64_t(count) * kPageCapacity;
}

bool CZarimSharedMemoryOperator::DecompilePage(const char* record, uint32_t size,
                                               uint32_t& index, uint32_t& length,
                                               const char** data)
{
    if (!record || size < kPageHeaderSize)
        return false;
    index = ReadU32(record);
    length = ReadU32(record + 4);
    if (length == 0 || length > size - kPageHeaderSize)
        return false;
    *data = record + kPageHeaderSize;
    return true;
}

bool CZarimSharedMemoryOperator::PutRecord(CZarimSharedMemoryManager::eMessageType kind,
                                           const char* head, const char* body,
                                           uint32_t bodyLength, ExchangeCheck goesOn)
{
    const char* function = "SendData";
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    if (!block.SendRecord(kind, head, kPageHeaderSize, body, bodyLength)) {
        OutputToLog(function, "Sending the page failed", true);
        OutputToLog(function, "Failed to send pages over", true);
        return false;
    }
    block.SetPageReceived(false);
    block.SetPaging(true);
    UnlockControl();
    if (!WaitForPageReceivedFlag(true, goesOn)) {
        OutputToLog(function, "Failed to wait for PageReceived", true);
        OutputToLog(function, "Failed to send pages over", true);
        return false;
    }
    block.SetPageReceived(false);
    return true;
}

bool CZarimSharedMemoryOperator::SendData(const char* data, unsigned length, bool lockAndPend)
{
    const char* function = "SendData";
    if (!m_bInitialised || !data || length == 0)
        return false;
    if (length > kMaxMessageSize) {
        OutputToLog(function, "Message too large for the channel", true);
        return false;
    }

    if (lockAndPend) {
        if (LockMutex(m_pSafetyMutex.get(), kLockTimeoutMs) != eZMLocked) {
            OutputToLog(function, "Failed to lock SafetyMutex", true);
            return false;
        }
        if (LockMutex(m_pControlMutex.get(), kLockTimeoutMs) != eZMLocked) {
            OutputToLog(function, "Failed to lock ControlMutex", true);
            m_pSafetyMutex->Unlock();
            return false;
        }
    } else if (!m_pControlMutex->IsLocked()) {
        OutputToLog(function, "Control Mutex is not locked", true);
        return false;
    }
    if (!m_pRunningMutex->IsLocked()) {
        OutputToLog(function, "Failed to compile data into pages", true);
        return ResetAndReturnError();
    }
    // A new request may start on a renewed block; a reply goes where its request came from.
    if (!(lockAndPend ? RenewBlock(function) : CheckBlock(function)))
        return ResetAndReturnError();
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    if (lockAndPend)
        block.ClearFlags();

    const uint32_t count =
        length < kPageCapacity ? 1 : uint32_t((uint64_t(length) + kPageCapacity - 1) / kPageCapacity);
    char line[96];
    std::snprintf(line, sizeof line, "Compiled %u data into %u pages", length, count + 1);
    OutputToLog(function, line, false);

    if (lockAndPend)
        block.SetPending(true);
    const ExchangeCheck goesOn = lockAndPend ? &CZarimSharedMemoryOperator::RequestGoesOn
                                             : &CZarimSharedMemoryOperator::ReplyGoesOn;
    // A request's page init names its sender after the head, so that the answer goes only to
    // the process that asked; an answerer that reads the head alone takes it as before.
    const uint32_t sender = static_cast<uint32_t>(getpid());
    if (!PutRecord(CZarimSharedMemoryManager::eSMPageInit, RecordHead(count, length).bytes,
                   lockAndPend ? reinterpret_cast<const char*>(&sender) : nullptr,
                   lockAndPend ? kSenderSize : 0, goesOn))
        return ResetAndReturnError();
    uint32_t offset = 0;
    for (uint32_t index = 0; index < count; ++index) {
        const uint32_t size = std::min<uint32_t>(kPageCapacity, length - offset);
        if (!PutRecord(CZarimSharedMemoryManager::eSMPage, RecordHead(index, size).bytes,
                       data + offset, size, goesOn))
            return ResetAndReturnError();
        offset += size;
    }
    block.SetPaging(false);

    if (lockAndPend) {
        UnlockControl();
        if (!WaitForPendingFlag(false)) {
            OutputToLog(function, "Failed to wait for Pending", true);
            return ResetAndReturnError();
        }
        return true;
    }
    UnlockControl();
    return true;
}

bool CZarimSharedMemoryOperator::TakeRecord(Incoming& message)
{
    const char* function = "GetData";
    CZarimSharedMemoryManager::eMessageType kind;
    const char* record = nullptr;
    unsigned size = 0;
    if (!m_pSharedMemoryManager->PeekData(kind, &record, size)) {
        OutputToLog(function, "Failed to get page", true);
        return false;
    }

    // The page header is read out of the block once; a block shrunk meanwhile breaks the
    // channel instead of the process.
    char header[kPageHeaderSize] = {};
    if (size >= kPageHeaderSize &&
        !m_pSharedMemoryManager->ReadBlock(record, header, sizeof header)) {
        CheckBlock(function);
        return false;
    }
    if (message.records != 0 && kind == CZarimSharedMemoryManager::eSMPageInit) {
        // Only a sender holding the safety lock starts a message: the one that sent the
        // pages so far has gone, and this is the first record of the next sender's message.
        OutputToLog(function, "A new message replaces one whose sender has gone", true);
        message = Incoming();
    }
    const char* failure = nullptr;
    if (message.records == 0) {
        if (!DecompilePageInitMessage(header, size, message.count, message.total))
            failure = "Failed to decompile PageInit";
        else if (size >= kPageHeaderSize + kSenderSize &&
                 !m_pSharedMemoryManager->ReadBlock(record + kPageHeaderSize, &message.sender,
                                                    kSenderSize)) {
            CheckBlock(function);
            return false;
        } else if (message.total > kMaxMessageSize)
            failure = "Message too large for the channel";
        else {
            // A large message array is faulted in as huge pages.
            message.data.reset(new (std::nothrow) char[message.total]);
            if (message.data)
                AdviseHugePages(message.data.get(), message.total);
            else
                failure = "Failed to allocate the message";
        }
    } else {
        uint32_t index = 0;
        uint32_t length = 0;
        const char* bytes = nullptr;
        if (message.records > message.count)
            failure = "Page count mismatch";
        else if (!DecompilePage(header, size, index, length, &bytes))
            failure = "Failed to decompile Page";
        else if (uint64_t(message.received) + length > message.total)
            failure = "Data size mismatch";
        else if (!m_pSharedMemoryManager->ReadBlock(record + kPageHeaderSize,
                                                    message.data.get() + message.received,
                                                    length)) {
            CheckBlock(function);
            return false;
        } else {
            // A wrong page number is reported once the whole message is in, as the size.
            message.misnumbered = message.misnumbered || index != message.records - 1;
            message.received += length;
        }
    }
    if (failure) {
        OutputToLog(function, failure, true);
        OutputToLog(function, "Failed to get page", true);
        return false;
    }
    ++message.records;
    return true;
}

bool CZarimSharedMemoryOperator::FinishMessage(Incoming& message, char** data, unsigned& length)
{
    const char* function = "DecompileFromPages";
    length = 0;
    if (message.records == 0)
        return false;
    const char* failure = nullptr;
    if (message.records != uint64_t(message.count) + 1)
        failure = "Page count mismatch";
    else if (message.misnumbered) {
        OutputToLog(function, "Page number mismatch", true);
        failure = "Failed to decompile pages";
    } else if (message.received != message.total)
        failure = "Data size mismatch";
    if (failure) {
        OutputToLog(function, failure, true);
        return false;
    }
    *data = message.data.release();
    length = message.total;
    m_nMessageSender = message.sender;
    return true;
}

bool CZarimSharedMemoryOperator::GetData(char** data, unsigned& length)
{
    const char* function = "GetData";
    if (!m_bInitialised || !m_pRunningMutex->IsLocked() || !data || *data)
        return false;
    if (!m_pControlMutex->IsLocked() &&
        LockMutex(m_pControlMutex.get(), kLockTimeoutMs) != eZMLocked) {
        OutputToLog(function, "Failed to lock ControlMutex", true);
        return false;
    }
    if (!CheckBlock(function))
        return ResetAndReturnError();

    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    Incoming message;
    while (block.IsPaging()) {
        if (!TakeRecord(message)) {
            OutputToLog(function, "Failed to get all page data", true);
            return ResetAndReturnError();
        }
        block.SetPageReceived(true);
        UnlockControl();
        if (!WaitForPageReceivedFlag(false, &CZarimSharedMemoryOperator::SenderGoesOn)) {
            OutputToLog(function, "Failed to wait for PageReceived", true);
            OutputToLog(function, "Failed to get all page data", true);
            return ResetAndReturnError();
        }
    }
    if (!FinishMessage(message, data, length)) {
        OutputToLog(function, "Failed to decompile page data", true);
        return ResetAndReturnError();
    }
    return true;
}
