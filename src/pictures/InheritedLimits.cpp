/*
 * Reads the process's own resource limits, either as a number to compare with what is wanted or as
 * a note to append to an error message.
 */
#include "pictures/InheritedLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

unsigned long long InheritedLimit(int resource, unsigned shift)
{
    rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_max == RLIM_INFINITY)
        return ULLONG_MAX;
    // Rounds down to the unit: a shift of 20 turns bytes into megabytes.
    return static_cast<unsigned long long>(limit.rlim_max) >> shift;
}

std::string InheritedNote(unsigned long long asked, unsigned long long inherited,
                          const char* command)
{
    // No limit is ULLONG_MAX, which is never below what was asked, so it gives no note.
    return inherited < asked
               ? std::string(" (the limit the program was started with: ") + command + ")"
               : std::string();
}

std::string InheritedNote(int number)
{
    rlimit limit = {};
    const auto limited = [&limit](int resource) {
        // The soft limit, as it is the one the kernel enforces; one that cannot be read counts as
        // none.
        return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    };
    const char* command = nullptr;
    // The process limit does not bind the superuser.
    if (number == EAGAIN && ::geteuid() != 0 && limited(RLIMIT_NPROC))
        command = "ulimit -u";
    else if (number == ENOMEM && limited(RLIMIT_AS))
        command = "ulimit -v";
    else if (number == EMFILE && limited(RLIMIT_NOFILE))
        command = "ulimit -n";
    return command ? std::string(" (the limit the program was started with: ") + command + ")"
                   : std::string();
}
