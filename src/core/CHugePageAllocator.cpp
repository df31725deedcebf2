/*
 * Passes on advice that affects speed only, so the result of madvise is ignored.
 */
#include "core/CHugePageAllocator.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(void* data, size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t first = reinterpret_cast<uintptr_t>(data);
    // Start rounds up and end rounds down: bytes 1 MiB to 6 MiB give 2 MiB to 6 MiB.
    const uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (first + size) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
