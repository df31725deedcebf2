#include "core/UserFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

} // namespace

eUserFile CheckUserFile(const std::string& path, unsigned long long maxBytes, std::string& error,
                        unsigned long long* bytes)
{
    if (path.empty()) {
        error = "no file named";
        return eUserFile::Missing;
    }
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) {
        // A name that cannot exist is as missing as one that does not.
        const int cause = errno;
        const bool missing = cause == ENOENT || cause == ENOTDIR || cause == ENAMETOOLONG;
        error = std::string(cause == ENOENT ? "no such file" : std::strerror(cause)) + ": " + path;
        return missing ? eUserFile::Missing : eUserFile::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        error = std::string("not a regular file (") + KindOf(info.st_mode) + "): " + path;
        return eUserFile::Refused;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + "): " + path;
        return eUserFile::Refused;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "file of " + std::to_string(info.st_size) + " bytes is larger than the " +
                std::to_string(maxBytes) + " bytes allowed: " + path;
        return eUserFile::Refused;
    }
    if (bytes)
        *bytes = static_cast<unsigned long long>(info.st_size);
    return eUserFile::Usable;
}
