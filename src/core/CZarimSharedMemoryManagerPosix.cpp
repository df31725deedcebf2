/*
 * Backs the block with a POSIX shared-memory object: Initialise opens or creates it, checks its
 * owner, waits for its size and maps it, recording device and inode as its identity. The object
 * name is computed once, at construction; IsCurrent and Retire compare it with the name the
 * channel would get now. Shutdown ends the block for everyone by zeroing it and removing its name,
 * while Detach only drops this process's mapping. OpenSharedMemoryHandle and
 * CreateSharedMemoryHandle report through errno as well, which Initialise reads to choose its next
 * step.
 */
#include "core/CZarimSharedMemoryManagerPosix.h"

#include "core/CZarimUserIpc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// An object that another process has just created may not have its size yet.
constexpr int kSizeChecks = 5;
// The first look is made without a sleep, so five checks wait at most 4 x 10 = 40 ms.
constexpr int kSizeCheckIntervalMs = 10;

// The -1 of a failed fstat counts as too small and, not being 0, is not waited on.
off_t ObjectSize(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_size : -1;
}

} // namespace

// A failure does not throw: the creator must ask IsInitialised and GetLastError.
CZarimSharedMemoryManagerPosix::CZarimSharedMemoryManagerPosix(const std::string& name)
    : CZarimSharedMemoryManager(name),
      m_strObjectName(CZarimUserIpc::SharedMemoryObjectName(name))
{
    Initialise(true);
}

// Destroying a mapped manager removes the block's name too; call Detach first to leave the block
// to the other end.
CZarimSharedMemoryManagerPosix::~CZarimSharedMemoryManagerPosix()
{
    Shutdown();
}

bool CZarimSharedMemoryManagerPosix::Initialise()
{
    return Initialise(true);
}

void CZarimSharedMemoryManagerPosix::CloseHandle()
{
    if (m_nHandle >= 0)
        close(m_nHandle);
    m_nHandle = -1;
}

bool CZarimSharedMemoryManagerPosix::OpenSharedMemoryHandle()
{
    if (m_bInitialised)
        return true;
    CloseHandle();
    m_nHandle = shm_open(m_strObjectName.c_str(), O_RDWR, 0600);
    return m_nHandle >= 0;
}

bool CZarimSharedMemoryManagerPosix::CreateSharedMemoryHandle()
{
    CloseHandle();
    m_nHandle = shm_open(m_strObjectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (m_nHandle < 0) {
        // Building the message may change errno, and Initialise still needs it to recognise
        // EEXIST, so it is saved and put back.
        const int err = errno;
        m_strLastError = "Cannot create shared memory " + m_strObjectName + ": " +
                         std::strerror(err);
        errno = err;
        return false;
    }
    // The umask must not take the owner's access away from the other end.
    if (fchmod(m_nHandle, 0600) != 0 || ftruncate(m_nHandle, m_nMemorySize) != 0) {
        m_strLastError = "Cannot size shared memory " + m_strObjectName + ": " +
                         std::strerror(errno);
        // The name is removed so that no unsized object is left for the other end to open.
        shm_unlink(m_strObjectName.c_str());
        CloseHandle();
        return false;
    }
    return true;
}

// A true retry permits one replacement of a stale object; the nested call passes false, so there
// are at most two passes.
bool CZarimSharedMemoryManagerPosix::Initialise(bool retry)
{
    if (m_bInitialised)
        return true;
    if (!CZarimUserIpc::IsValidName(m_strName)) {
        m_strLastError = "Invalid shared memory name \"" + m_strName + "\"";
        return false;
    }
    if (m_strObjectName.empty()) {
        m_strLastError = "No private lock folder to name shared memory " + m_strName + " after";
        return false;
    }

    m_bHeldByAnotherUser = false;
    bool created = false;
    if (!OpenSharedMemoryHandle()) {
        // Only a missing object leads to creation; any other error means the name cannot be used
        // as it stands.
        if (errno != ENOENT) {
            m_bHeldByAnotherUser = errno == EACCES;
            m_strLastError = "Cannot open shared memory " + m_strObjectName + ": " +
                             std::strerror(errno);
            return false;
        }
        created = CreateSharedMemoryHandle();
        // Lost a race with the other end creating it: use theirs.
        if (!created && !(errno == EEXIST && OpenSharedMemoryHandle()))
            return false;
    }
    // This comes before the size wait and the mapping, so a refused object is neither mapped nor
    // unlinked.
    if (!CZarimUserIpc::CheckSharedMemoryObject(m_nHandle, m_strObjectName, m_strLastError,
                                                &m_bHeldByAnotherUser)) {
        CloseHandle();
        return false;
    }

    struct stat st;
    off_t size = fstat(m_nHandle, &st) == 0 ? st.st_size : -1;
    // Only size 0 is waited on, as the creator may not have reached ftruncate; any other short
    // size is treated as stale at once. An object created here already has its size.
    for (int check = 1; !created && size == 0 && check < kSizeChecks; ++check) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSizeCheckIntervalMs));
        size = ObjectSize(m_nHandle);
    }
    void* memory = MAP_FAILED;
    if (size >= static_cast<off_t>(m_nMemorySize))
        memory = mmap(nullptr, m_nMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nHandle, 0);
    if (memory == MAP_FAILED) {
        // Too small or unmappable: a stale object; replace it once.
        shm_unlink(m_strObjectName.c_str());
        CloseHandle();
        // With the name gone, the second pass creates a new object, or opens one the other end has
        // created meanwhile.
        if (retry)
            return Initialise(false);
        m_strLastError = "Cannot map shared memory " + m_strObjectName;
        return false;
    }

    SetPointers(static_cast<uint8_t*>(memory));
    // st was read through the handle that was mapped, so this identity holds even if the name has
    // since moved to another object.
    m_objectDevice = st.st_dev;
    m_objectInode = st.st_ino;
    m_strLastError.clear();
    m_bInitialised = true;
    return true;
}

