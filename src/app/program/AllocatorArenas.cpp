// Under an address-space limit (ulimit -v) the C library's allocator keeps to two arenas. Each
// further arena reserves 64 MB of address space for the threads that allocate in it, up to eight
// a processor: under a limit those reservations took the space that the start-up's own
// allocations then could not get (2.3 to 2.9 GB mapped at a running event loop on 8 processors,
// against 1.1 GB with two arenas).
#include <malloc.h>
#include <sys/resource.h>

namespace {

void FewArenasUnderAMemoryLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 2);
}

// Before any library's own initialisation starts a thread.
__attribute__((section(".preinit_array"), used)) void (*const g_pFewArenas)() =
    FewArenasUnderAMemoryLimit;

} // namespace
