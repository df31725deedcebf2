#include "pictures/decoder/PictureServer.h"

#include "pictures/CPictureHeader.h"
#include "pictures/DescriptorMessage.h"
#include "pictures/decoder/PictureDecoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace PictureDecoderProcess;

namespace {

// Descriptors a keeper holds besides those of its decoding process: where it tells how that
// process ended, and a pidfd of the prepared process.
constexpr int kStatusDescriptor = kMessageDescriptor + 1;
constexpr int kPreparedPidfdDescriptor = kMessageDescriptor + 2;

// A decoding under way: its keeper, and the socket its end is told on.
struct CDecoding
{
    pid_t m_nPid = -1;
    int m_nPidfd = -1;
    int m_nReply = -1;
    // Where the keeper tells how the decoding process ended.
    int m_nStatus = -1;
};

// The descriptors at the numbers a keeper has them: the file, the pixels and the message pipe
// as its decoding process has them, then the keeper's own; no other but the standard three,
// which read and write nothing (a sanitizer's reports still go to the studio's error output).
bool PlaceDescriptors(const int received[kRequestDescriptors], int status, int server)
{
    const int given[] = {received[0], received[1], received[2], status, server};
    const int places[] = {kFileDescriptor, kPixelsDescriptor, kMessageDescriptor,
                          kStatusDescriptor, kPreparedPidfdDescriptor};
    constexpr int kCount = sizeof places / sizeof places[0];
    int moved[kCount] = {};
    for (int i = 0; i < kCount; ++i)
        if ((moved[i] = ::fcntl(given[i], F_DUPFD, kPreparedPidfdDescriptor + 1)) < 0)
            return false;
    for (int i = 0; i < kCount; ++i)
        if (::dup2(moved[i], places[i]) != places[i])
            return false;
    const int none = ::open("/dev/null", O_RDWR);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int quiet = 2;
#else
    const int quiet = 3;
#endif
    for (int standard = 0; standard < quiet; ++standard)
        if (none < 0 || ::dup2(none, standard) != standard)
            return false;
    return ::close_range(kPreparedPidfdDescriptor + 1, ~0u, 0) == 0;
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

// The processes this one is the parent of, as the kernel lists them.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    std::ifstream listed("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    for (pid_t child = 0; listed >> child;)
        children.push_back(child);
    return children;
}

// Every child of this process but those kept: killed and reaped, and again for those that
// came to this process (its reaper) as their parents ended, until none is left. With none kept,
// until the kernel tells of no child at all, which a listing made as children come may miss.
void EndChildren(const std::vector<pid_t>& kept)
{
    for (;;) {
        std::vector<pid_t> ending = Children();
        ending.erase(std::remove_if(ending.begin(), ending.end(),
                                    [&kept](pid_t child) {
                                        return std::find(kept.begin(), kept.end(), child) !=
                                               kept.end();
                                    }),
                     ending.end());
        if (ending.empty()) {
            if (!kept.empty() || (::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD))
                return;
            continue;
        }
        for (const pid_t child : ending)
            ::kill(child, SIGKILL);
        for (const pid_t child : ending)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
}

[[noreturn]] void RunDecoding(const CDecodeRequest& request, pid_t keeper,
                              const std::function<int(const CPictureRequest&)>& decode)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper || ::close_range(kStatusDescriptor, ~0u, 0) != 0)
        ::_exit(2);
    if (!TakeLimits(request))
        ::_exit(RefusePicture(std::string("its limits cannot be set: ") + std::strerror(errno)));
    ::_exit(decode({request.m_szFormat, request.m_szChannels, request.m_szName}));
}

// A keeper's end with every process of its decoding. In a PID namespace of its own the keeper
// is its first process, whose end the kernel makes the end of every other; else it is their
// reaper and ends them itself.
[[noreturn]] void EndKeeper(pid_t keeper, int code)
{
    if (keeper != 1)
        EndChildren({});
    ::_exit(code);
}

