/*
 * Reads the soft limits with getrlimit; a failed query or an unlimited value counts as roomy, so
 * only a limit known to be low gives true.
 */
#include "core/FewThreads.h"

#include <sys/resource.h>

namespace {

constexpr rlim_t kRoomyProcessLimit = 4096;

} // namespace

bool FewThreadsToMake()
{
    rlimit processes{};
    rlimit memory{};
    return (getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY &&
            processes.rlim_cur < kRoomyProcessLimit) ||
           (getrlimit(RLIMIT_AS, &memory) == 0 && memory.rlim_cur != RLIM_INFINITY);
}
