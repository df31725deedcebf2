#include "core/CZarimSharedMemoryOperator.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryManagerPosix.h"
#include "core/ILoggingRedirector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr unsigned kLockTimeoutMs = 5000;
constexpr uint32_t kPageHeaderSize = 8;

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

void WriteU32(char* bytes, uint32_t value)
{
    std::memcpy(bytes, &value, 4);
}

bool NewPage(CZarimSharedMemoryManager::eMessageType type, uint32_t size,
             CZarimSharedMemoryOperator::ZarimSMPage& page)
{
    page.m_pData.reset(new (std::nothrow) char[size]);
    if (!page.m_pData)
        return false;
    page.m_eType = type;
    page.m_nSize = size;
    return true;
}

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
    if (!m_pLoggingRedirector || (!always && !m_bVerbose))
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
    m_pSharedMemoryManager.reset();
}

bool CZarimSharedMemoryOperator::Initialise()
{
    if (m_bInitialised)
        return true;
    m_bExit = false;

    // The locks come first so that an end that cannot open them never touches the block.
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

    m_pSharedMemoryManager =
        std::make_unique<CZarimSharedMemoryManagerPosix>("/" + m_pszSharedMemoryName);
    if (!m_pSharedMemoryManager->IsInitialised()) {
        OutputToLog("Initialise", "Failed to initialise CZarimSM", true);
        OutputToLog("Initialise", m_pSharedMemoryManager->GetLastError().c_str(), true);
        DestroyObjects();
        return false;
    }

    if (m_pSafetyMutex->Lock(kLockTimeoutMs) != eZMLocked) {
        OutputToLog("Initialise", "Failed to lock safety mutex for shared memory initial clean",
                    true);
        DestroyObjects();
        return false;
    }
    m_pSharedMemoryManager->ZeroSharedMemory();
    if (m_pSafetyMutex->Unlock() != eZMLocked) {
        OutputToLog("Initialise", "Failed to unlock safety mutex after shared memory initial clean",
                    true);
        DestroyObjects();
        return false;
    }
    m_bInitialised = true;
    return true;
}

void CZarimSharedMemoryOperator::Shutdown()
{
    if (!m_bInitialised)
        return;
    if (m_pRunningMutex->IsLocked() && !MarkNotRunning())
        OutputToLog("Shutdown", "Failed to MarkNotRunning", true);
    DestroyObjects();
    m_bInitialised = false;
}

