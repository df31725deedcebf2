#pragma once

#include "core/CZarimMutex.h"

#include <chrono>
#include <cstdint>

// CZarimMutex as an flock on a file in this user's private lock folder (CZarimUserIpc). The
// name begins with "/" and the file is the folder followed by the name; it is never deleted.
// The kernel lets go of the flock of a process that dies. The file's first eight bytes, mapped
// by every holder of the lock, wake the waiters: a count of releases, on which a waiter sleeps,
// and the number of waiters, so that a release with nobody waiting makes no call.
class CZarimMutexPosix : public CZarimMutex
{
public:
    explicit CZarimMutexPosix(const std::string& name);
    ~CZarimMutexPosix() override;

    // Waits as long as timeoutMs / 50 tries 50 ms apart would (one try for a timeout of 0; 1 to
    // 49 ms gives none and answers eZMTimedOut at once). A busy lock is tried again as soon as
    // its holder releases it, and at least every 2 ms (a holder that died releases nothing).
    int Lock(unsigned timeoutMs) override;
    int Unlock() override;
    bool Initialise() override;
    void Shutdown() override;

    // The lock file's path (empty until the folder is known).
    std::string GetPath() const;

    // What a refused flock try means: another try (busy or interrupted) or a failure.
    static bool IsRetryableLockError(int err);

    // For a pthread_atfork child handler: a child forked without exec shares every lock file's
    // open description, so the locks of the parent would outlive it in the child. Closes and
    // unmaps the child's copy of each lock file of the process (the parent keeps its locks) and
    // leaves every lock object uninitialised, so that the child never touches them again. Takes
    // no lock and allocates nothing.
    static void LetGoInForkedChild();

private:
    // One flock try: eZMLocked, eZMTimedOut when busy, eZMError.
    int TryLock();
    // Tries again after announcing this waiter, and sleeps up to wait when still busy.
    int TryAgainOrSleep(std::chrono::steady_clock::duration wait);

    // Lock objects with an open file are listed for LetGoInForkedChild.
    void List();
    void Unlist();

    int m_nFile = -1;
    std::string m_pszTempDir; // the private lock folder
    // The mapped head of the lock file: the release count, then the waiter count.
    uint32_t* m_pDoorbell = nullptr;
};
