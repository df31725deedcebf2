// Whether the system gives the start the address space it takes, checked before any library's
// own start-up code runs (some of it fails an allocation with a fault, not an error): a block of
// that size is mapped and released at once, never usable, so it costs no memory. When it does
// not, the program ends with kCannotStartStatus and the reason on stderr.
//
// Measured under a memory limit, from here to a running event loop that has shown its first
// pictures and checked for updates, on 8 processors with 8 MB thread stacks: the address space
// grew from 454 MB to a peak of 1101 to 1123 MB over six starts. Of the most, 669 MB, 35
// threads' stacks took 280 MB (3 threads a processor, in the worker pool, the map builder and
// the renderer, and 11 more); the rest (388 MB) is the libraries and plug-ins loaded later, the
// allocator's heaps and the host link's shared memory.
#include "StartupEnd.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstddef>

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;
// What the start takes beside the threads' stacks, with an eighth more for what changes from
// start to start.
constexpr std::size_t kStartupBesideStacks = 440 * kMegabyte;
constexpr std::size_t kThreadsPerProcessor = 3;
constexpr std::size_t kOtherThreads = 11;
// The threads' stack size where the system does not tell it.
constexpr std::size_t kUsualStackSize = 8 * kMegabyte;

std::size_t StartupAddressSpace()
{
    std::size_t stack = kUsualStackSize;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &stack);
        ::pthread_attr_destroy(&attributes);
    }
    stack += static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); // its guard page
    const int processors = ::get_nprocs();
    const std::size_t threads =
        kThreadsPerProcessor * static_cast<std::size_t>(processors > 0 ? processors : 1) +
        kOtherThreads;
    return kStartupBesideStacks + threads * stack;
}

// The address space mapped now, from /proc; 0 when it cannot be read.
std::size_t MappedNow()
{
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[32];
    const ssize_t got = ::read(file, text, sizeof text);
    ::close(file);
    std::size_t pages = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// ": the start takes N MB)" for the start's whole address space, written into the buffer.
const char* StartTakes(std::size_t bytes, char (&buffer)[64])
{
    char digits[24];
    int count = 0;
    for (std::size_t megabytes = (bytes + kMegabyte - 1) / kMegabyte; count == 0 || megabytes;
         megabytes /= 10)
        digits[count++] = static_cast<char>('0' + megabytes % 10);
    const char head[] = "; the start takes ";
    const char tail[] = " MB)";
    std::size_t at = 0;
    for (const char* c = head; *c; ++c)
        buffer[at++] = *c;
    while (count > 0)
        buffer[at++] = digits[--count];
    for (const char* c = tail; *c; ++c)
        buffer[at++] = *c;
    buffer[at] = '\0';
    return buffer;
}

void EndAStartWithoutRoom()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const std::size_t room = StartupAddressSpace();
    void* block = ::mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
    if (block != MAP_FAILED) {
        ::munmap(block, room);
        return;
    }
    static char takes[64];
    const std::size_t mapped = MappedNow();
    const CCannotStart reason = {
        {"Lumerin5 cannot start: ",
         "out of memory: the system gives no address space for the start-up (a memory limit, "
         "ulimit -v, too low",
         mapped ? StartTakes(mapped + room, takes) : ")"}};
    WriteCannotStart(STDERR_FILENO, reason);
    ::_exit(kCannotStartStatus);
}

// A program's pre-initialisers run before any library's own initialisation.
__attribute__((section(".preinit_array"), used)) void (*const g_pStartupRoom)() =
    EndAStartWithoutRoom;

} // namespace
