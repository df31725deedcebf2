#include "StartupRoom.h"

#include <sys/mman.h>

#include <cstddef>

namespace {

// The address space the start-up takes beyond what the program has mapped as main begins, to a
// running event loop that has shown its first pictures and checked for updates (measured on 8
// processors, where the threads' stacks are almost half of it).
constexpr std::size_t kStartupAddressSpace = std::size_t(600) << 20;

} // namespace

CCannotStart StartupRoomRefused()
{
    void* block = ::mmap(nullptr, kStartupAddressSpace, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) {
        ::munmap(block, kStartupAddressSpace);
        return {};
    }
    return {{"Lumerin5 cannot start: ", "out of memory: the system gives no address space for the "
                                        "start-up (a memory limit, ulimit -v, too low)"}};
}
