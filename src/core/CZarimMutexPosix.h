#pragma once

#include "core/CZarimMutex.h"

// CZarimMutex as an flock on a file in this user's private lock folder (CZarimUserIpc). The
// name begins with "/" and the file is the folder followed by the name; it is never deleted.
class CZarimMutexPosix : public CZarimMutex
{
public:
    explicit CZarimMutexPosix(const std::string& name);
    ~CZarimMutexPosix() override;

    // Waits as long as timeoutMs / 50 tries 50 ms apart would (one try for a timeout of 0; 1 to
    // 49 ms gives none and answers eZMTimedOut at once), trying again after pauses that grow
    // from microseconds to 1 ms.
    int Lock(unsigned timeoutMs) override;
    int Unlock() override;
    bool Initialise() override;
    void Shutdown() override;

    // The lock file's path (empty until the folder is known).
    std::string GetPath() const;

    // What a refused flock try means: another try (busy or interrupted) or a failure.
    static bool IsRetryableLockError(int err);

private:
    int m_nFile = -1;
    std::string m_pszTempDir; // the private lock folder
};
