#pragma once

// Runs hostsim with a copy of the connection library against the test peer, and reads what
// both print: hostsim's output lines and the peer's event log.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace linktest {

inline std::string TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/link.XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char b = static_cast<const unsigned char*>(data)[i];
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

inline std::string HexU32(uint32_t value)
{
    return Hex(&value, 4);
}

// The children of a process, each as "PID STATE" (state 'Z' for a zombie).
inline std::vector<std::string> Children(pid_t parent)
{
    std::vector<std::string> children;
    DIR* processes = opendir("/proc");
    if (!processes)
        return children;
    while (const dirent* entry = readdir(processes)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::vector<std::string> lines =
            ReadLines("/proc/" + std::to_string(pid) + "/stat");
        const size_t at = lines.empty() ? std::string::npos : lines[0].rfind(") ");
        if (at == std::string::npos)
            continue;
        // ") STATE PPID ..."
        const char state = lines[0][at + 2];
        if (std::atoi(lines[0].c_str() + at + 4) == parent)
            children.push_back(std::to_string(pid) + " " + state);
    }
    closedir(processes);
    return children;
}

class HostSim
{
public:
    // env: extra variables ("NAME=value") for hostsim and so for the peer it starts.
    HostSim(const std::string& library, const std::string& dir,
            const std::vector<std::string>& env = {})
        : m_dir(dir)
    {
        m_peerLog = dir + "/peer.log";
        m_control = dir + "/control";
        mkfifo(m_control.c_str(), 0600);
        std::vector<std::string> vars{"ZARIM_LOG_FILE=" + dir + "/lib",
                                      "ZARIM_PEER_LOG=" + m_peerLog,
                                      "ZARIM_PEER_CONTROL=" + m_control};
        vars.insert(vars.end(), env.begin(), env.end());
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ZARIM_", 6) != 0)
                vars.push_back(*e);
        std::vector<char*> envp;
        for (std::string& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);

        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string exe = ZARIM_HOSTSIM;
        std::string lib = library;
        char* argv[] = {exe.data(), lib.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }

    // A hostsim the test did not kill must end cleanly on "quit": a crash, a hang or a
    // sanitizer's exit code fails the test.
    ~HostSim()
    {
        if (m_pid > 0) {
            Send("quit");
            // A sanitizer's leak check at exit can take seconds.
            if (!WaitExit(60000)) {
                kill(m_pid, SIGKILL);
                WaitExit(10000);
            }
            EXPECT_TRUE(WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0)
                << "hostsim ended with wait status " << m_status;
        }
        KillPeer();
        close(m_in);
        close(m_out);
    }

    HostSim(const HostSim&) = delete;
    HostSim& operator=(const HostSim&) = delete;

    void Send(const std::string& command)
    {
        const std::string line = command + "\n";
        if (write(m_in, line.data(), line.size()) < 0)
            return;
    }

    // The next output line holding prefix, from the prefix on: the library writes the error
    // text of a failed exchange to standard output without a line end, so a result line may
    // follow such a text.
    std::string Expect(const std::string& prefix, int timeoutMs = 30000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (size_t i = m_consumed; i < m_lines.size(); ++i) {
                const size_t at = m_lines[i].find(prefix);
                if (at != std::string::npos) {
                    m_consumed = i + 1;
                    return m_lines[i].substr(at);
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count())))
                return "<timeout waiting for " + prefix + ">";
        }
    }

    // Runs one command and returns its result line ("cmd -> CODE ...").
    std::string Run(const std::string& command)
    {
        Send(command);
        return Expect(command.substr(0, command.find(' ')) + " -> ");
    }

    // Sends a command line to the peer's control FIFO.
    void Peer(const std::string& command)
    {
        const int fd = open(m_control.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        const std::string line = command + "\n";
        if (write(fd, line.data(), line.size()) < 0) {
        }
        close(fd);
    }

    std::vector<std::string> PeerEvents(const std::string& prefix) const
    {
        std::vector<std::string> events;
        for (const std::string& line : ReadLines(m_peerLog))
            if (line.rfind(prefix, 0) == 0)
                events.push_back(line.substr(prefix.size()));
        return events;
    }

    // The peer's next event with this prefix after those already seen, waiting for it.
    std::string WaitPeerEvent(const std::string& prefix, size_t index, int timeoutMs = 30000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> events = PeerEvents(prefix);
            if (events.size() > index)
                return events[index];
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "<timeout>";
    }

    // The frames the peer received, as hex.
    std::vector<std::string> Requests() const { return PeerEvents("request "); }

    std::vector<std::string> LogLines() const { return ReadLines(m_dir + "/lib.Live.log"); }

    bool LogHas(const std::string& text) const
    {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    void KillPeer()
    {
        for (const std::string& pid : PeerEvents("pid ")) {
            const pid_t peer = std::atoi(pid.c_str());
            if (peer > 0)
                kill(peer, SIGKILL);
        }
    }

    // Ends hostsim at once, as kill -9 does; the program it started goes on.
    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            WaitExit(10000);
        }
    }

    pid_t Pid() const { return m_pid; }

    bool WaitExit(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    bool ReadMore(int timeoutMs)
    {
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_partial.append(buffer, static_cast<size_t>(n));
        size_t end = 0;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
        return true;
    }

    std::string m_dir, m_peerLog, m_control, m_partial;
    std::vector<std::string> m_lines;
    size_t m_consumed = 0;
    pid_t m_pid = -1;
    int m_status = 0;
    int m_in = -1, m_out = -1;
};

// The request frame the library should send: tag, version, id, length, payload.
inline std::string Frame(uint32_t version, uint32_t id, const std::string& payloadHex)
{
    return Hex("ZARIM_BIN", 9) + HexU32(version) + HexU32(id) +
           HexU32(static_cast<uint32_t>(payloadHex.size() / 2)) + payloadHex;
}

} // namespace linktest
