#include "CSoakLog.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace
{
// The failure text kept ready, so that a signal handler or the sanitizer's death callback only
// writes it out.
char g_szReplay[16384];
size_t g_nReplayLength = 0;

void WriteReplay()
{
    size_t done = 0;
    while (done < g_nReplayLength)
    {
        const ssize_t written = write(STDERR_FILENO, g_szReplay + done, g_nReplayLength - done);
        if (written <= 0)
            return;
        done += size_t(written);
    }
}

void OnFatalSignal(int signal)
{
    const char header[] = "\nsoak: the process died on a signal\n";
    if (write(STDERR_FILENO, header, sizeof header - 1) < 0)
        _exit(128 + signal);
    WriteReplay();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every thread's stack of the process, from gdb, to standard error.
void PrintStacks(int64_t pid, const char* whose)
{
    std::fprintf(stderr, "\nsoak: the stacks of %s (process %lld):\n", whose,
                 static_cast<long long>(pid));
    std::fflush(stderr);
    const std::string command = "gdb -p " + std::to_string(pid) +
                                " -batch -nx -iex 'set print thread-events off'"
                                " -ex 'thread apply all bt' 1>&2 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "soak: gdb printed no stacks\n");
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

CSoakLog::CSoakLog(uint64_t seed, int hangSeconds) : m_nSeed(seed), m_nHangSeconds(hangSeconds)
{
    Format();
    // A sanitizer reports the crash itself and then calls back; without one, the signal does.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(WriteReplay);
    else
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(signal, OnFatalSignal);
    m_watchdog = std::thread([this] { Watch(); });
}

CSoakLog::~CSoakLog()
{
    m_bStop = true;
    m_watchdog.join();
}

void CSoakLog::Begin(const std::string& action)
{
    ++m_nActions;
    m_lastActions.push_back(std::to_string(m_nActions) + ": " + action);
    if (m_lastActions.size() > kKept)
        m_lastActions.pop_front();
    Format();
    m_nStartedMs = NowMs();
}

void CSoakLog::End()
{
    m_nStartedMs = -1;
}

void CSoakLog::Fail(const std::string& reason)
{
    std::fprintf(stderr, "\nsoak: FAILED: %s\n", reason.c_str());
    std::fflush(stderr);
    WriteReplay();
}

void CSoakLog::Format()
{
    std::string text = "soak: seed " + std::to_string(m_nSeed) + "; replay with --seed " +
                       std::to_string(m_nSeed) + "\nsoak: the last actions:\n";
    for (const std::string& action : m_lastActions)
        text += "  " + action + "\n";
    g_nReplayLength = std::min(text.size(), sizeof g_szReplay);
    std::memcpy(g_szReplay, text.data(), g_nReplayLength);
}

void CSoakLog::Watch()
{
    while (!m_bStop)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int64_t started = m_nStartedMs;
        if (started >= 0 && NowMs() - started > int64_t(m_nHangSeconds) * 1000)
        {
            std::fprintf(stderr, "\nsoak: FAILED: the last action has not returned in %d s\n",
                         m_nHangSeconds);
            std::fflush(stderr);
            WriteReplay();
            // gdb, a child of this process, may attach to it where ptrace is limited to parents.
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
            PrintStacks(getpid(), "this process");
            if (const int64_t host = m_nHostPid; host > 0)
                PrintStacks(host, "the host");
            std::abort();
        }
    }
}
