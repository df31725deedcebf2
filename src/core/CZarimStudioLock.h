#pragma once

#include <chrono>
#include <string>

// The lock of the studio that serves the hosts of a lock folder (CZarimUserIpc): a `live` or
// `slave` studio holds it from its first moment until it begins to close. A host's library
// takes it before it starts a studio and hands it to the program it starts as descriptor
// kHandedDescriptor, so that the program holds it from its first instruction; a studio the user
// starts takes it as its first step. Whoever comes second finds it held: the library waits for
// the studio that holds it, and the user's start is refused, so one studio serves the hosts.
class CZarimStudioLock
{
public:
    static constexpr int kHandedDescriptor = 3;
    static constexpr const char* kName = "/ZARIMStudioMutex";

    CZarimStudioLock() = default;
    ~CZarimStudioLock();

    CZarimStudioLock(const CZarimStudioLock&) = delete;
    CZarimStudioLock& operator=(const CZarimStudioLock&) = delete;

    // Takes the lock unless another holds it. False with error empty when another holds it,
    // with error set when the lock cannot be had.
    bool TryTake(std::string& error);
    enum class eStart
    {
        Holds,         // this studio holds the lock
        AnotherStudio, // another holds it: this studio must not start
        NoLock,        // the lock folder gives no lock (nor a host link): error says why
    };
    // A studio's first step: keeps the lock handed over as kHandedDescriptor, or takes it,
    // trying again for up to wait while another holds it (a library holds it for a moment as
    // it decides whether to start a studio).
    eStart TakeAtStart(std::chrono::milliseconds wait, std::string& error);
    // Lets go of this holder's copy.
    void Release();
    bool IsHeld() const { return m_nFile >= 0; }
    // The held lock's descriptor (close-on-exec); -1 when not held.
    int Descriptor() const { return m_nFile; }

    // Another holder has the lock now.
    static bool IsHeldElsewhere();

private:
    // Keeps descriptor kHandedDescriptor when it is the held lock file of this lock folder.
    bool KeepHanded();

    int m_nFile = -1;
};
