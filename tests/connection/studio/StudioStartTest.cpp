// The real studio program and the real library in host processes: a user's slave start that a
// host's Initialise meets while the studio is still starting, and a host that unloads the library
// without Exit.

#include "link/HostSimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace linktest;

namespace {

// A process of the test, with a pipe to its input and, when asked, one from its output.
class Child
{
public:
    Child(std::vector<std::string> arguments, bool piped)
    {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (piped && pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (const int end : {in[0], out[1]})
            if (end >= 0)
                close(end);
        m_in = in[1];
        m_out = out[0];
    }

    ~Child()
    {
        CloseInput();
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            WaitExit(10000);
        }
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }

    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // The next line of its output, or "<timeout>".
    std::string ReadLine(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = m_partial.find('\n');
            if (end != std::string::npos) {
                const std::string line = m_partial.substr(0, end);
                m_partial.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            char buffer[1024];
            ssize_t n = 0;
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
                (n = read(m_out, buffer, sizeof buffer)) <= 0)
                return "<timeout>";
            m_partial.append(buffer, static_cast<size_t>(n));
        }
    }

    // Waits for it to end and reaps it; its wait status is in status.
    bool WaitExit(int timeoutMs, int* status = nullptr)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int ended = 0;
        while (m_pid > 0) {
            if (waitpid(m_pid, &ended, WNOHANG) == m_pid) {
                m_pid = -1;
                if (status)
                    *status = ended;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_partial;
};

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

void KillChildren(pid_t parent)
{
    for (const std::string& child : Children(parent))
        kill(std::atoi(child.c_str()), SIGKILL);
}

struct RaceCase
{
    const char* name;
    int delayMs;
};

void PrintTo(const RaceCase& race, std::ostream* out)
{
    *out << race.name;
}

class SlaveStartRace : public ::testing::TestWithParam<RaceCase>
{
};

// A user starts "Lumerin5 slave"; a host initialises within 0.3 s, while the studio is still
// starting. The host's library starts no studio of its own: it connects to the user's, whose
// window is shown (a studio the library starts stays hidden), and its exit ends that studio.
TEST_P(SlaveStartRace, TheHostConnectsToTheStartingStudioAndStartsNoOther)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    Child slave({LUMERIN5_PROGRAM, "slave"}, false);
    ASSERT_GT(slave.Pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().delayMs));

    HostSim host(CONNECTION_LIBRARY, dir);
    ASSERT_EQ(host.Expect("loaded"), "loaded");
    host.Send("init 15 RaceHost 1.0");
    EXPECT_EQ(host.Expect("init -> ", 180000), "init -> ZARIM_OK");
    const std::vector<std::string> started = Children(host.Pid());
    EXPECT_TRUE(started.empty()) << "the host started studios: " << Joined(started);
    EXPECT_EQ(host.Run("visible"), "visible -> ZARIM_OK true");
    EXPECT_EQ(host.Run("exit"), "exit -> ZARIM_OK");
    EXPECT_TRUE(slave.WaitExit(60000)) << "the user's studio did not get the host's exit";
    KillChildren(host.Pid());
}

INSTANTIATE_TEST_SUITE_P(
    Delays, SlaveStartRace,
    ::testing::Values(RaceCase{"At0ms", 0}, RaceCase{"At150ms", 150}, RaceCase{"At300ms", 300}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

// A host that initialises (the library starts the studio, its window hidden) and unloads the
// library without Exit, then lives on: within seconds the studio has ended and been reaped, no
// zombie left.
TEST(UnloadWithoutExit, EndsAndReapsTheStudioTheLibraryStarted)
{
    Child host({ZARIM_RELOAD_HOST, CONNECTION_LIBRARY, "1", "init", "stay"}, true);
    ASSERT_GT(host.Pid(), 0);
    // The library and the studio print to the host's output too, maybe within the same line.
    std::string cycle;
    while (cycle.find("cycle ") == std::string::npos && cycle != "<timeout>")
        cycle = host.ReadLine(180000);
    EXPECT_NE(cycle.find("cycle 0 init 0 unloaded "), std::string::npos) << cycle;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::vector<std::string> left = Children(host.Pid());
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = Children(host.Pid());
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << Joined(left);
    int status = 0;
    EXPECT_FALSE(host.WaitExit(0, &status)) << "the host ended with wait status " << status;
    KillChildren(host.Pid());

    host.CloseInput();
    ASSERT_TRUE(host.WaitExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

} // namespace