void CZarimSharedMemoryManagerPosix::Shutdown()
{
    if (!m_bInitialised)
        return;
    // Zeroing needs the mapping and so comes before Detach; a block that has lost pages is not
    // written to.
    if (IsIntact())
        ZeroSharedMemory();
    shm_unlink(m_strObjectName.c_str());
    Detach();
}

void CZarimSharedMemoryManagerPosix::Detach()
{
    if (!m_bInitialised)
        return;
    munmap(m_pMemory, m_nMemorySize);
    CloseHandle();
    ClearPointers();
    m_bInitialised = false;
}

// The size is read through the handle, which is why it stays open after mmap. A recorded fault
// keeps the answer false even if the object regains its size.
bool CZarimSharedMemoryManagerPosix::IsIntact() const
{
    return m_bInitialised && !HasFaulted() &&
           ObjectSize(m_nHandle) >= static_cast<off_t>(m_nMemorySize);
}

// After a channel key change this is false even while the old name still leads to the block.
bool CZarimSharedMemoryManagerPosix::IsCurrent() const
{
    return m_bInitialised && CZarimUserIpc::SharedMemoryObjectName(m_strName) == m_strObjectName &&
           NameLeadsToBlock();
}

void CZarimSharedMemoryManagerPosix::Retire()
{
    // The name is removed only if it is outdated and still leads to this block. A name still in
    // use is left for whichever block is now under it.
    if (m_bInitialised && NameLeadsToBlock() &&
        CZarimUserIpc::SharedMemoryObjectName(m_strName) != m_strObjectName)
        shm_unlink(m_strObjectName.c_str());
    Detach();
}

bool CZarimSharedMemoryManagerPosix::NameLeadsToBlock() const
{
    if (!m_bInitialised)
        return false;
    // m_nHandle would still refer to the old object after an unlink, so the name is opened afresh.
    // The mapped object stays alive meanwhile, so its inode number cannot pass to a new one.
    const int named = shm_open(m_strObjectName.c_str(), O_RDONLY, 0);
    if (named < 0)
        return false;
    struct stat byName;
    const bool same = fstat(named, &byName) == 0 && byName.st_dev == m_objectDevice &&
                      byName.st_ino == m_objectInode;
    close(named);
    return same;
}

bool CZarimSharedMemoryManagerPosix::CheckExistingObject(const std::string& name,
                                                         std::string& error, bool* otherUser)
{
    if (otherUser)
        *otherUser = false;
    if (!CZarimUserIpc::IsValidName(name)) {
        error = "Invalid shared memory name \"" + name + "\"";
        return false;
    }
    const std::string objectName = CZarimUserIpc::SharedMemoryObjectName(name);
    if (objectName.empty()) {
        error = "No private lock folder to name shared memory " + name + " after";
        return false;
    }
    const int fd = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        const int err = errno;
        // A free name counts as usable, since Initialise can create the object.
        if (err == ENOENT)
            return true;
        if (otherUser)
            *otherUser = err == EACCES;
        error = "Cannot open shared memory " + objectName + ": " + std::strerror(err) +
                (err == EACCES ? " (the name is held by an object of another user)" : "");
        return false;
    }
    const bool usable = CZarimUserIpc::CheckSharedMemoryObject(fd, objectName, error, otherUser);
    close(fd);
    return usable;
}
