#include "core/CZarimSharedMemorySender.h"

#include "core/CZarimMutex.h"

CZarimSharedMemorySender::CZarimSharedMemorySender(
    const char* sharedMemoryName, const char* safetyMutexName, const char* controlMutexName,
    const char* runningMutexName, const char* otherRunningMutexName,
    ILoggingRedirector* redirector, bool verbose)
    : CZarimSharedMemoryOperator("CZarimSMS", sharedMemoryName, safetyMutexName,
                                 controlMutexName, runningMutexName, otherRunningMutexName,
                                 redirector, verbose)
{
}

bool CZarimSharedMemorySender::SendData(char* request, unsigned length, char** reply,
                                        unsigned& replyLength)
{
    const char* function = "SendData";
    if (!CheckRunning() || !reply || *reply)
        return false;
    if (!CZarimSharedMemoryOperator::SendData(request, length, true)) {
        OutputToLog(function, "Failed to SendData", true);
        return false;
    }
    // The answerer clears Pending as it sets Processed and starts its reply: the reply is then
    // taken without letting go of the lock. Nothing changed here, so nobody is woken.
    if (!m_pSharedMemoryManager->IsProcessed()) {
        m_pControlMutex->Unlock();
        if (!WaitForProcessedFlag(true)) {
            OutputToLog(function, "Failed to wait for Processed flag", true);
            return ResetAndReturnError();
        }
    }
    if (!CZarimSharedMemoryOperator::GetData(reply, replyLength)) {
        OutputToLog(function, "Failed to get Response", true);
        return false;
    }
    return true;
}

bool CZarimSharedMemorySender::ResponseReceived()
{
    const char* function = "ResponseReceived";
    if (!CheckRunning()) {
        // The other end has gone: give back what this end still holds.
        if (IsInitialised() && (m_pControlMutex->IsLocked() || m_pSafetyMutex->IsLocked()))
            ResetAndReturnError();
        return false;
    }
    if (!m_pControlMutex->IsLocked()) {
        OutputToLog(function, "Control Mutex is not locked", true);
        return false;
    }
    if (!CheckBlock(function))
        return ResetAndReturnError();
    // Nobody waits for the flags to clear: the answerer's waits ended with its reply, and its
    // poll waits for a request, whose Pending wakes it.
    m_pSharedMemoryManager->ClearFlags();
    if (m_pControlMutex->Unlock() != eZMLocked) {
        OutputToLog(function, "Failed to unlock control mutex", true);
        return false;
    }
    if (m_pSafetyMutex->Unlock() != eZMLocked) {
        OutputToLog(function, "Failed to unlock safety mutex", true);
        return false;
    }
    return true;
}
