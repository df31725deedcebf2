#pragma once

#include <string>

// The processes of the studio program as the system lists them (/proc). A program the user has
// just started holds no lock while its libraries load and its start-up runs; it is known by its
// process from the moment it was started.
class CProgramProcesses
{
public:
    // A live process of this user runs the program at programPath in a host-linked mode
    // ("live" or "slave") with the lock folder this process uses (the same XDG_RUNTIME_DIR,
    // XDG_CACHE_HOME and HOME), so that it serves, or will serve, the link a host here opens.
    static bool HostLinkedProgramThere(const std::string& programPath);
};
