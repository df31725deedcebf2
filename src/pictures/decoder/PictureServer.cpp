#include "pictures/decoder/PictureServer.h"

#include "pictures/CPictureHeader.h"
#include "pictures/DescriptorMessage.h"
#include "pictures/decoder/PictureDecoding.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <vector>

using namespace PictureDecoderProcess;

namespace {

// A decoding process under way, and the socket its end is told on.
struct CDecoding
{
    pid_t m_nPid = -1;
    int m_nPidfd = -1;
    int m_nReply = -1;
};

// The file, the pixels and the message pipe at the numbers a decoding process has them; every
// other descriptor closed.
bool PlaceDescriptors(const int received[kRequestDescriptors])
{
    const int places[] = {kFileDescriptor, kPixelsDescriptor, kMessageDescriptor};
    int moved[3] = {};
    for (int i = 0; i < 3; ++i)
        if ((moved[i] = ::fcntl(received[i], F_DUPFD, kMessageDescriptor + 1)) < 0)
            return false;
    for (int i = 0; i < 3; ++i)
        if (::dup2(moved[i], places[i]) != places[i])
            return false;
    return ::close_range(kMessageDescriptor + 1, ~0u, 0) == 0;
}

// A limit, clamped to the hard limit inherited: setrlimit cannot raise that.
bool SetLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY) {
        soft = std::min(soft, limit.rlim_max);
        hard = std::min(hard, limit.rlim_max);
    }
    limit = {soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// The bytes of this process's address space (VmSize), 0 when it cannot be told.
rlim_t OwnAddressSpace()
{
    const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    char text[4096] = {};
    const ssize_t got = status >= 0 ? ::read(status, text, sizeof text - 1) : -1;
    if (status >= 0)
        ::close(status);
    const char* line = got > 0 ? std::strstr(text, "\nVmSize:") : nullptr;
    return line ? static_cast<rlim_t>(std::strtoull(line + 8, nullptr, 10)) << 10 : 0;
}

// The limits go first, before anything of the file is read. The processor time is the
// decoding's own, so neither a busy machine nor the studio's own work counts against it; the
// pixels' shared memory is a file, which the file-size limit bounds, as the address-space
// limit does not.
bool TakeLimits(const CDecodeRequest& request)
{
    const rlim_t seconds = request.m_nSeconds;
    const rlim_t bytes = static_cast<rlim_t>(request.m_nMemoryMegabytes) << 20;
    if (!SetLimit(RLIMIT_CORE, 0, 0) || !SetLimit(RLIMIT_CPU, seconds, seconds + 1) ||
        !SetLimit(RLIMIT_FSIZE, bytes, bytes))
        return false;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory does not fit an address-space limit. The limit is the
    // picture's: on top of what this process took from the prepared one, its libraries.
    const rlim_t own = OwnAddressSpace();
    if (!SetLimit(RLIMIT_AS, own + bytes, own + bytes))
        return false;
#endif
    // Few malloc arenas: each thread's own would reserve address space the limit counts.
    ::mallopt(M_ARENA_MAX, 2);
    return true;
}

[[noreturn]] void RunDecoding(const CDecodeRequest& request, const int received[],
                              pid_t server,
                              const std::function<int(const CPictureRequest&)>& decode)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != server || !PlaceDescriptors(received))
        ::_exit(2);
    if (!TakeLimits(request)) {
        const std::string reason = std::string("its limits cannot be set: ") + std::strerror(errno);
        SendPictureMessage(ePictureMessage::Error, reason.data(),
                           static_cast<uint32_t>(reason.size()));
        ::_exit(2);
    }
    ::_exit(decode({request.m_szFormat, request.m_szChannels, request.m_szName}));
}