bool CZarimSharedMemoryOperator::MarkRunning()
{
    if (!m_bInitialised)
        return false;
    const int result = m_pRunningMutex->Lock(kLockTimeoutMs);
    if (result == eZMLocked || result == eZMAlreadyLocked)
        return true;
    OutputToLog("MarkRunning", "Failed to lock running mutex", true);
    return false;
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
    if (!m_pControlMutex || !m_pSharedMemoryManager)
        return;

    const bool tookLock = !m_pControlMutex->IsLocked();
    if (tookLock && LockMutex(m_pControlMutex.get(), 0) != eZMLocked) {
        OutputToLog(function, "Failed to acquire mutex lock to dump memory", true);
        return;
    }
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
    if (tookLock)
        m_pControlMutex->Unlock();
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

bool CZarimSharedMemoryOperator::WaitForFunctionPointer(FlagGetter getter, bool expected)
{
    if (!m_bInitialised || !m_pSharedMemoryManager || !getter)
        return false;
    unsigned ticks = 0;
    for (;;) {
        if (m_bExit)
            return false;
        if (ticks >= kLivenessTicks) {
            if (!m_bInitialised || !m_pRunningMutex->IsLocked() || !m_pOtherRunningMutex)
                return false;
            ticks = 0;
            const int probe = m_pOtherRunningMutex->Lock(0);
            if (probe != eZMTimedOut) {
                if (probe == eZMLocked)
                    m_pOtherRunningMutex->Unlock();
                return false; // the other process has gone
            }
        }
        const int result = LockMutex(m_pControlMutex.get(), kLockTimeoutMs);
        if (result == eZMLocked) {
            ++ticks;
            if (((*m_pSharedMemoryManager).*getter)() == expected)
                return true;
            m_pControlMutex->Unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (result == eZMTimedOut) {
            ticks += kLockTimeoutMs + 1;
        } else {
            return false;
        }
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

bool CZarimSharedMemoryOperator::WaitForPageReceivedFlag(bool expected)
{
    return WaitForFunctionPointer(&CZarimSharedMemoryManager::IsPageReceived, expected);
}

bool CZarimSharedMemoryOperator::ResetAndReturnError()
{
    if (m_bInitialised) {
        m_pSharedMemoryManager->ClearFlags();
        m_pControlMutex->Unlock();
        m_pSafetyMutex->Unlock();
    }
    return false;
}

bool CZarimSharedMemoryOperator::CompilePageInitMessage(uint32_t count, uint32_t total,
                                                        ZarimSMPage& page)
{
    if (!NewPage(CZarimSharedMemoryManager::eSMPageInit, kPageHeaderSize, page))
        return false;
    WriteU32(page.m_pData.get(), count);
    WriteU32(page.m_pData.get() + 4, total);
    return true;
}

bool CZarimSharedMemoryOperator::CompilePage(uint32_t index, uint32_t length, const char* data,
                                             ZarimSMPage& page)
{
    if (!data || length == 0 || length > kPageCapacity ||
        !NewPage(CZarimSharedMemoryManager::eSMPage, kPageHeaderSize + length, page))
        return false;
    WriteU32(page.m_pData.get(), index);
    WriteU32(page.m_pData.get() + 4, length);
    std::memcpy(page.m_pData.get() + kPageHeaderSize, data, length);
    return true;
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

bool CZarimSharedMemoryOperator::CompileIntoPages(const char* data, unsigned length,
                                                  PageList& pages)
{
    pages.clear();
    if (!m_bInitialised || !m_pRunningMutex->IsLocked() || !data || length == 0)
        return false;
    const uint32_t count =
        length < kPageCapacity ? 1 : uint32_t((uint64_t(length) + kPageCapacity - 1) / kPageCapacity);

    ZarimSMPage init;
    if (!CompilePageInitMessage(count, length, init)) {
        OutputToLog("CompileIntoPages", "Failed to compile PageInit", true);
        return false;
    }
    pages.reserve(count + 1);
    pages.push_back(std::move(init));
    uint32_t offset = 0;
    for (uint32_t index = 0; index < count; ++index) {
        const uint32_t size = std::min<uint32_t>(kPageCapacity, length - offset);
        ZarimSMPage page;
        if (!CompilePage(index, size, data + offset, page)) {
            OutputToLog("CompileIntoPages", "Failed to compile Page", true);
            OutputToLog("CompileIntoPages", "Failed to compile pages", true);
            pages.clear();
            return false;
        }
        pages.push_back(std::move(page));
        offset += size;
    }
    return true;
}

bool CZarimSharedMemoryOperator::DecompileFromPages(const PageList& pages, char** data,
                                                    unsigned& length)
{
    const char* function = "DecompileFromPages";
    length = 0;
    if (!m_bInitialised || !m_pRunningMutex->IsLocked() || pages.empty() || !data)
        return false;

    uint32_t count = 0;
    uint32_t total = 0;
    if (!DecompilePageInitMessage(pages[0].m_pData.get(), pages[0].m_nSize, count, total)) {
        OutputToLog(function, "Failed to decompile PageInit", true);
        return false;
    }
    if (pages.size() != uint64_t(count) + 1) {
        OutputToLog(function, "Page count mismatch", true);
        return false;
    }

    // Every page is checked before the message buffer is allocated.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const ZarimSMPage& page = pages[i + 1];
        uint32_t index = 0;
        uint32_t size = 0;
        const char* bytes = nullptr;
        const char* failure = nullptr;
        if (!DecompilePage(page.m_pData.get(), page.m_nSize, index, size, &bytes))
            failure = "Failed to decompile Page";
        else if (index != i)
            failure = "Page number mismatch";
        else if (sum + size > total)
            failure = "Data size mismatch";
        if (failure) {
            OutputToLog(function, failure, true);
            OutputToLog(function, "Failed to decompile pages", true);
            return false;
        }
        sum += size;
    }
    if (sum != total) {
        OutputToLog(function, "Data size mismatch", true);
        return false;
    }

    char* message = new (std::nothrow) char[total];
    if (!message) {
        OutputToLog(function, "Failed to decompile pages", true);
        return false;
    }
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const ZarimSMPage& page = pages[i + 1];
        const uint32_t size = ReadU32(page.m_pData.get() + 4);
        std::memcpy(message + offset, page.m_pData.get() + kPageHeaderSize, size);
        offset += size;
    }
    *data = message;
    length = total;
    return true;
}

bool CZarimSharedMemoryOperator::SendData(const char* data, unsigned length, bool lockAndPend)
{
    const char* function = "SendData";
    if (!m_bInitialised || !data || length == 0)
        return false;
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;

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
        block.ClearFlags();
    } else if (!m_pControlMutex->IsLocked()) {
        OutputToLog(function, "Control Mutex is not locked", true);
        return false;
    }

    PageList pages;
    if (!CompileIntoPages(data, length, pages)) {
        OutputToLog(function, "Failed to compile data into pages", true);
        return ResetAndReturnError();
    }
    char line[96];
    std::snprintf(line, sizeof line, "Compiled %u data into %u pages", length,
                  static_cast<unsigned>(pages.size()));
    OutputToLog(function, line, false);

    if (lockAndPend)
        block.SetPending(true);
    for (const ZarimSMPage& page : pages) {
        if (!block.SendData(page.m_eType, page.m_pData.get(), page.m_nSize)) {
            OutputToLog(function, "Sending the page failed", true);
            OutputToLog(function, "Failed to send pages over", true);
            return ResetAndReturnError();
        }
        block.SetPageReceived(false);
        block.SetPaging(true);
        m_pControlMutex->Unlock();
        if (!WaitForPageReceivedFlag(true)) {
            OutputToLog(function, "Failed to wait for PageReceived", true);
            OutputToLog(function, "Failed to send pages over", true);
            return ResetAndReturnError();
        }
        block.SetPageReceived(false);
    }
    block.SetPaging(false);

    if (lockAndPend) {
        m_pControlMutex->Unlock();
        if (!WaitForPendingFlag(false)) {
            OutputToLog(function, "Failed to wait for Pending", true);
            return ResetAndReturnError();
        }
    }
    m_pControlMutex->Unlock();
    return true;
}

bool CZarimSharedMemoryOperator::ReadIncomingPage(const PageList& pages, uint64_t& received,
                                                  ZarimSMPage& page)
{
    const char* function = "GetData";
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    CZarimSharedMemoryManager::eMessageType kind;
    const char* record = nullptr;
    unsigned size = 0;
    if (!block.PeekData(kind, &record, size)) {
        OutputToLog(function, "Failed to get page", true);
        return false;
    }

    const char* failure = nullptr;
    uint32_t count = 0;
    uint32_t total = 0;
    if (pages.empty()) {
        if (!DecompilePageInitMessage(record, size, count, total))
            failure = "Failed to decompile PageInit";
    } else {
        DecompilePageInitMessage(pages[0].m_pData.get(), pages[0].m_nSize, count, total);
        uint32_t index = 0;
        uint32_t length = 0;
        const char* bytes = nullptr;
        if (pages.size() > count)
            failure = "Page count mismatch";
        else if (!DecompilePage(record, size, index, length, &bytes))
            failure = "Failed to decompile Page";
        else if (received + length > total)
            failure = "Data size mismatch";
        else
            received += length;
    }
    if (failure) {
        OutputToLog(function, failure, true);
        OutputToLog(function, "Failed to get page", true);
        return false;
    }

    if (!NewPage(kind, size, page)) {
        OutputToLog(function, "Failed to get page", true);
        return false;
    }
    std::memcpy(page.m_pData.get(), record, size);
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

    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    PageList pages;
    uint64_t received = 0;
    while (block.IsPaging()) {
        ZarimSMPage page;
        if (!ReadIncomingPage(pages, received, page)) {
            OutputToLog(function, "Failed to get all page data", true);
            return ResetAndReturnError();
        }
        pages.push_back(std::move(page));
        block.SetPageReceived(true);
        m_pControlMutex->Unlock();
        if (!WaitForPageReceivedFlag(false)) {
            OutputToLog(function, "Failed to wait for PageReceived", true);
            OutputToLog(function, "Failed to get all page data", true);
            return ResetAndReturnError();
        }
    }
    if (!DecompileFromPages(pages, data, length)) {
        OutputToLog(function, "Failed to decompile page data", true);
        return ResetAndReturnError();
    }
    return true;
}
