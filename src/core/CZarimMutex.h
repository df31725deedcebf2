#pragma once

#include <atomic>
#include <string>

// A named lock shared between processes. Lock and Unlock answer these codes.
enum eZarimMutexResult : int
{
    eZMLocked = 0,        // Lock: now held by this object; Unlock: released or not held
    eZMAlreadyLocked = 1, // Lock: this object already held it
    eZMTimedOut = 3,      // Lock: every try found it busy
    eZMError = 4,         // not initialised, bad descriptor, exit flagged or the call failed
};

class CZarimMutex
{
public:
    explicit CZarimMutex(const std::string& name) : m_strName(name) {}
    virtual ~CZarimMutex() = default;

    CZarimMutex(const CZarimMutex&) = delete;
    CZarimMutex& operator=(const CZarimMutex&) = delete;

    virtual int Lock(unsigned timeoutMs) = 0;
    virtual int Unlock() = 0;
    virtual bool Initialise() = 0;
    virtual void Shutdown() = 0;

    const std::string& GetName() const { return m_strName; }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsLocked() const { return m_bLocked; }
    // Ends a running or later Lock wait with eZMError; may be called from another thread.
    void FlagExit() { m_bExit = true; }
    // Why Initialise last failed.
    const std::string& GetLastError() const { return m_strLastError; }

protected:
    std::string m_strName;
    bool m_bInitialised = false;
    // Read by other threads of the process (an end's liveness and diagnostics).
    std::atomic<bool> m_bLocked{false};
    std::atomic<bool> m_bExit{false};
    std::string m_strLastError;
};