// The keeper of one decoding: forks the decoding process, and once that has ended, tells how
// on kStatusDescriptor when every other process that decoding forked has ended too. Should the
// prepared process end first, nothing of the decoding outlives it.
[[noreturn]] void RunKeeper(const CDecodeRequest& request, const int received[], int status,
                            int server, const std::function<int(const CPictureRequest&)>& decode)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (!PlaceDescriptors(received, status, server))
        ::_exit(2);
    const pid_t keeper = ::getpid();
    const pid_t decoding = ::fork();
    if (decoding == 0)
        RunDecoding(request, keeper, decode);
    if (decoding < 0)
        ::_exit(RefusePicture(std::string("its decoding process cannot start: ") +
                              std::strerror(errno)));
    const int watched = static_cast<int>(::syscall(SYS_pidfd_open, decoding, 0));
    if (watched < 0) {
        const int number = errno;
        ::kill(decoding, SIGKILL);
        RefusePicture(std::string("its decoding process cannot be watched: ") +
                      std::strerror(number));
        EndKeeper(keeper, 1);
    }
    ::close_range(kFileDescriptor, kMessageDescriptor, 0);
    pollfd waits[] = {{kPreparedPidfdDescriptor, POLLIN, 0}, {watched, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            EndKeeper(keeper, 2);
        if (waits[0].revents != 0)
            EndKeeper(keeper, 2);
        if (waits[1].revents != 0)
            break;
    }
    int told = 0;
    while (::waitpid(decoding, &told, 0) < 0) {
        if (errno != EINTR)
            EndKeeper(keeper, 2);
    }
    ::close(kPreparedPidfdDescriptor);
    if (keeper != 1)
        EndChildren({});
    static_cast<void>(::write(kStatusDescriptor, &told, sizeof told));
    ::_exit(0);
}

// A keeper in a PID namespace of its own where the kernel makes one and namespaces are used
// (from this process's one thread, a raw clone is a fork), else forked.
pid_t StartKeeper(bool namespaces)
{
    const long child = namespaces ? ::syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, nullptr,
                                              nullptr, nullptr, nullptr)
                                  : -1;
    return child >= 0 ? static_cast<pid_t>(child) : ::fork();
}

