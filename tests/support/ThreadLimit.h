#pragma once

// A process limit (ulimit -u) for a process of the test's own, e.g. the child of a death test.
// It binds only a user other than the superuser: BecomeAUserOfItsOwn (as the superuser) gives
// up the superuser's rights for a user no other process has, so that nothing else counts
// against the limit.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <thread>

inline unsigned ThreadsOfThisProcess()
{
    std::ifstream status("/proc/self/status");
    std::string field;
    unsigned threads = 0;
    while (status >> field && field != "Threads:")
        status.ignore(4096, '\n');
    status >> threads;
    return threads;
}

// Sets the soft limit so that just `more` threads can be made beside those the process has. A
// thread is made and joined first, where one can be: a run-time that starts a thread of its own
// with the first thread made (ThreadSanitizer's) has it before the threads are counted.
inline bool LeaveRoomForThreads(unsigned more)
{
    try {
        std::thread([] {}).join();
    } catch (const std::system_error&) {
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0)
        return false;
    limit.rlim_cur = ThreadsOfThisProcess() + more;
    return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

inline bool BecomeAUserOfItsOwn()
{
    const auto user = static_cast<uid_t>(1000000000u + static_cast<unsigned>(::getpid()));
    return ::geteuid() == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 &&
           ::setuid(user) == 0;
}
