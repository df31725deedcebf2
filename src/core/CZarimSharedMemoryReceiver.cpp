#include "core/CZarimSharedMemoryReceiver.h"

#include "core/CZarimMutex.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kLockTimeoutMs = 5000;

// A handle of the process with this id (close-on-exec), which stays that process's even when
// the id is given out again; -1 when there is no such process or the system has no handles.
int OpenProcessHandle(uint32_t pid)
{
#ifdef SYS_pidfd_open
    if (pid == 0 || pid > uint32_t(INT_MAX))
        return -1;
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

CZarimSharedMemoryReceiver::CZarimSharedMemoryReceiver(
    const char* sharedMemoryName, const char* safetyMutexName, const char* controlMutexName,
    const char* runningMutexName, const char* otherRunningMutexName,
    ILoggingRedirector* redirector, bool verbose)
    : CZarimSharedMemoryOperator("CZarimSMR", sharedMemoryName, safetyMutexName,
                                 controlMutexName, runningMutexName, otherRunningMutexName,
                                 redirector, verbose)
{
}

CZarimSharedMemoryReceiver::~CZarimSharedMemoryReceiver()
{
    if (m_nRequester >= 0)
        close(m_nRequester);
}

void CZarimSharedMemoryReceiver::TieToRequester()
{
    if (m_nRequester >= 0)
        close(m_nRequester);
    // The sender holds the safety lock until its reply, so it ran a moment ago. One not found
    // now has ended, or runs where this process cannot see it: the flags and the lock decide.
    m_nRequester = OpenProcessHandle(m_nMessageSender);
}

bool CZarimSharedMemoryReceiver::HasRequesterEnded() const
{
    if (m_nRequester < 0)
        return false;
    pollfd handle{m_nRequester, POLLIN, 0};
    return poll(&handle, 1, 0) == 1;
}

void CZarimSharedMemoryReceiver::WaitForRequest(const char* function, unsigned waitUs)
{
    CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    const auto end = Clock::now() + std::chrono::microseconds(waitUs);
    for (;;) {
        const uint32_t seen = block.FlagWord();
        if (m_bExit || !CheckBlockInWait(function) || block.IsPending())
            return;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
        if (left.count() <= 0)
            return;
        block.WaitForFlagChange(seen, unsigned(left.count()));
    }
}

bool CZarimSharedMemoryReceiver::GetData(char** request, unsigned& length, unsigned waitUs)
{
    const char* function = "GetData";
    if (!CheckRunning() || !request || *request || !m_pSharedMemoryManager)
        return false;
    WaitForRequest(function, waitUs);
    // A plain timed wait: a poll gives up when the channel stays busy.
    if (m_pControlMutex->Lock(kLockTimeoutMs) != eZMLocked) {
        OutputToLog(function, "Failed to lock control mutex", true);
        return false;
    }
    // A request in the block is answered there. A poll that finds none lets this end follow a
    // block that the other end renewed or replaced, for the next poll.
    if (!m_pSharedMemoryManager->IsPending() || !m_pSharedMemoryManager->IsIntact()) {
        RenewBlock(function);
        m_pControlMutex->Unlock();
        return false;
    }
    if (!CZarimSharedMemoryOperator::GetData(request, length)) {
        OutputToLog(function, "Failed to GetData", true);
        return false;
    }
    TieToRequester();
    // The flags are as the sender's last change left them: nobody is woken.
    m_pControlMutex->Unlock();
    return true;
}

bool CZarimSharedMemoryReceiver::SendResponse(char* reply, unsigned length, bool* requesterGone)
{
    const char* function = "SendResponse";
    if (requesterGone)
        *requesterGone = false;
    if (!IsRunning() || !reply || length == 0)
        return false;
    if (!m_pControlMutex->IsLocked() && m_pControlMutex->Lock(kLockTimeoutMs) != eZMLocked) {
        OutputToLog(function, "Failed to lock control mutex", true);
        return false;
    }
    if (!CheckBlock(function)) {
        UnlockControl();
        return false;
    }
    if (!IsRequesterWaiting()) {
        // Nobody waits for this reply. A free safety lock means that no next requester has
        // begun: the request is cleared, so that the next poll finds an idle block.
        OutputToLog(function, "The requester has gone: no reply sent", true);
        if (requesterGone)
            *requesterGone = true;
        if (m_pSafetyMutex->Lock(0) == eZMLocked) {
            m_pSharedMemoryManager->ClearFlags();
            m_pSafetyMutex->Unlock();
        }
        UnlockControl();
        return false;
    }
    m_pSharedMemoryManager->SetPending(false);
    m_pSharedMemoryManager->SetProcessed(true);
    if (!CZarimSharedMemoryOperator::SendData(reply, length, false)) {
        OutputToLog(function, "Failed to SendData", true);
        UnlockControl();
        return false;
    }
    return true;
}

bool CZarimSharedMemoryReceiver::IsRequesterWaiting()
{
    // A requester that waits for its reply changes nothing in the block and holds the safety
    // lock; a requester that gave up cleared the flags, and a new one set Paging for its pages.
    if (HasRequesterEnded() || !CheckRunning() || !CheckBlock("IsRequesterWaiting"))
        return false;
    const CZarimSharedMemoryManager& block = *m_pSharedMemoryManager;
    if (!block.IsPending() || block.IsProcessed() || block.IsPaging())
        return false;
    if (m_pSafetyMutex->Lock(0) != eZMLocked)
        return true;
    m_pSafetyMutex->Unlock();
    return false;
}
