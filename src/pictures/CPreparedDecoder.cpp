#include "pictures/CPreparedDecoder.h"

#include "pictures/DescriptorMessage.h"
#include "pictures/InheritedLimits.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

using namespace PictureDecoderProcess;

namespace {

constexpr const char* kProgramName = "lumerin5-picture-decoder";

// Closes a descriptor when it goes.
struct CDescriptor
{
    int m_n = -1;
    ~CDescriptor()
    {
        if (m_n >= 0)
            ::close(m_n);
    }
};

// Whether the descriptor is readable before the time given.
bool ReadableBy(int descriptor, std::chrono::steady_clock::time_point until)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        pollfd wait = {descriptor, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        const int ready =
            ::poll(&wait, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Reaps the process the moment it ends, on a thread of its own that owns a copy of its pidfd
// and tells how it ended (a siginfo_t, nothing when it could not be told) on a socket that it
// closes then. The other end, which never blocks; -1 when no thread can be had.
int StartReaper(int pidfd)
{
    int told[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, told) != 0)
        return -1;
    const int watched = ::fcntl(pidfd, F_DUPFD_CLOEXEC, 0);
    if (watched >= 0) {
        try {
            std::thread([watched, writing = told[1]] {
                siginfo_t info = {};
                int reaped = -1;
                while ((reaped = ::waitid(P_PIDFD, static_cast<id_t>(watched), &info,
                                          WEXITED)) < 0 &&
                       errno == EINTR) {
                }
                if (reaped == 0)
                    ::send(writing, &info, sizeof info, MSG_NOSIGNAL);
                ::close(writing);
                ::close(watched);
            }).detach();
            return told[0];
        } catch (const std::system_error&) {
        }
        ::close(watched);
    }
    ::close(told[0]);
    ::close(told[1]);
    return -1;
}

} // namespace

class CPreparedDecoder::CProcess
{
public:
    CProcess(pid_t pid, int pidfd, int socket)
        : m_nPid(pid), m_nPidfd(pidfd), m_nSocket(socket), m_nReaped(StartReaper(pidfd))
    {
    }
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    // Killed, and reaped here or, waited for up to a second, by its reaper.
    ~CProcess()
    {
        ::close(m_nSocket);
        ::syscall(SYS_pidfd_send_signal, m_nPidfd, SIGKILL, nullptr, 0);
        if (m_nReaped >= 0) {
            ReadableBy(m_nReaped, std::chrono::steady_clock::now() + std::chrono::seconds(1));
            ::close(m_nReaped);
        } else if (!m_bReaped) {
            siginfo_t info = {};
            while (::waitid(P_PIDFD, static_cast<id_t>(m_nPidfd), &info, WEXITED) < 0 &&
                   errno == EINTR) {
            }
        }
        ::close(m_nPidfd);
    }

    // Once it has ended, waited for until the time given with no lock held: how it ended;
    // empty while it runs.
    std::string Reap(std::chrono::steady_clock::time_point until)
    {
        ReadableBy(m_nReaped >= 0 ? m_nReaped : m_nPidfd, until);
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_bReaped) {
            siginfo_t info = {};
            if (m_nReaped >= 0) {
                const ssize_t got = ::recv(m_nReaped, &info, sizeof info, 0);
                if (got < 0 && (errno == EAGAIN || errno == EINTR))
                    return std::string();
                if (got != static_cast<ssize_t>(sizeof info))
                    info = {};
            } else if (::waitid(P_PIDFD, static_cast<id_t>(m_nPidfd), &info,
                                WEXITED | WNOHANG) != 0 ||
                       info.si_pid == 0) {
                return std::string();
            }
            m_bReaped = true;
            m_bCannotFork = info.si_pid != 0 && info.si_code == CLD_EXITED &&
                            info.si_status == kNoForkStatus;
            if (info.si_pid == 0)
                m_strEnded = "without a status";
            else if (info.si_code != CLD_EXITED)
                m_strEnded = std::string("by signal: ") + strsignal(info.si_status);
            else if (info.si_status == kNoForkStatus)
                m_strEnded = "as a thread that a library it loads started never ended, beside "
                             "which it cannot fork";
            else if (info.si_status == kNoThreadStatus)
                m_strEnded = std::string("as it started: a library it loads could not start a "
                                         "thread: ") +
                             std::strerror(EAGAIN) + InheritedNote(EAGAIN);
            else
                m_strEnded = "with status " + std::to_string(info.si_status);
        }
        return "the decoder process " + Program() + " ended " + m_strEnded;
    }

    // Whether it ended as it could not fork; false until reaped.
    bool CannotFork()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_bCannotFork;
    }

    // The text of a file of its folder in /proc; empty when it has ended (and its process id
    // may name another).
    std::string ProcFile(const char* name) const
    {
        std::ifstream file("/proc/" + std::to_string(m_nPid) + "/" + name);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        pollfd ended = {m_nPidfd, POLLIN, 0};
        return ::poll(&ended, 1, 0) == 0 ? text : std::string();
    }

    const pid_t m_nPid;
    const int m_nPidfd;
    const int m_nSocket;

private:
    // Where the reaper tells how it ended; -1 without a reaper.
    const int m_nReaped;
    std::mutex m_Mutex;
    bool m_bReaped = false;
    bool m_bCannotFork = false;
    std::string m_strEnded;
};

