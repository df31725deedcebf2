#pragma once

#include "core/CZarimSharedMemoryOperator.h"

// The answering end of a channel (log tag "CZarimSMR").
class CZarimSharedMemoryReceiver : public CZarimSharedMemoryOperator
{
public:
    // Stores the names; nothing is opened before Initialise.
    CZarimSharedMemoryReceiver(const char* sharedMemoryName, const char* safetyMutexName,
                               const char* controlMutexName, const char* runningMutexName,
                               const char* otherRunningMutexName, ILoggingRedirector* redirector,
                               bool verbose);
    ~CZarimSharedMemoryReceiver() override;

    // How long a poll waits for a request unless told otherwise.
    static constexpr unsigned kDefaultPollWaitUs = 1000;

    // One poll: true with a new array (delete[] by the caller, whose pointer must be null on
    // entry) when a whole request was collected; false when none is pending or it failed. When
    // none is pending it waits up to waitUs for one, without holding a lock: the requester's
    // first page wakes it at once.
    bool GetData(char** request, unsigned& length, unsigned waitUs = kDefaultPollWaitUs);
    // Answers the request collected last; the reply stays the caller's. False, with nothing
    // sent, when its requester no longer waits for it (requesterGone, when given, then says
    // so): the request is cleared from the block all the same, unless a next requester has
    // already begun there.
    bool SendResponse(char* reply, unsigned length, bool* requesterGone = nullptr);
    // The process that sent the request collected last still waits for its reply: it runs,
    // has not given up and holds the safety lock. A request that names its sender is tied to
    // that process: once it has ended, nobody waits, whoever holds the lock or writes in the
    // block now. Callable while the request is handled, from any thread, but never at the
    // same time as another call on this end.
    bool IsRequesterWaiting();

private:
    // Ties the request just collected to the process it names (none: to nobody in particular).
    void TieToRequester();
    bool HasRequesterEnded() const;

    // Waits up to waitUs, without a lock, until a request is pending, the block is found broken
    // or the end is told to exit. A wake that brings no request (the other end closing its last
    // exchange) waits on.
    void WaitForRequest(const char* function, unsigned waitUs);

    // A process handle of the sender of the request collected last, readable once that process
    // has ended; -1 when the request named no sender or the handle could not be had.
    int m_nRequester = -1;
};
