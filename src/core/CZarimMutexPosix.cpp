#include "core/CZarimMutexPosix.h"

#include "core/CZarimUserIpc.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kTryIntervalMs = 50;
// A busy lock is tried again after a pause that starts at a few microseconds and doubles up to
// this bound, so that a lock held for a moment is taken as soon as it is free.
constexpr std::chrono::microseconds kFirstPause(4);
constexpr std::chrono::microseconds kLongestPause(1000);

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
    m_strLastError.clear();
    m_bInitialised = true;
    m_bLocked = false;
    return true;
}

void CZarimMutexPosix::Shutdown()
{
    if (!m_bInitialised || m_nFile < 0)
        return;
    Unlock();
    close(m_nFile);
    m_nFile = -1;
    m_bInitialised = false;
    m_bLocked = false;
}

std::string CZarimMutexPosix::GetPath() const
{
    return m_pszTempDir.empty() ? std::string() : m_pszTempDir + m_strName;
}

bool CZarimMutexPosix::IsRetryableLockError(int err)
{
    return err == EWOULDBLOCK || err == EAGAIN || err == EINTR;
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
    std::chrono::microseconds pause = kFirstPause;
    for (;;) {
        if (m_bExit)
            return eZMError;
        if (flock(m_nFile, LOCK_EX | LOCK_NB) == 0) {
            m_bLocked = true;
            return eZMLocked;
        }
        if (!IsRetryableLockError(errno))
            return eZMError;
        const auto now = Clock::now();
        if (now >= deadline)
            return eZMTimedOut;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestPause);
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
    }
    return eZMLocked;
}
