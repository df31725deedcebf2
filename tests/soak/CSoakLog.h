#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

// The session's seed and its last actions, printed when the session fails: by a broken check, a
// crash or a sanitizer report (whatever ends the process), or an action that never returns (then
// with the stacks of every thread of this process and of the host, when gdb is installed). A
// sanitizer's report or a signal also says where the session was: in an action, between two, or
// past its end (a leak check at exit), when the actions listed are not those around the fault.
class CSoakLog
{
public:
    static constexpr size_t kKept = 20;

    CSoakLog(uint64_t seed, int hangSeconds);
    ~CSoakLog();
    CSoakLog(const CSoakLog&) = delete;
    CSoakLog& operator=(const CSoakLog&) = delete;

    // An action about to run; the watchdog's clock starts again.
    void Begin(const std::string& action);
    // The action has returned.
    void End();
    // Prints the failure with the seed and the last actions to standard error.
    void Fail(const std::string& reason);
    // The host's process, whose stacks are printed with this one's on a hang.
    void SetHostProcess(int64_t pid) { m_nHostPid = pid; }

    uint64_t Actions() const { return m_nActions; }

private:
    enum class EWhere
    {
        eBetweenActions,
        eInAction,
        eAfterSession
    };

    void Format();
    void Watch();

    uint64_t m_nSeed;
    int m_nHangSeconds;
    uint64_t m_nActions = 0;
    EWhere m_eWhere = EWhere::eBetweenActions;
    std::deque<std::string> m_lastActions;
    std::atomic<int64_t> m_nStartedMs{-1};
    std::atomic<int64_t> m_nHostPid{0};
    std::atomic<bool> m_bStop{false};
    std::thread m_watchdog;
};