// Once a keeper has ended (its pidfd told so), and with it every process of its decoding: the
// keeper reaped, whatever came to this process from it ended, and the studio told how the
// decoding process ended (or the keeper, when it could not tell).
void Finish(const CDecoding& decoding, const std::vector<CDecoding>& running)
{
    int status = 0;
    rusage usage = {};
    while (::wait4(decoding.m_nPid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::vector<pid_t> kept;
    for (const CDecoding& other : running)
        if (other.m_nPid != decoding.m_nPid)
            kept.push_back(other.m_nPid);
    EndChildren(kept);
    int told = 0;
    if (::read(decoding.m_nStatus, &told, sizeof told) == static_cast<ssize_t>(sizeof told))
        status = told;
    CDecodeEnded ended;
    ended.m_nStatus = status;
    ended.m_nProcessorMicroseconds =
        static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000u +
        static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    ::send(decoding.m_nReply, &ended, sizeof ended, MSG_NOSIGNAL);
    ::close(decoding.m_nReply);
    ::close(decoding.m_nPidfd);
    ::close(decoding.m_nStatus);
}

// How long the threads a library started as it loaded may stand still before this process
// takes them for threads that never end: well below the 5 s the studio waits for an answer.
constexpr double kThreadsStuckSeconds = 2.5;

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer's run-time keeps a thread of its own.
constexpr size_t kOwnThreads = 2;
#else
constexpr size_t kOwnThreads = 1;
#endif

// The threads of this process, as the kernel lists them; 0 when it cannot tell.
size_t ThreadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    size_t count = 0;
    for (const dirent* task = tasks ? ::readdir(tasks) : nullptr; task; task = ::readdir(tasks))
        count += task->d_name[0] != '.';
    if (tasks)
        ::closedir(tasks);
    return count;
}

// The seconds the other threads of this process have run or waited to run, added up.
double OtherThreadsBusySeconds()
{
    const std::string own = std::to_string(::gettid());
    double seconds = 0.0;
    DIR* tasks = ::opendir("/proc/self/task");
    for (const dirent* task = tasks ? ::readdir(tasks) : nullptr; task; task = ::readdir(tasks)) {
        if (task->d_name[0] == '.' || own == task->d_name)
            continue;
        std::ifstream times(std::string("/proc/self/task/") + task->d_name + "/schedstat");
        unsigned long long running = 0, waiting = 0;
        if (times >> running >> waiting)
            seconds += static_cast<double>(running + waiting) * 1e-9;
    }
    if (tasks)
        ::closedir(tasks);
    return seconds;
}

// Waits until this process is its one thread: those its libraries started as they loaded have
// ended. A fork beside another thread copies the locks that thread holds (the allocator's, a
// library's) into a process where no one lets them go. False once the other threads have stood
// still (asleep, neither running nor waiting to run) for kThreadsStuck in all: a thread that
// never ends, beside which this process never forks.
bool AwaitOneThread()
{
    using Clock = std::chrono::steady_clock;
    const timespec moment = {0, 2000000};
    double busy = OtherThreadsBusySeconds();
    Clock::time_point at = Clock::now();
    double still = 0.0;
    while (ThreadCount() > kOwnThreads) {
        ::nanosleep(&moment, nullptr);
        const double nowBusy = OtherThreadsBusySeconds();
        const Clock::time_point now = Clock::now();
        still += std::max(0.0, std::chrono::duration<double>(now - at).count() -
                                   std::max(0.0, nowBusy - busy));
        busy = nowBusy;
        at = now;
        if (still >= kThreadsStuckSeconds)
            return false;
    }
    return true;
}

// Takes one request and starts its keeper, once this process is its one thread. False when the
// studio has closed its end.
bool TakeRequest(std::vector<CDecoding>& running, int server, bool namespaces,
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
    int status[2] = {-1, -1};
    if (got != static_cast<ssize_t>(sizeof request) || received.size() != kRequestDescriptors ||
        truncated || ::pipe2(status, O_CLOEXEC) != 0) {
        closeReceived(0);
        return true;
    }
    request.m_szFormat[sizeof request.m_szFormat - 1] = '\0';
    request.m_szChannels[sizeof request.m_szChannels - 1] = '\0';
    request.m_szName[sizeof request.m_szName - 1] = '\0';
    // The request goes unanswered with the process: the studio starts a fresh one for it.
    if (!AwaitOneThread())
        ::_exit(kNoForkStatus);
    const pid_t child = StartKeeper(namespaces);
    if (child == 0)
        RunKeeper(request, received.data(), status[1], server, decode);
    ::close(status[1]);
    CDecoding decoding;
    decoding.m_nPid = child;
    decoding.m_nReply = received[kRequestDescriptors - 1];
    decoding.m_nStatus = status[0];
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
        ::close(decoding.m_nStatus);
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

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path);
    return static_cast<bool>(file << text << std::flush);
}

// A process that is not root makes PID namespaces in a user namespace of its own, in which
// its user and group are its own. Where the kernel allows none, nothing changes.
void EnterUserNamespace()
{
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (user == 0 || ::unshare(CLONE_NEWUSER) != 0)
        return;
    WriteText("/proc/self/setgroups", "deny");
    WriteText("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1");
    WriteText("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1");
}

} // namespace

int ServePictures(const std::function<int(const CPictureRequest&)>& decode)
{
    ::fcntl(kServerDescriptor, F_SETFD, FD_CLOEXEC);
    // LUMERIN_PICTURE_NO_NAMESPACES=1 keeps every process in the namespaces this one has, as
    // where the kernel makes none. So does the thread sanitizer, whose run-time a raw clone
    // leaves with its locks held by a thread the keeper does not have.
#if defined(__SANITIZE_THREAD__)
    const bool namespaces = false;
#else
    const char* plain = std::getenv("LUMERIN_PICTURE_NO_NAMESPACES");
    const bool namespaces = !plain || std::strcmp(plain, "1") != 0;
#endif
    if (namespaces)
        EnterUserNamespace();
    // A keeper whose parent ended comes here, to be ended with whatever it left.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Readable once this process has ended: a keeper started as it ends starts nothing.
    const int server = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (server < 0)
        return 2;
    std::vector<CDecoding> running;
    std::vector<pollfd> waits;
    bool serving = true;
    while (serving) {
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
                Finish(running[i], running);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (waits[0].revents != 0)
            serving = TakeRequest(running, server, namespaces, decode);
    }
    // The studio has gone: nothing of its requests stays behind.
    for (const CDecoding& decoding : running)
        ::kill(decoding.m_nPid, SIGKILL);
    for (const CDecoding& decoding : running)
        Finish(decoding, running);
    return 0;
}
