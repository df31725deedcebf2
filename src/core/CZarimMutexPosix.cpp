#include "core/CZarimMutexPosix.h"

#include "core/BlockFaultGuard.h"
#include "core/CZarimUserIpc.h"

#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>

#include <climits>
#include <ctime>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kTryIntervalMs = 50;
// Longest sleep between two tries of a busy lock: a holder that died wakes nobody.
constexpr std::chrono::milliseconds kLongestSleep(2);
constexpr size_t kDoorbellSize = 2 * sizeof(uint32_t);

// Sleeps while *word holds seen, until a wake or the timeout. Not a private futex: other
// processes map the same file.
void SleepOn(uint32_t* word, uint32_t seen, Clock::duration timeout)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
#ifdef __linux__
    const timespec span{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    syscall(SYS_futex, word, FUTEX_WAIT, seen, &span, nullptr, 0);
#else
    (void)word;
    (void)seen;
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<long long>(ns, 50000)));
#endif
}

void WakeAll([[maybe_unused]] uint32_t* word)
{
#ifdef __linux__
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
#endif
}

// The lock objects of the process with an open file. A process holds a dozen at most (four a
// channel end, and a few for moments); one that finds the list full is not let go of in a
// forked child.
constexpr size_t kListedLocks = 256;
std::atomic<CZarimMutexPosix*> g_listedLocks[kListedLocks];

} // namespace

CZarimMutexPosix::CZarimMutexPosix(const std::string& name) : CZarimMutex(name)
{
    Initialise();
}

CZarimMutexPosix::~CZarimMutexPosix()
{
    Shutdown();
}

bool CZarimMutexPosix::Initialise()
{
    if (m_bInitialised)
        return true;
    if (!CZarimUserIpc::GetLockFolder(m_pszTempDir, m_strLastError))
        return false;
    m_nFile = CZarimUserIpc::OpenLockFile(m_pszTempDir, m_strName, m_strLastError);
    if (m_nFile < 0)
        return false;
    // Both ends may grow a new file at once; neither shrinks it.
    struct stat st;
    void* head = MAP_FAILED;
    if (fstat(m_nFile, &st) == 0 &&
        (st.st_size >= off_t(kDoorbellSize) || ftruncate(m_nFile, kDoorbellSize) == 0))
        head = mmap(nullptr, kDoorbellSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nFile, 0);
    if (head == MAP_FAILED) {
        m_strLastError = "Cannot map lock file " + GetPath() + ": " + std::strerror(errno);
        close(m_nFile);
        m_nFile = -1;
        return false;
    }
    m_pDoorbell = static_cast<uint32_t*>(head);
    m_strLastError.clear();
    m_bInitialised = true;
    m_bLocked = false;
    List();
    return true;
}

void CZarimMutexPosix::Shutdown()
{
    if (!m_bInitialised || m_nFile < 0)
        return;
    Unlock();
    Unlist();
    munmap(m_pDoorbell, kDoorbellSize);
    m_pDoorbell = nullptr;
    close(m_nFile);
    m_nFile = -1;
    m_bInitialised = false;
    m_bLocked = false;
}

void CZarimMutexPosix::List()
{
    for (std::atomic<CZarimMutexPosix*>& slot : g_listedLocks) {
        CZarimMutexPosix* empty = nullptr;
        if (slot.compare_exchange_strong(empty, this))
            return;
    }
}

void CZarimMutexPosix::Unlist()
{
    for (std::atomic<CZarimMutexPosix*>& slot : g_listedLocks) {
        CZarimMutexPosix* self = this;
        if (slot.compare_exchange_strong(self, nullptr))
            return;
    }
}

void CZarimMutexPosix::LetGoInForkedChild()
{
    // The child runs one thread: objects that other threads of the parent were using are
    // copies that nobody else touches. The doorbell's mapping holds the open file too.
    for (std::atomic<CZarimMutexPosix*>& slot : g_listedLocks) {
        CZarimMutexPosix* lock = slot.exchange(nullptr);
        if (!lock)
            continue;
        munmap(lock->m_pDoorbell, kDoorbellSize);
        close(lock->m_nFile);
        lock->m_nFile = -1;
        lock->m_pDoorbell = nullptr;
        lock->m_bInitialised = false;
        lock->m_bLocked = false;
    }
}

std::string CZarimMutexPosix::GetPath() const
{
    return m_pszTempDir.empty() ? std::string() : m_pszTempDir + m_strName;
}

bool CZarimMutexPosix::IsRetryableLockError(int err)
{
    return err == EWOULDBLOCK || err == EAGAIN || err == EINTR;
}

int CZarimMutexPosix::TryLock()
{
    if (flock(m_nFile, LOCK_EX | LOCK_NB) == 0) {
        m_bLocked = true;
        return eZMLocked;
    }
    return IsRetryableLockError(errno) ? eZMTimedOut : eZMError;
}

int CZarimMutexPosix::TryAgainOrSleep(Clock::duration wait)
{
    // A release after the count is read changes it and sees this waiter, so the sleep ends.
    uint32_t* releases = m_pDoorbell;
    uint32_t* waiters = m_pDoorbell + 1;
    uint32_t seen = 0;
    uint32_t ignored = 0;
    if (!BlockFaultGuard::Add32(waiters, 1, ignored))
        return eZMError;
    int result = BlockFaultGuard::Add32(releases, 0, seen) ? TryLock() : eZMError;
    if (result == eZMTimedOut)
        SleepOn(releases, seen, wait);
    if (!BlockFaultGuard::Add32(waiters, uint32_t(-1), ignored) && result == eZMTimedOut)
        result = eZMError;
    return result;
}

int CZarimMutexPosix::Lock(unsigned timeoutMs)
{
    if (!m_bInitialised)
        return eZMError;
    if (m_bLocked)
        return eZMAlreadyLocked;

    // The tries span the time that one try every 50 ms would: none for 1 to 49 ms, one for 0.
    const unsigned tries = timeoutMs == 0 ? 1 : timeoutMs / kTryIntervalMs;
    if (tries == 0)
        return eZMTimedOut;
    const auto deadline = Clock::now() + std::chrono::milliseconds((tries - 1) * kTryIntervalMs);
    for (;;) {
        if (m_bExit)
            return eZMError;
        int result = TryLock();
        if (result != eZMTimedOut)
            return result;
        const auto now = Clock::now();
        if (now >= deadline)
            return eZMTimedOut;
        result = TryAgainOrSleep(std::min<Clock::duration>(kLongestSleep, deadline - now));
        if (result != eZMTimedOut)
            return result;
    }
}

int CZarimMutexPosix::Unlock()
{
    if (!m_bInitialised)
        return eZMError;
    if (m_bLocked) {
        if (flock(m_nFile, LOCK_UN | LOCK_NB) != 0)
            return eZMError;
        m_bLocked = false;
        uint32_t* releases = m_pDoorbell;
        uint32_t* waiters = m_pDoorbell + 1;
        uint32_t ignored = 0;
        uint32_t waiting = 0;
        if (BlockFaultGuard::Add32(releases, 1, ignored) &&
            BlockFaultGuard::Add32(waiters, 0, waiting) && waiting != 0)
            WakeAll(releases);
    }
    return eZMLocked;
}