namespace {

// Starts the program beside this one: null with the reason when it cannot.
CPreparedDecoder::Process Start(std::string& error)
{
    const auto failed = [&error](int number) {
        error = "the decoder process " + CPreparedDecoder::Program() +
                " cannot start: " + std::strerror(number) + InheritedNote(number);
        return nullptr;
    };
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return failed(errno);
    CDescriptor ours{pair[0]};
    CDescriptor theirs{pair[1]};
    // A copy above the number the process gets, so that the dup2 always makes a new one.
    CDescriptor source{::fcntl(theirs.m_n, F_DUPFD_CLOEXEC, kServerDescriptor + 1)};
    if (source.m_n < 0)
        return failed(errno);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, source.m_n, kServerDescriptor);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kServerDescriptor + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string& program = CPreparedDecoder::Program();
    const char* arguments[] = {program.c_str(), kServeArgument, nullptr};
    // The image library reads its thread count as it loads: with one, it never starts a pool.
    static const char kOneThread[] = "OPENIMAGEIO_THREADS=1";
    std::vector<const char*> environment = {kOneThread};
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, kOneThread, sizeof "OPENIMAGEIO_THREADS=" - 1) != 0)
            environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t child = -1;
    const int started =
        ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                      const_cast<char* const*>(arguments),
                      const_cast<char* const*>(environment.data()));
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return failed(started);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd < 0) {
        const int number = errno;
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return failed(number);
    }
    auto process = std::make_shared<CPreparedDecoder::CProcess>(child, pidfd, ours.m_n);
    ours.m_n = -1;
    return process;
}

} // namespace

CPreparedDecoder& CPreparedDecoder::Instance()
{
    static CPreparedDecoder decoder;
    return decoder;
}

const std::string& CPreparedDecoder::Program()
{
    // The decoder beside the running program: no other is ever run.
    static const std::string program = [] {
        std::vector<char> self(PATH_MAX + 1);
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
        const std::string path(self.data(), static_cast<size_t>(std::max<ssize_t>(length, 0)));
        return path.substr(0, path.rfind('/') + 1) + kProgramName;
    }();
    return program;
}

bool CPreparedDecoder::Send(const CDecodeRequest& request,
                            const int (&descriptors)[kRequestDescriptors], Process& used,
                            std::string& error)
{
    // Those that take no request are killed once the lock is let go.
    Process gone[2];
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // A process that has gone since the last request is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_pCurrent && !(m_pCurrent = Start(error)))
            return false;
        const ssize_t sent =
            SendWithDescriptors(m_pCurrent->m_nSocket, &request, sizeof request, descriptors);
        if (sent == static_cast<ssize_t>(sizeof request)) {
            // A process gone since the last request is no reason for this one.
            error.clear();
            used = m_pCurrent;
            return true;
        }
        error = "the decoder process " + Program() + " takes no request: " +
                std::strerror(sent < 0 ? errno : EMSGSIZE);
        gone[attempt] = std::move(m_pCurrent);
    }
    return false;
}

std::string CPreparedDecoder::Ended(const Process& used)
{
    if (!used)
        return std::string();
    // The answer's end closes as the process ends: it is reaped a moment after.
    const std::string ended =
        used->Reap(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    if (!ended.empty())
        Abandon(used);
    return ended;
}

bool CPreparedDecoder::CannotFork(const Process& used)
{
    return used && used->CannotFork();
}

CPreparedDecoder::CProgress CPreparedDecoder::Progress(const Process& used)
{
    CProgress progress;
    if (!used)
        return progress;
    // Nanoseconds on the processor, then waiting for it.
    std::istringstream times(used->ProcFile("schedstat"));
    unsigned long long running = 0, waiting = 0;
    if (times >> running >> waiting)
        progress.m_dBusySeconds = static_cast<double>(running + waiting) * 1e-9;
    // The state, then the parent, group, session, terminal, its group, flags, minor faults and
    // those of its children, then the major faults; after the name, which may hold anything.
    const std::string stat = used->ProcFile("stat");
    const size_t named = stat.rfind(')');
    std::istringstream fields(named == std::string::npos ? std::string() : stat.substr(named + 1));
    char state = 0;
    std::string skipped;
    unsigned long long majorFaults = 0;
    if (fields >> state) {
        progress.m_bBlocked = state == 'D';
        for (int field = 0; field < 8; ++field)
            fields >> skipped;
        if (fields >> majorFaults)
            progress.m_nStorageReads += majorFaults;
    }
    std::istringstream io(used->ProcFile("io"));
    for (std::string line; std::getline(io, line);)
        if (line.rfind("read_bytes:", 0) == 0)
            progress.m_nStorageReads += std::strtoull(line.c_str() + 11, nullptr, 10);
    return progress;
}

unsigned long long CPreparedDecoder::AddressSpaceMegabytes(const Process& used)
{
    std::istringstream status(used ? used->ProcFile("status") : std::string());
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) >> 10;
    return 0;
}

void CPreparedDecoder::Abandon(const Process& used)
{
    Process gone;
    const std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pCurrent == used)
        gone = std::move(m_pCurrent);
}
