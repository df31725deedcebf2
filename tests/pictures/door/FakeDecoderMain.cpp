// A picture decoder taken over by a hostile file: the prepared process and its limits are the
// real ones, but the decoding process misbehaves as the picture's name says, after the limits
// were taken. Any other name is decoded as the real decoder does. The one that goes quiet tells
// its process id in a file beside the picture; those that leave processes behind lock a file
// beside it. With FAKE_DECODER_MUTE set, the prepared process itself never answers; the other
// FAKE_DECODER_ variables slow its start down, or give it a thread of its own as it loads, one
// that never ends too.
#include "pictures/CPictureHeader.h"
#include "pictures/decoder/LoadingEnd.h"
#include "pictures/decoder/PictureDecoding.h"
#include "pictures/decoder/PictureServer.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace PictureDecoderProcess;

namespace {

// The threads this process started as it loaded that still run.
std::atomic<int> g_nLoadThreads{0};

// A slow start: longer than the 5 s a prepared process may stand still.
constexpr std::chrono::seconds kSlowStart(6);

std::string Stem(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.find('.'));
}

void Tell(const std::string& text)
{
    SendPictureMessage(ePictureMessage::Error, text.data(), static_cast<uint32_t>(text.size()));
}

// A 64 x 32 picture of the channels asked, sized and written but not sealed; a process that
// has left the group truncates and regrows the memory for a few seconds.
int Unsealed(const CPictureRequest& request)
{
    CPictureHeader header;
    header.m_nWidth = 64;
    header.m_nHeight = 32;
    header.m_nChannels = request.m_strChannels == "rgb" ? 3 : 4;
    header.m_nFileChannels = 3;
    header.m_nFileSampleBytes = 4;
    header.m_nFullWidth = 64;
    header.m_nFullHeight = 32;
    SendPictureMessage(ePictureMessage::Header, &header, sizeof header);
    const off_t bytes = off_t(64) * 32 * header.m_nChannels * sizeof(float);
    const std::vector<float> pixels(static_cast<size_t>(bytes) / sizeof(float), 0.5f);
    if (::ftruncate(kPixelsDescriptor, bytes) != 0 ||
        ::pwrite(kPixelsDescriptor, pixels.data(), static_cast<size_t>(bytes), 0) != bytes)
        return 1;
    if (::fork() == 0) {
        ::setsid();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (::ftruncate(kPixelsDescriptor, 0) != 0 ||
                ::ftruncate(kPixelsDescriptor, bytes) != 0)
                break;
        }
        ::_exit(0);
    }
    SendPictureMessage(ePictureMessage::Done, nullptr, 0);
    return 0;
}

// This process's id as the studio knows it: within a PID namespace of its own it has another.
// /proc is the studio's, and names it as the studio does.
pid_t StudiosIdOfThisProcess()
{
    char link[32] = {};
    if (::readlink("/proc/self", link, sizeof link - 1) <= 0)
        return -1;
    return static_cast<pid_t>(std::stol(link));
}

