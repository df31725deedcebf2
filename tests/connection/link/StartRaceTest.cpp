// A user's slave studio started at the same moment as a host's Initialise: exactly one studio
// serves the host, whichever starts first.

#include "link/HostSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace linktest;

namespace {

// The test peer started as the user's "slave" studio, with an event log of its own.
class SlaveStudio
{
public:
    explicit SlaveStudio(const std::string& log)
    {
        std::vector<std::string> vars{"ZARIM_PEER_LOG=" + log};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ZARIM_", 6) != 0)
                vars.push_back(*e);
        std::vector<char*> envp;
        for (std::string& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = ZARIM_PEER_PROGRAM;
        std::string mode = "slave";
        char* argv[] = {program.data(), mode.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
    }

    ~SlaveStudio()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            WaitExit(10000);
        }
    }

    SlaveStudio(const SlaveStudio&) = delete;
    SlaveStudio& operator=(const SlaveStudio&) = delete;

    bool Running() const { return m_pid > 0; }

    // Reaps it once it has ended; its exit status is kept.
    bool WaitExit(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    int ExitCode() const { return m_exitCode; }

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
};

size_t LiveChildren(pid_t parent)
{
    size_t live = 0;
    for (const std::string& child : Children(parent))
        live += child.back() != 'Z' ? 1 : 0;
    return live;
}

bool HasEvent(const std::string& log, const std::string& event)
{
    for (const std::string& line : ReadLines(log))
        if (line == event)
            return true;
    return false;
}

// Fifty rounds: the slave start a little before or after the host's Initialise (0 to 9.6 ms
// apart, both ways), so that some land inside the library's look for a studio and its start of
// one. Each round ends with exactly one studio, which the host reaches and ends with its exit;
// a slave started first is that studio, and a slave start that came second says so and ends.
TEST(StartRaceTest, ASlaveStartAtTheHostsInitialiseGivesOneStudio)
{
    for (int round = 0; round < 50; ++round) {
        const bool slaveFirst = round % 2 == 0;
        const auto apart = std::chrono::microseconds((round / 2) * 400);
        const std::string where = "round " + std::to_string(round) +
                                  (slaveFirst ? ", slave first by " : ", host first by ") +
                                  std::to_string(apart.count()) + " us";
        const std::string dir = TempDir();
        ASSERT_FALSE(dir.empty());
        const std::string slaveLog = dir + "/slave.log";
        HostSim host(ZARIM_HOST_LIBRARY, dir);
        ASSERT_EQ(host.Expect("loaded"), "loaded");

        std::unique_ptr<SlaveStudio> slave;
        if (slaveFirst)
            slave = std::make_unique<SlaveStudio>(slaveLog);
        else
            host.Send("init 15 RaceHost 1.0");
        std::this_thread::sleep_for(apart);
        if (slaveFirst)
            host.Send("init 15 RaceHost 1.0");
        else
            slave = std::make_unique<SlaveStudio>(slaveLog);
        ASSERT_TRUE(slave->Running()) << where;
        ASSERT_EQ(host.Expect("init -> ", 60000), "init -> ZARIM_OK") << where;

        // The slave has decided once it holds the studio lock or has ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!HasEvent(slaveLog, "studio") && !slave->WaitExit(0) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const bool slaveServes = slave->Running();
        const size_t studios = (slaveServes ? 1 : 0) + LiveChildren(host.Pid());
        ASSERT_EQ(studios, 1u) << where << ": the slave " << (slaveServes ? "runs" : "ended")
                               << ", the library started " << LiveChildren(host.Pid());
        if (!slaveServes) {
            EXPECT_TRUE(slave->ExitCode() == 5 && HasEvent(slaveLog, "refused"))
                << where << ": exit " << slave->ExitCode();
        }
        if (slaveFirst) {
            EXPECT_TRUE(slaveServes) << where << ": the host did not take the slave started first";
        }

        EXPECT_EQ(host.Run("visible"), "visible -> ZARIM_OK true") << where;
        EXPECT_EQ(host.Run("exit"), "exit -> ZARIM_OK") << where;
        EXPECT_TRUE(slave->WaitExit(10000)) << where << ": the slave did not get the exit";
    }
}

} // namespace
