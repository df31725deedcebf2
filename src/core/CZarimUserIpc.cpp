#include "core/CZarimUserIpc.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A directory of this user that nobody else may enter; never a symbolic link. st is its status.
bool CheckPrivateFolder(const std::string& folder, struct stat& st, uid_t uid, std::string& error)
{
    if (lstat(folder.c_str(), &st) != 0) {
        error = "Lock folder " + folder + " is not usable: " + ErrnoText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "Lock folder " + folder + " is not a directory";
        return false;
    }
    if (st.st_uid != uid || (st.st_mode & 077) != 0) {
        error = "Lock folder " + folder + " is not private to this user (owner " +
                std::to_string(st.st_uid) + ", mode " + OctalMode(st.st_mode) + ")";
        return false;
    }
    return true;
}

constexpr size_t kKeyLength = 32;

// The key file's text when it is this user's private file holding a key; empty otherwise.
std::string ReadKeyFile(const std::string& path, uid_t uid)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat st;
    char text[kKeyLength + 1] = {};
    const bool owned = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == uid &&
                       (st.st_mode & 077) == 0;
    const ssize_t got = owned ? read(fd, text, sizeof text) : -1;
    close(fd);
    if (got != static_cast<ssize_t>(kKeyLength))
        return std::string();
    for (size_t i = 0; i < kKeyLength; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return std::string();
    return std::string(text, kKeyLength);
}

// The key last read, with the status of the file it came from. A key file is never written in
// place, only replaced by another file, so a file with the same status holds the same key. Plain
// data, like its lock: a thread of a library may still look a key up while the process exits,
// and a library unloaded leaves nothing behind to free.
struct KeySeen
{
    char path[PATH_MAX] = {}; // empty when no key is kept
    struct stat status = {};
    char key[kKeyLength] = {};
};
static_assert(std::is_trivially_destructible<KeySeen>::value &&
                  std::is_trivially_destructible<std::mutex>::value,
              "the key cache must need no destruction");

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// ReadKeyFile, which opens and reads the file only when its status has changed since the last
// read (every request of a channel looks the key up).
std::string ReadChannelKey(const std::string& path, uid_t uid)
{
    static std::mutex guard;
    static KeySeen seen;
    struct stat before;
    if (lstat(path.c_str(), &before) != 0)
        return std::string();
    const std::lock_guard<std::mutex> lock(guard);
    if (seen.path[0] != '\0' && path == seen.path && SameFile(seen.status, before) &&
        S_ISREG(before.st_mode) && before.st_uid == uid && (before.st_mode & 077) == 0)
        return std::string(seen.key, kKeyLength);
    std::string key = ReadKeyFile(path, uid);
    struct stat after;
    seen.path[0] = '\0';
    // A file replaced while it was read is read again at the next look.
    if (!key.empty() && path.size() < sizeof seen.path && lstat(path.c_str(), &after) == 0 &&
        SameFile(before, after)) {
        std::memcpy(seen.path, path.c_str(), path.size() + 1);
        seen.status = after;
        std::memcpy(seen.key, key.data(), kKeyLength);
    }
    return key;
}

