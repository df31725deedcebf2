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
// The failure texts kept ready, so that a signal handler or the sanitizer's death callback only
// writes them out: where the session was, and the seed with the last actions.
char g_szWhere[512];
size_t g_nWhereLength = 0;
char g_szReplay[16384];
size_t g_nReplayLength = 0;

void WriteOut(const char* text, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        const ssize_t written = write(STDERR_FILENO, text + done, length - done);
        if (written <= 0)
            return;
        done += size_t(written);
    }
}

void WriteReplay()
{
    WriteOut(g_szReplay, g_nReplayLength);
}

// A sanitizer's report ends the process: at once, or at exit for a leak check, which then comes
// after the test's own verdict and after the session's last action.
void OnSanitizerDeath()
{
    const char header[] = "\nsoak: FAILED: a sanitizer report ended the run\n";
    WriteOut(header, sizeof header - 1);
    WriteOut(g_szWhere, g_nWhereLength);
    WriteReplay();
}

void OnFatalSignal(int signal)
{
    const char header[] = "\nsoak: the process died on a signal\n";
    WriteOut(header, sizeof header - 1);
    WriteOut(g_szWhere, g_nWhereLength);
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
        __sanitizer_set_death_callback(OnSanitizerDeath);
    else
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(signal, OnFatalSignal);
    m_watchdog = std::thread([this] { Watch(); });
}

CSoakLog::~CSoakLog()
{
    m_bStop = true;
    m_watchdog.join();
    m_eWhere = EWhere::eAfterSession;
    Format();
}

void CSoakLog::Begin(const std::string& action)
{
    ++m_nActions;
    m_lastActions.push_back(std::to_string(m_nActions) + ": " + action);
    if (m_lastActions.size() > kKept)
        m_lastActions.pop_front();
    m_eWhere = EWhere::eInAction;
    Format();
    m_nStartedMs = NowMs();
}

void CSoakLog::End()
{
    m_nStartedMs = -1;
    m_eWhere = EWhere::eBetweenActions;
    Format();
}

void CSoakLog::Fail(const std::string& reason)
{
    std::fprintf(stderr, "\nsoak: FAILED: %s\n", reason.c_str());
    std::fflush(stderr);
    WriteReplay();
}

void CSoakLog::Format()
{
    std::string where;
    switch (m_eWhere)
    {
    case EWhere::eInAction:
        where = "soak: it happened during action " + std::to_string(m_nActions) + "\n";
        break;
    case EWhere::eBetweenActions:
        where = m_nActions == 0 ? std::string("soak: it happened before the first action\n")
                                : "soak: it happened after action " +
                                      std::to_string(m_nActions) +
                                      " and its checks, before the next action\n";
        break;
    case EWhere::eAfterSession:
        where = "soak: it happened after the session's " + std::to_string(m_nActions) +
                " actions, as the process ended (a leak check at exit, for one): the actions"
                " below are the session's last, none of them was running\n";
        break;
    }
    g_nWhereLength = std::min(where.size(), sizeof g_szWhere);
    std::memcpy(g_szWhere, where.data(), g_nWhereLength);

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
