/*
 * Runs the peer program as a child process with two pipes, one into its stdin and one out of its
 * stdout. A test calls Start, then WaitReady, and later ends the peer by closing its input or by a
 * signal. HasExited and Wait both collect the exit status and share it through the same members,
 * so either may come first. The destructor kills and collects a peer that is still running.
 */
#pragma once

// Starts the channel tests' peer program and talks to it through its stdin and stdout.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zarimtest {

class PeerProcess
{
public:
    PeerProcess() = default;
    // A copy would close the same descriptors and signal the same process a second time.
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        CloseInput();
        if (m_out >= 0)
            close(m_out);
    }

    // env entries ("NAME=value") replace the variables of the same name.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
    {
        int in[2], out[2];
        // Close-on-exec keeps this process's pipe ends out of the peer. With its own copy of
        // in[1], the peer would never see its stdin end. The duplicates made at 0 and 1 below do
        // stay open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> all{ZARIM_SHM_PEER_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables(env);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // The name keeps its "=", so an entry for "AB=" does not replace "ABC=1".
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : env)
                replaced = replaced || own.compare(0, name.size(), name) == 0;
            if (!replaced)
                variables.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // While this process held the write end, reading would not report the end of output after
        // the peer died.
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        // After a failed spawn the pid is unspecified; -1 keeps the other methods from using it.
        if (rc != 0)
            m_pid = -1;
        return rc == 0;
    }

    // True once the peer printed "ready" (its end runs).
    bool WaitReady(int timeoutMs = 30000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string text;
        // The word may arrive split over several reads, so the text is gathered; the deadline
        // covers all of them together.
        while (text.find("ready\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[64];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            // Zero means that the peer closed its stdout, usually by exiting, before it was ready.
            if (n <= 0)
                return false;
            text.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    void Kill() { Signal(SIGKILL); }

    void Signal(int signal)
    {
        if (m_pid > 0)
            kill(m_pid, signal);
    }

    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        // Makes a second call harmless, such as the destructor's.
        m_in = -1;
    }

    bool HasExited()
    {
        int status = 0;
        if (m_pid <= 0)
            return true;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        // Once collected, the pid may be given to another process, so it is forgotten before a
        // later signal could hit that one.
        m_pid = -1;
        m_status = status;
        return true;
    }

    // The exit code, or 128 + signal.
    int Wait()
    {
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
            m_status = status;
        }
        // A peer ended by SIGKILL, signal 9, gives 137. Repeated calls return the stored result.
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = 0;
};

} // namespace zarimtest