// Writes a fresh random key under a name private to this thread and moves it into place, so
// that a reader never sees a half-written key: linked when there is none yet, so that two
// writers agree on the first one (two threads of one process start their channel ends
// together), or renamed over the one it replaces.
void WriteChannelKey(const std::string& path, bool replace)
{
    unsigned char bytes[kKeyLength / 2];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return;
    char text[kKeyLength + 1];
    for (size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    const std::string staging =
        path + "." + std::to_string(getpid()) + "." + std::to_string(gettid()) + ".new";
    const int fd = open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    if (fd < 0)
        return;
    const bool written = write(fd, text, kKeyLength) == static_cast<ssize_t>(kKeyLength);
    close(fd);
    if (written && replace)
        rename(staging.c_str(), path.c_str());
    else if (written)
        link(staging.c_str(), path.c_str());
    unlink(staging.c_str());
}

bool FindLockFolder(std::string& folder, struct stat& st, uid_t uid, std::string& error);

std::string ChannelKeyFile(std::string& folder, struct stat& st, uid_t uid)
{
    std::string error;
    if (!FindLockFolder(folder, st, uid, error))
        return std::string();
    return folder + "/ZARIMChannelKey";
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// $XDG_CACHE_HOME when it is an absolute path, else the home folder + "/.cache": $HOME when
// it is an absolute path, else the home folder of the password database.
bool UserCacheFolder(std::string& folder, std::string& error)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') {
        folder = WithoutTrailingSlashes(cache);
        return true;
    }
    std::string home;
    const char* variable = std::getenv("HOME");
    if (variable && variable[0] == '/') {
        home = variable;
    } else {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    if (home.empty()) {
        error = "No lock folder: XDG_RUNTIME_DIR is not set and this user has no home folder";
        return false;
    }
    home = WithoutTrailingSlashes(home);
    folder = (home == "/" ? "" : home) + "/.cache";
    return true;
}

bool FindLockFolder(std::string& folder, struct stat& st, uid_t uid, std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        folder = WithoutTrailingSlashes(runtime);
        if (folder[0] != '/') {
            error = "Lock folder " + folder + " (XDG_RUNTIME_DIR) is not an absolute path";
            return false;
        }
        return CheckPrivateFolder(folder, st, uid, error);
    }
    // Without a runtime folder the locks live in this user's cache folder, where no other
    // user can create the folder first. A folder that is there already is only looked at.
    std::string cache;
    if (!UserCacheFolder(cache, error))
        return false;
    folder = (cache == "/" ? "" : cache) + "/zarim-" + std::to_string(uid);
    if (CheckPrivateFolder(folder, st, uid, error))
        return true;
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Cannot create cache folder " + cache + ": " + ErrnoText(errno);
        return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Cannot create lock folder " + folder + ": " + ErrnoText(errno);
        return false;
    }
    return CheckPrivateFolder(folder, st, uid, error);
}

} // namespace

bool CZarimUserIpc::IsValidName(const std::string& name)
{
    if (name.size() < 2 || name.size() > 201 || name[0] != '/')
        return false;
    const std::string rest = name.substr(1);
    return rest.find('/') == std::string::npos && rest.find('\0') == std::string::npos &&
           rest != "." && rest != "..";
}

std::string CZarimUserIpc::SharedMemoryObjectName(const std::string& name)
{
    const uid_t uid = geteuid();
    std::string folder;
    struct stat st;
    const std::string keyFile = ChannelKeyFile(folder, st, uid);
    if (keyFile.empty())
        return std::string();
    char identity[40];
    std::snprintf(identity, sizeof identity, "%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // The random key, read from the private folder, keeps other users from guessing the name
    // and creating the object first.
    std::string key = ReadChannelKey(keyFile, uid);
    if (key.empty()) {
        WriteChannelKey(keyFile, false);
        key = ReadChannelKey(keyFile, uid);
    }
    if (key.empty())
        return std::string();
    return name + "." + std::to_string(uid) + "." + identity + "." + key;
}

bool CZarimUserIpc::RenewChannelKey()
{
    const uid_t uid = geteuid();
    std::string folder;
    struct stat st;
    const std::string keyFile = ChannelKeyFile(folder, st, uid);
    if (keyFile.empty())
        return false;
    const std::string old = ReadChannelKey(keyFile, uid);
    WriteChannelKey(keyFile, true);
    const std::string key = ReadChannelKey(keyFile, uid);
    return !key.empty() && key != old;
}

bool CZarimUserIpc::GetLockFolder(std::string& folder, std::string& error)
{
    struct stat st;
    return FindLockFolder(folder, st, geteuid(), error);
}

int CZarimUserIpc::OpenLockFile(const std::string& folder, const std::string& name,
                                std::string& error)
{
    if (!IsValidName(name)) {
        error = "Invalid lock name \"" + name + "\"";
        return -1;
    }
    const std::string path = folder + name;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "Cannot open lock file " + path + ": " + ErrnoText(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        error = "Lock file " + path + " is not a regular file of this user";
        close(fd);
        return -1;
    }
    return fd;
}

bool CZarimUserIpc::CheckSharedMemoryObject(int fd, const std::string& objectName,
                                            std::string& error, bool* otherUser)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = "Cannot inspect shared memory " + objectName + ": " + ErrnoText(errno);
        return false;
    }
    if (otherUser)
        *otherUser = st.st_uid != geteuid();
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        error = "Refusing shared memory " + objectName + ": owner " + std::to_string(st.st_uid) +
                ", mode " + OctalMode(st.st_mode) + " (must be this user's, 0600)";
        return false;
    }
    return true;
}
