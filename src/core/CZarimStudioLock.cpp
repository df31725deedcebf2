/*
 * Keeps one studio per lock folder by holding an exclusive flock on a file there. TakeAtStart
 * first tries the descriptor inherited from the starting program, then polls TryTake until the
 * deadline. Both paths end with the descriptor in m_nFile, and the lock lasts as long as that open
 * file does.
 */
#include "core/CZarimStudioLock.h"

#include "core/CZarimUserIpc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr auto kRetryStep = std::chrono::milliseconds(10);

// Opens the lock file of this lock folder; -1 with error set when it cannot be.
int OpenLockFile(std::string& error)
{
    std::string folder;
    if (!CZarimUserIpc::GetLockFolder(folder, error))
        return -1;
    return CZarimUserIpc::OpenLockFile(folder, CZarimStudioLock::kName, error);
}

} // namespace

CZarimStudioLock::~CZarimStudioLock()
{
    Release();
}

bool CZarimStudioLock::TryTake(std::string& error)
{
    error.clear();
    if (m_nFile >= 0)
        return true;
    const int file = OpenLockFile(error);
    if (file < 0)
        return false;
    // A busy or interrupted attempt leaves error empty, which callers read as "held by another";
    // other failures fill it.
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            error = std::string("Cannot lock ") + kName + ": " + std::strerror(errno);
        close(file);
        return false;
    }
    m_nFile = file;
    return true;
}

bool CZarimStudioLock::KeepHanded()
{
    std::string folder;
    std::string error;
    struct stat handed;
    struct stat file;
    // Descriptor 3 may be any file the starter left open, so device and inode must match the lock
    // file's path.
    if (fstat(kHandedDescriptor, &handed) != 0 || !S_ISREG(handed.st_mode) ||
        !CZarimUserIpc::GetLockFolder(folder, error) ||
        lstat((folder + kName).c_str(), &file) != 0 || handed.st_dev != file.st_dev ||
        handed.st_ino != file.st_ino)
        return false;
    // The lock the library took belongs to the open file this descriptor shares: taking it
    // again through it succeeds at once, and fails when the file came from anyone else.
    if (flock(kHandedDescriptor, LOCK_EX | LOCK_NB) != 0)
        return false;
    // Programs started later must not inherit the descriptor, or their copy would keep the lock
    // after Release.
    fcntl(kHandedDescriptor, F_SETFD, FD_CLOEXEC);
    m_nFile = kHandedDescriptor;
    return true;
}

CZarimStudioLock::eStart CZarimStudioLock::TakeAtStart(std::chrono::milliseconds wait,
                                                       std::string& error)
{
    if (m_nFile >= 0 || KeepHanded())
        return eStart::Holds;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (TryTake(error))
            return eStart::Holds;
        if (!error.empty())
            return eStart::NoLock;
        // Checked after the attempt, so a wait of 0 still tries once.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kRetryStep);
    }
    std::string folder;
    CZarimUserIpc::GetLockFolder(folder, error);
    error = "Another studio serves the hosts of " + folder + " (it holds " + folder + kName +
            "): not starting a second one";
    return eStart::AnotherStudio;
}

void CZarimStudioLock::Release()
{
    if (m_nFile < 0)
        return;
    // Closing without LOCK_UN leaves the lock with any other copy of this open file.
    close(m_nFile);
    m_nFile = -1;
}

// When the lock is free, the probe holds it briefly until its destructor runs, so a simultaneous
// TryTake elsewhere can fail.
bool CZarimStudioLock::IsHeldElsewhere()
{
    std::string error;
    CZarimStudioLock probe;
    return !probe.TryTake(error) && error.empty();
}
