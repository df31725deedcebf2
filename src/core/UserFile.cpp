/*
 * Opens a named file for reading and accepts it only when it is a regular file within a size
 * limit. Acceptance is judged on the open descriptor, not on the path, so the file checked is the
 * file read even if the name is given to another one meanwhile. CUserFile owns the descriptor;
 * CheckUserFile goes through the same opening just for the verdict and the size.
 */
#include "core/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of another kind";
}

std::string NotRegular(mode_t mode, const std::string& path)
{
    return std::string("not a regular file (") + KindOf(mode) + "): " + path;
}

} // namespace

CUserFile::~CUserFile()
{
    Close();
}

// The source is left with descriptor -1, so its destructor closes nothing and the descriptor keeps
// a single owner.
CUserFile::CUserFile(CUserFile&& other) noexcept
    : m_nDescriptor(std::exchange(other.m_nDescriptor, -1)),
      m_strPath(std::move(other.m_strPath)),
      m_nSize(std::exchange(other.m_nSize, 0))
{
}

CUserFile& CUserFile::operator=(CUserFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_nDescriptor = std::exchange(other.m_nDescriptor, -1);
        m_strPath = std::move(other.m_strPath);
        m_nSize = std::exchange(other.m_nSize, 0);
    }
    return *this;
}

// Can be called repeatedly, since -1 marks that nothing is open. The path is kept.
void CUserFile::Close()
{
    if (m_nDescriptor >= 0)
        ::close(m_nDescriptor);
    m_nDescriptor = -1;
    m_nSize = 0;
}

// Opening this path reaches the file already held, whatever its name now refers to. It works only
// while this object keeps the descriptor open.
std::string CUserFile::DescriptorPath() const
{
    return "/proc/self/fd/" + std::to_string(m_nDescriptor);
}

eUserFile CUserFile::Open(const std::string& path, unsigned long long maxBytes, std::string& error)
{
    Close();
    m_strPath = path;
    if (path.empty()) {
        error = "no file named";
        return eUserFile::Missing;
    }
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // refuse it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        // A name that cannot exist is as missing as one that does not.
        const int cause = errno;
        const bool missing = cause == ENOENT || cause == ENOTDIR || cause == ENAMETOOLONG;
        struct stat info = {};
        // This stat only chooses the wording of the error. The cause was saved first because stat
        // can overwrite errno.
        if (!missing && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            error = NotRegular(info.st_mode, path); // a socket cannot be opened at all
        else if (cause == EACCES)
            error = std::string("cannot be read (") + std::strerror(cause) + "): " + path;
        else
            error = std::string(cause == ENOENT ? "no such file" : std::strerror(cause)) + ": " + path;
        return missing ? eUserFile::Missing : eUserFile::Refused;
    }
    // Stored before the checks, so that Close releases the descriptor on each refusal below.
    m_nDescriptor = descriptor;
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0) {
        error = std::string(std::strerror(errno)) + ": " + path;
        Close();
        return eUserFile::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotRegular(info.st_mode, path);
        Close();
        return eUserFile::Refused;
    }
    // A file of exactly maxBytes is accepted.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "file of " + std::to_string(info.st_size) + " bytes is larger than the " +
                std::to_string(maxBytes) + " bytes allowed: " + path;
        Close();
        return eUserFile::Refused;
    }
    // Reads block again: a regular file never waits, and readers expect whole reads.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    m_nSize = static_cast<unsigned long long>(info.st_size);
    return eUserFile::Usable;
}

eUserFile CheckUserFile(const std::string& path, unsigned long long maxBytes, std::string& error,
                        unsigned long long* bytes)
{
    // Closes the file on return; bytes is written only for a usable file.
    CUserFile file;
    const eUserFile verdict = file.Open(path, maxBytes, error);
    if (verdict == eUserFile::Usable && bytes)
        *bytes = file.Size();
    return verdict;
}
