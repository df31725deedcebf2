#include "core/BlockFaultGuard.h"

#include "core/ThreadHandOff.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

// The jump of the guarded access under way on this thread; null outside one. Initial-exec TLS
// so that the signal handler reads it without a lookup that might allocate.
__attribute__((tls_model("initial-exec"))) thread_local sigjmp_buf* t_pArmed = nullptr;
struct sigaction g_previous;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    if (t_pArmed) {
        // The jump keeps the signal mask: a handler run with SIGBUS blocked (a sanitizer's own
        // handler calls this one so) would leave it blocked, and the next fault would kill.
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        siglongjmp(*t_pArmed, 1);
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN &&
        g_previous.sa_handler != nullptr) {
        g_previous.sa_handler(signal);
        return;
    }
    // Not a block access: the faulting instruction runs again under the default action.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

void Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        // Not blocked while handled: the jump leaves the handler without restoring the mask.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

namespace {

#if defined(LUMERIN_THREAD_SANITIZER) && defined(__x86_64__)
// ThreadSanitizer would make these accesses inside its run-time (its memcpy and memset, its
// atomics), where a fault ends the process before the handler above can turn it into a result:
// they are made here, without the sanitizer, copies and fills as single string instructions.
#define BLOCK_ACCESS __attribute__((no_sanitize_thread, noinline))
void CopyBytes(void* to, const void* from, size_t n)
{
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
}
void FillBytes(void* to, int value, size_t n)
{
    asm volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(value) : "memory");
}
#else
#define BLOCK_ACCESS
void CopyBytes(void* to, const void* from, size_t n)
{
    std::memcpy(to, from, n);
}
void FillBytes(void* to, int value, size_t n)
{
    std::memset(to, value, n);
}
#endif

} // namespace

// Each access arms the jump, touches the block and disarms; nothing with a destructor lives
// between the two, so a jump out of the access skips no clean-up.
#define GUARDED_ACCESS(statement)                                                                 \
    Install();                                                                                    \
    sigjmp_buf jump;                                                                              \
    if (sigsetjmp(jump, 0) != 0) {                                                                \
        t_pArmed = nullptr;                                                                       \
        return false;                                                                             \
    }                                                                                             \
    t_pArmed = &jump;                                                                             \
    std::atomic_signal_fence(std::memory_order_seq_cst);                                          \
    statement;                                                                                    \
    std::atomic_signal_fence(std::memory_order_seq_cst);                                          \
    t_pArmed = nullptr;                                                                           \
    return true

namespace BlockFaultGuard {

BLOCK_ACCESS bool Copy(void* to, const void* from, size_t n)
{
    GUARDED_ACCESS(CopyBytes(to, from, n));
}

BLOCK_ACCESS bool Fill(void* to, int value, size_t n)
{
    GUARDED_ACCESS(FillBytes(to, value, n));
}

BLOCK_ACCESS bool Load8(const uint8_t* from, uint8_t& value)
{
    GUARDED_ACCESS(value = __atomic_load_n(from, __ATOMIC_ACQUIRE));
}

BLOCK_ACCESS bool Load32(const uint32_t* from, uint32_t& value)
{
    GUARDED_ACCESS(value = __atomic_load_n(from, __ATOMIC_ACQUIRE));
}

BLOCK_ACCESS bool Store8(uint8_t* to, uint8_t value)
{
    GUARDED_ACCESS(__atomic_store_n(to, value, __ATOMIC_RELEASE));
}

BLOCK_ACCESS bool Add32(uint32_t* to, uint32_t delta, uint32_t& after)
{
    GUARDED_ACCESS(after = __atomic_add_fetch(to, delta, __ATOMIC_SEQ_CST));
}

} // namespace BlockFaultGuard