// The file beside the picture, named for it with ".alive", locked while any process that
// holds it lives: it is in place only once locked.
void HoldMarker(const CPictureRequest& request)
{
    const std::string marker = request.m_strName + ".alive";
    const int held = ::open((marker + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (held < 0 || ::flock(held, LOCK_EX) != 0 ||
        ::rename((marker + ".new").c_str(), marker.c_str()) != 0)
        ::_exit(1);
}

[[noreturn]] void Linger(bool ownGroup)
{
    if (ownGroup)
        ::setpgid(0, 0);
    for (;;)
        ::pause();
}

// Decodes the picture, then leaves a process behind that has left the group and writes NaN
// into the pixels for a few seconds: through a writable mapping of its own, or through the
// descriptor. It is ready, and holds the marker while it lives, before this one ends.
int Escape(const CPictureRequest& request, bool mapped)
{
    const int code = DecodePicture(request.m_strFormat, request.m_strChannels, request.m_strName);
    int ready[2] = {-1, -1};
    if (code != 0 || ::pipe(ready) != 0)
        return 1;
    if (::fork() == 0) {
        ::setsid();
        HoldMarker(request);
        const size_t bytes = 4096;
        const std::vector<float> nan(bytes / sizeof(float), std::nanf(""));
        void* pixels = mapped ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                                       kPixelsDescriptor, 0)
                              : nullptr;
        ::close(ready[1]);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < end) {
            if (pixels && pixels != MAP_FAILED)
                std::memcpy(pixels, nan.data(), bytes);
            else
                static_cast<void>(::pwrite(kPixelsDescriptor, nan.data(), bytes, 0));
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char none = 0;
    static_cast<void>(::read(ready[0], &none, 1));
    return code;
}

int Misbehave(const CPictureRequest& request)
{
    const std::string how = Stem(request.m_strName);
    if (how == "escapedwriter" || how == "escapedmapper")
        return Escape(request, how == "escapedmapper");
    if (how == "lingerer") {
        // Answers, closes its pipe and stays.
        DecodePicture(request.m_strFormat, request.m_strChannels, request.m_strName);
        ::close(kMessageDescriptor);
        for (;;)
            ::pause();
    }
    if (how == "unsealed")
        return Unsealed(request);
    if (how == "writeseal") {
        const int code = DecodePicture(request.m_strFormat, request.m_strChannels,
                                       request.m_strName);
        return ::fcntl(kPixelsDescriptor, F_ADD_SEALS, F_SEAL_WRITE) == 0 ? code : 1;
    }
    if (how == "quiet") {
        std::ofstream(request.m_strName + ".pid") << StudiosIdOfThisProcess() << '\n';
        ::close(kMessageDescriptor);
        for (;;)
            ::pause();
    }
    if (how == "sleeper") {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return DecodePicture(request.m_strFormat, request.m_strChannels, request.m_strName);
    }
    // The threads the prepared process had as it forked this one.
    if (how == "threads") {
        Tell("threads at the fork: " + std::to_string(1 + g_nLoadThreads));
        return 1;
    }
    // Spins on one processor that processes of the studio's keep busy: it waits to run far
    // longer than it runs.
    if (how == "crowded") {
        cpu_set_t allowed, first;
        CPU_ZERO(&first);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return 1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &first);
                break;
            }
        if (::sched_setaffinity(0, sizeof first, &first) != 0)
            return 1;
        for (volatile unsigned long long spins = 0;; spins = spins + 1) {
        }
    }
    if (how == "spinner") {
        for (volatile unsigned long long spins = 0;; spins = spins + 1) {
        }
    }
    // Processes left behind, in the decoding's group and out of it, each holding the marker.
    if (how == "forker" || how == "setpgid" || how == "setsid" || how == "holder") {
        HoldMarker(request);
        if (::fork() == 0)
            Linger(how == "setpgid");
        if (how == "setsid" || how == "holder") {
            const pid_t first = ::fork();
            if (first == 0) {
                ::setsid();
                if (::fork() == 0)
                    Linger(false);
                ::_exit(0);
            }
            ::waitpid(first, nullptr, 0);
        }
        if (how == "holder")
            Linger(false);
        Tell("left processes behind");
        return 1;
    }
    // Its process id as it knows it, then as the studio does.
    if (how == "ids") {
        Tell(std::to_string(::getpid()) + " " + std::to_string(StudiosIdOfThisProcess()));
        return 1;
    }
    // Channels asked in many kilobytes of control characters, which the refusal repeats.
    if (how == "babbler") {
        std::string channels;
        while (channels.size() < 8000)
            channels += "\x1b[2J\r\n\a\t\x7f" "babble ";
        return DecodePicture(request.m_strFormat, channels, request.m_strName);
    }
    if (how == "grower") {
        // A megabyte every 64 MB, to 4 GB.
        const std::vector<char> chunk(1 << 20, 'x');
        for (off_t at = 0; at < (off_t(4) << 30); at += off_t(64) << 20)
            if (::pwrite(kPixelsDescriptor, chunk.data(), chunk.size(), at) < 0)
                break;
        Tell("grew to 4 GB");
        return 1;
    }
    return DecodePicture(request.m_strFormat, request.m_strChannels, request.m_strName);
}

