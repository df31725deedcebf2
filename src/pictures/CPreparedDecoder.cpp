#include "pictures/CPreparedDecoder.h"

#include "pictures/DescriptorMessage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

using namespace PictureDecoderProcess;

namespace {

constexpr const char* kProgramName = "lumerin5-picture-decoder";

// The decoder beside the running program: no other is ever run.
const std::string& DecoderProgram()
{
    static const std::string program = [] {
        std::vector<char> self(PATH_MAX + 1);
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
        const std::string path(self.data(), static_cast<size_t>(std::max<ssize_t>(length, 0)));
        return path.substr(0, path.rfind('/') + 1) + kProgramName;
    }();
    return program;
}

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

} // namespace

CPreparedDecoder& CPreparedDecoder::Instance()
{
    static CPreparedDecoder decoder;
    return decoder;
}

bool CPreparedDecoder::Start(std::string& error)
{
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("the decoder process cannot start: ") + std::strerror(errno);
        return false;
    }
    CDescriptor ours{pair[0]};
    CDescriptor theirs{pair[1]};
    // A copy above the number the process gets, so that the dup2 always makes a new one.
    CDescriptor source{::fcntl(theirs.m_n, F_DUPFD_CLOEXEC, kServerDescriptor + 1)};
    if (source.m_n < 0) {
        error = std::string("the decoder process cannot start: ") + std::strerror(errno);
        return false;
    }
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
    const std::string& program = DecoderProgram();
    const char* arguments[] = {program.c_str(), kServeArgument, nullptr};
    pid_t child = -1;
    const int started = ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                                      const_cast<char* const*>(arguments), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        error = "the decoder process " + program + " cannot start: " + std::strerror(started);
        return false;
    }
    m_nPid = child;
    m_nSocket = ours.m_n;
    ours.m_n = -1;
    return true;
}

void CPreparedDecoder::Stop()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
    if (m_nPid > 0) {
        ::kill(m_nPid, SIGKILL);
        while (::waitpid(m_nPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_nPid = -1;
}

bool CPreparedDecoder::Send(const CDecodeRequest& request,
                            const int (&descriptors)[kRequestDescriptors], std::string& error)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // A process that has gone since the last request is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_nSocket < 0 && !Start(error))
            return false;
        const ssize_t sent = SendWithDescriptors(m_nSocket, &request, sizeof request, descriptors);
        if (sent == static_cast<ssize_t>(sizeof request))
            return true;
        error = "the decoder process " + DecoderProgram() + " takes no request: " +
                std::strerror(sent < 0 ? errno : EMSGSIZE);
        Stop();
    }
    return false;
}

std::string CPreparedDecoder::Ended()
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_nPid <= 0)
        return std::string();
    // The answer's end closes as the process ends: it is reaped a moment after.
    int status = 0;
    for (int tries = 0; ::waitpid(m_nPid, &status, WNOHANG) != m_nPid; ++tries) {
        if (tries == 100)
            return std::string();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_nPid = -1;
    Stop();
    return "the decoder process " + DecoderProgram() + " ended " +
           (WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                              : std::string("by signal: ") + strsignal(WTERMSIG(status)));
}

void CPreparedDecoder::Abandon()
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    Stop();
}
