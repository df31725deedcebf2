/*
 * Scans /proc for another process that runs a given program file with "live" or "slave" as its
 * first argument and the same lock folder variables as this process. The executable link is
 * compared first, then the command line, then the environment, and the scan stops at the first
 * process that passes all three. Nothing is kept between calls, so an answer holds for the moment
 * of the scan.
 */
#include "CProgramProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The environment variables that decide the lock folder.
const char* const kLockFolderVariables[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
constexpr size_t kLongestRead = 1 << 20;

// A small file of /proc whole, NULs included; empty when it cannot be read.
std::string ReadProcFile(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got = 0;
    while (text.size() < kLongestRead && (got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

// The entries of a NUL-separated list.
std::vector<std::string> Entries(const std::string& block)
{
    std::vector<std::string> entries;
    size_t start = 0;
    while (start < block.size()) {
        // An empty entry keeps its place, so "a", NUL, NUL, "b", NUL gives "a", "" and "b".
        size_t end = block.find('\0', start);
        if (end == std::string::npos)
            end = block.size();
        entries.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool HostLinkedMode(const std::string& commandLine)
{
    const std::vector<std::string> arguments = Entries(commandLine);
    // Argument 0 is the program's name, so the mode is argument 1; an empty command line fails the
    // size test.
    return arguments.size() > 1 && (arguments[1] == "live" || arguments[1] == "slave");
}

bool SameLockFolder(const std::string& environment)
{
    const std::vector<std::string> entries = Entries(environment);
    for (const char* name : kLockFolderVariables) {
        const std::string prefix = std::string(name) + "=";
        const char* mine = std::getenv(name);
        const std::string* theirs = nullptr;
        for (const std::string& entry : entries)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                theirs = &entry;
        // A variable must be set on both sides or on neither, and to the same text. The first test
        // also keeps theirs from being null in the second.
        if ((mine != nullptr) != (theirs != nullptr) ||
            (mine && theirs->compare(prefix.size(), std::string::npos, mine) != 0))
            return false;
    }
    return true;
}

} // namespace

bool CProgramProcesses::HostLinkedProgramThere(const std::string& programPath)
{
    char program[PATH_MAX];
    // The exe links hold resolved paths, so symbolic links in programPath are resolved before the
    // comparison.
    if (programPath.empty() || !realpath(programPath.c_str(), program))
        return false;
    DIR* processes = opendir("/proc");
    if (!processes)
        return false;
    bool there = false;
    const pid_t self = getpid();
    while (!there) {
        const dirent* entry = readdir(processes);
        if (!entry)
            break;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        // Another user's process, and one that has ended, shows no executable.
        const std::string folder = std::string("/proc/") + entry->d_name;
        char executable[PATH_MAX];
        const ssize_t length = readlink((folder + "/exe").c_str(), executable, sizeof executable);
        // readlink adds no NUL, so the end is checked apart: the link /opt/a equals the first six
        // characters of /opt/ab, but program[6] is b. A link that fills the buffer may be cut
        // short and is skipped.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof executable ||
            std::strncmp(executable, program, static_cast<size_t>(length)) != 0 ||
            program[length] != '\0')
            continue;
        there = HostLinkedMode(ReadProcFile(folder + "/cmdline")) &&
                SameLockFolder(ReadProcFile(folder + "/environ"));
    }
    closedir(processes);
    return there;
}