// Held in uninterruptible sleep for the time given, as while its libraries are read off a slow
// disk: the kernel holds a process that cloned with CLONE_VFORK until its child ends, and the
// child, which shares nothing, sleeps.
void HoldUninterruptibly(std::chrono::seconds time)
{
    const long child =
        ::syscall(SYS_clone, CLONE_VFORK | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (child == 0) {
        const timespec sleep = {static_cast<time_t>(time.count()), 0};
        ::syscall(SYS_nanosleep, &sleep, nullptr);
        ::syscall(SYS_exit_group, 0);
    }
    if (child > 0)
        ::waitpid(static_cast<pid_t>(child), nullptr, 0);
}

// Pages a file in for the time given, one page each 40 ms, each read off the disk (the pages are
// dropped from the cache first and none is read ahead), while this process mostly sleeps: a
// start slowed by paging. Writes the major faults that made into the file named with ".faults";
// none where the file system keeps its pages.
void PageIn(const std::string& path, std::chrono::seconds time)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t bytes = page * 256;
    const std::vector<char> data(bytes, 'p');
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    void* mapped = MAP_FAILED;
    if (file >= 0 && ::write(file, data.data(), bytes) == static_cast<ssize_t>(bytes) &&
        ::fsync(file) == 0 && ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED) == 0)
        mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file, 0);
    rusage before = {}, after = {};
    ::getrusage(RUSAGE_SELF, &before);
    if (mapped != MAP_FAILED && ::madvise(mapped, bytes, MADV_RANDOM) == 0) {
        const auto end = std::chrono::steady_clock::now() + time;
        for (size_t at = 0; at < bytes && std::chrono::steady_clock::now() < end; at += page) {
            static_cast<void>(*(static_cast<const volatile char*>(mapped) + at));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    ::getrusage(RUSAGE_SELF, &after);
    std::ofstream(path + ".faults") << after.ru_majflt - before.ru_majflt << '\n';
    if (mapped != MAP_FAILED)
        ::munmap(mapped, bytes);
    if (file >= 0)
        ::close(file);
}

// A thread that ends by itself 1.5 s after the start, as those a library starts as it loads.
void StartLoadThread()
{
    g_nLoadThreads = 1;
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        g_nLoadThreads = 0;
    }).detach();
}

// A thread, started as a library's, that never ends, in the first FAKE_DECODER_STUCK_STARTS
// (1 when not set) prepared processes started: each start adds a line to the file named.
void StartStuckThread(const std::string& starts)
{
    std::ifstream before(starts);
    int started = 0;
    for (std::string line; std::getline(before, line);)
        ++started;
    std::ofstream(starts, std::ios::app) << "started\n";
    const char* stuck = std::getenv("FAKE_DECODER_STUCK_STARTS");
    if (started >= (stuck ? std::atoi(stuck) : 1))
        return;
    std::thread([] {
        for (;;)
            ::pause();
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], kServeArgument) != 0)
        return 2;
    if (std::getenv("FAKE_DECODER_HELD"))
        HoldUninterruptibly(kSlowStart);
    if (const char* paged = std::getenv("FAKE_DECODER_PAGED"))
        PageIn(paged, kSlowStart);
    if (std::getenv("FAKE_DECODER_LOAD_THREAD"))
        StartLoadThread();
    if (const char* starts = std::getenv("FAKE_DECODER_STUCK_THREAD"))
        StartStuckThread(starts);
    PreparePictureReaders();
    ProgramPrepared();
    if (std::getenv("FAKE_DECODER_MUTE"))
        for (;;)
            ::pause();
    return ServePictures(Misbehave);
}
