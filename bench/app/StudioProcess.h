#pragma once

// The studio program a benchmark's host session started, read through /proc.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// The studio program this process started; 0 when there is none.
inline pid_t StudioProcess()
{
    DIR* processes = opendir("/proc");
    pid_t found = 0;
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(Lumerin5)") == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            found = pid;
    }
    if (processes)
        closedir(processes);
    return found;
}

// A field of /proc/PID/status in MB; -1 when it cannot be read.
inline double StatusMB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1000.0;
    return -1;
}
