#pragma once

#include "core/CZarimSharedMemoryOperator.h"

// The requesting end of a channel (log tag "CZarimSMS").
class CZarimSharedMemorySender : public CZarimSharedMemoryOperator
{
public:
    // Stores the names; nothing is opened before Initialise.
    CZarimSharedMemorySender(const char* sharedMemoryName, const char* safetyMutexName,
                             const char* controlMutexName, const char* runningMutexName,
                             const char* otherRunningMutexName, ILoggingRedirector* redirector,
                             bool verbose);

    // Sends the request and collects the reply into a new array (delete[] by the caller, whose
    // pointer must be null on entry). On success the channel stays locked until
    // ResponseReceived; on failure nothing stays locked.
    bool SendData(char* request, unsigned length, char** reply, unsigned& replyLength);
    // Acknowledges the reply: clears the flags and releases the control and safety locks.
    bool ResponseReceived();
};
