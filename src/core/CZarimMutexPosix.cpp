#include "core/CZarimMutexPosix.h"

#include "core/CZarimUserIpc.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr unsigned kTryIntervalMs = 50;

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

    unsigned tries = timeoutMs == 0 ? 1 : timeoutMs / kTryIntervalMs;
    while (!m_bLocked && tries > 0 && !m_bExit) {
        if (flock(m_nFile, LOCK_EX | LOCK_NB) == 0) {
            m_bLocked = true;
            break;
        }
        if (!IsRetryableLockError(errno))
            return eZMError;
        if (--tries > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kTryIntervalMs));
    }
    if (m_bLocked)
        return eZMLocked;
    return tries == 0 ? eZMTimedOut : eZMError;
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