// Once the decoding process has ended (its pidfd told so), and while it is still a zombie, so
// that its group's number is not taken by another: the group is killed, the process reaped,
// then every process of its group, which came to this one as their subreaper, and the studio
// told.
void Finish(const CDecoding& decoding)
{
    siginfo_t info = {};
    while (::waitid(P_PID, static_cast<id_t>(decoding.m_nPid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    ::kill(-decoding.m_nPid, SIGKILL);
    int status = 0;
    rusage usage = {};
    while (::wait4(decoding.m_nPid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    for (;;) {
        if (::waitpid(-decoding.m_nPid, nullptr, 0) < 0 && errno != EINTR)
            break;
    }
    CDecodeEnded ended;
    ended.m_nStatus = status;
    ended.m_nProcessorMicroseconds =
        static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000u +
        static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    ::send(decoding.m_nReply, &ended, sizeof ended, MSG_NOSIGNAL);
    ::close(decoding.m_nReply);
    ::close(decoding.m_nPidfd);
}

// Takes one request and starts its decoding process. False when the studio has closed its end.
bool TakeRequest(std::vector<CDecoding>& running,
                 const std::function<int(const CPictureRequest&)>& decode)
{
    CDecodeRequest request;
    std::vector<int> received;
    bool truncated = false;
    const ssize_t got = ReceiveWithDescriptors<kRequestDescriptors>(
        kServerDescriptor, &request, sizeof request, 0, received, truncated);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    const auto closeReceived = [&received](size_t from) {
        for (size_t i = from; i < received.size(); ++i)
            ::close(received[i]);
    };
    if (got != static_cast<ssize_t>(sizeof request) || received.size() != kRequestDescriptors ||
        truncated) {
        closeReceived(0);
        return true;
    }
    request.m_szFormat[sizeof request.m_szFormat - 1] = '\0';
    request.m_szChannels[sizeof request.m_szChannels - 1] = '\0';
    request.m_szName[sizeof request.m_szName - 1] = '\0';
    const pid_t server = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        RunDecoding(request, received.data(), server, decode);
    CDecoding decoding;
    decoding.m_nPid = child;
    decoding.m_nReply = received[kRequestDescriptors - 1];
    received.pop_back();
    closeReceived(0);
    if (child > 0) {
        ::setpgid(child, child);
        decoding.m_nPidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        if (decoding.m_nPidfd < 0)
            ::kill(child, SIGKILL);
    }
    if (decoding.m_nPidfd < 0) {
        // The studio sees its answer's end close without a word.
        if (child > 0)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        ::close(decoding.m_nReply);
        return true;
    }
    CDecodeStarted started;
    started.m_nPid = child;
    const int pidfd[] = {decoding.m_nPidfd};
    if (SendWithDescriptors(decoding.m_nReply, &started, sizeof started, pidfd) !=
        static_cast<ssize_t>(sizeof started))
        ::kill(child, SIGKILL);
    running.push_back(decoding);
    return true;
}

// Processes that left a decoding's group and have ended since: reaped, leaving the decodings
// under way to their own pidfds.
void ReapStrays(const std::vector<CDecoding>& running)
{
    for (;;) {
        siginfo_t info = {};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            return;
        for (const CDecoding& decoding : running)
            if (decoding.m_nPid == info.si_pid)
                return;
        ::waitpid(info.si_pid, nullptr, 0);
    }
}

} // namespace

int ServePictures(const std::function<int(const CPictureRequest&)>& decode)
{
    // What a decoding forks comes here when its parent ends, to be reaped with its group.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<CDecoding> running;
    std::vector<pollfd> waits;
    bool serving = true;
    while (serving) {
        ReapStrays(running);
        waits.assign(1, pollfd{kServerDescriptor, POLLIN, 0});
        for (const CDecoding& decoding : running)
            waits.push_back(pollfd{decoding.m_nPidfd, POLLIN, 0});
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (size_t i = running.size(); i-- > 0;) {
            if (waits[i + 1].revents != 0) {
                Finish(running[i]);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (waits[0].revents != 0)
            serving = TakeRequest(running, decode);
    }
    // The studio has gone: nothing of its requests stays behind.
    for (const CDecoding& decoding : running) {
        ::kill(decoding.m_nPid, SIGKILL);
        Finish(decoding);
    }
    return 0;
}
