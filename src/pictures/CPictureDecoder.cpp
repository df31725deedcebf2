#include "pictures/CPictureDecoder.h"

#include "core/UserFile.h"
#include "pictures/PictureFormat.h"
#include "pictures/PictureLimits.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace PictureDecoderProcess;

constexpr const char* kProgramName = "lumerin5-picture-decoder";
// Longest message the decoder process may send.
constexpr uint32_t kLongestMessage = 8192;
// A wait shorter than this is not shown.
constexpr double kShownAfterSeconds = 0.25;

std::atomic<unsigned> g_nMemoryMegabytes{0};
std::atomic<unsigned> g_nSeconds{CPictureDecoder::sm_nDefaultSeconds};

std::mutex g_ObserverMutex;
IPictureWait* g_pObserver = nullptr;
std::thread::id g_ObserverThread;

// The decoder beside the running program, else the build's own.
const std::string& DecoderProgram()
{
    static const std::string program = [] {
        std::vector<char> self(PATH_MAX + 1);
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
        if (length > 0) {
            std::string path(self.data(), static_cast<size_t>(length));
            path = path.substr(0, path.rfind('/') + 1) + kProgramName;
            if (::access(path.c_str(), X_OK) == 0)
                return path;
        }
        return std::string(LUMERIN_PICTURE_DECODER_BUILD_PATH);
    }();
    return program;
}

const char* ChannelsArgument(ePictureChannels channels)
{
    switch (channels) {
    case ePictureChannels::HeaderOnly:
        return "header";
    case ePictureChannels::Rgb:
        return "rgb";
    case ePictureChannels::RgbAlpha:
        return "rgb-alpha";
    case ePictureChannels::Rgba:
        break;
    }
    return "rgba";
}

bool MentionsMemory(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("memory") != std::string::npos || text.find("bad_alloc") != std::string::npos;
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

// What one decoder process said and how it ended.
struct CRun
{
    bool m_bStarted = false;
    bool m_bTimedOut = false;
    bool m_bHeader = false;
    bool m_bDone = false;
    bool m_bNoMemory = false;
    bool m_bGarbled = false;
    int m_nStatus = 0;
    std::string m_strError;
    CPictureHeader m_Header;
};

// Takes the complete messages at the front of buffer.
void TakeMessages(std::string& buffer, CRun& run, double& done)
{
    size_t at = 0;
    while (buffer.size() - at >= 5) {
        const unsigned char* head = reinterpret_cast<const unsigned char*>(buffer.data() + at);
        const uint32_t size = uint32_t(head[1]) | uint32_t(head[2]) << 8 |
                              uint32_t(head[3]) << 16 | uint32_t(head[4]) << 24;
        if (size > kLongestMessage) {
            run.m_bGarbled = true;
            break;
        }
        if (buffer.size() - at - 5 < size)
            break;
        const char* body = buffer.data() + at + 5;
        switch (static_cast<ePictureMessage>(head[0])) {
        case ePictureMessage::Header:
            if (size != sizeof(CPictureHeader) || run.m_bHeader) {
                run.m_bGarbled = true;
                break;
            }
            std::memcpy(&run.m_Header, body, sizeof(CPictureHeader));
            run.m_bHeader = true;
            break;
        case ePictureMessage::Rows:
            if (size == sizeof(uint32_t) && run.m_bHeader && run.m_Header.m_nHeight > 0) {
                uint32_t rows = 0;
                std::memcpy(&rows, body, sizeof rows);
                done = std::min(1.0, static_cast<double>(rows) / run.m_Header.m_nHeight);
            }
            break;
        case ePictureMessage::Error:
            run.m_strError.assign(body, size);
            break;
        case ePictureMessage::NoMemory:
            run.m_bNoMemory = true;
            break;
        case ePictureMessage::Done:
            run.m_bDone = true;
            break;
        default:
            run.m_bGarbled = true;
            break;
        }
        at += 5 + size;
    }
    buffer.erase(0, at);
}

// Starts the decoder on the file and waits for it, to the deadline at most.
CRun RunDecoder(const CUserFile& file, const std::string& format, ePictureChannels channels,
                const CPictureDecoder::Limits& limits, int pixels)
{
    CRun run;
    int channel[2] = {-1, -1};
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return run;
    CDescriptor reading{channel[0]};
    CDescriptor writing{channel[1]};
    // Copies above the numbers the child gets, so that no dup2 overwrites a source.
    CDescriptor sources[3] = {{::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 10)},
                              {::fcntl(pixels, F_DUPFD_CLOEXEC, 10)},
                              {::fcntl(writing.m_n, F_DUPFD_CLOEXEC, 10)}};
    for (const CDescriptor& source : sources)
        if (source.m_n < 0)
            return run;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, sources[0].m_n, kFileDescriptor);
    ::posix_spawn_file_actions_adddup2(&actions, sources[1].m_n, kPixelsDescriptor);
    ::posix_spawn_file_actions_adddup2(&actions, sources[2].m_n, kMessageDescriptor);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kMessageDescriptor + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string memory = std::to_string(limits.m_nMemoryMegabytes);
    const std::string seconds = std::to_string(limits.m_nSeconds);
    const std::string& program = DecoderProgram();
    const char* arguments[kArguments + 1] = {program.c_str(), format.c_str(),
                                             ChannelsArgument(channels), memory.c_str(),
                                             seconds.c_str(), file.Path().c_str(), nullptr};
    pid_t child = -1;
    const int started = ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                                      const_cast<char* const*>(arguments), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    for (CDescriptor& source : sources) {
        ::close(source.m_n);
        source.m_n = -1;
    }
    ::close(writing.m_n);
    writing.m_n = -1;
    if (started != 0) {
        run.m_strError = std::string("the decoder process cannot start: ") + std::strerror(started);
        return run;
    }
    run.m_bStarted = true;

    IPictureWait* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_ObserverMutex);
        if (g_ObserverThread == std::this_thread::get_id())
            observer = g_pObserver;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(limits.m_nSeconds);
    std::string buffer;
    double done = 0.0;
    bool told = false;
    bool ended = false;
    while (!ended && !run.m_bGarbled) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            run.m_bTimedOut = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd wait = {reading.m_n, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 100)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            char chunk[1 << 14];
            const ssize_t got = ::read(reading.m_n, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                ended = true;
            else
                buffer.append(chunk, static_cast<size_t>(got));
            TakeMessages(buffer, run, done);
        }
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (observer && waited >= kShownAfterSeconds) {
            observer->Waiting(waited, done);
            told = true;
        }
    }
    if (!ended)
        ::kill(child, SIGKILL);
    while (::waitpid(child, &run.m_nStatus, 0) < 0 && errno == EINTR) {
    }
    if (told)
        observer->Finished();
    return run;
}

// The pixels' pages, made by the decoder, read once by a few threads at a time: far quicker
// than a fault for each page as the caller first reads them.
void MapPages(const char* pixels, size_t bytes)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t part = (bytes / parts + page - 1) / page * page;
    std::vector<std::thread> threads;
    for (size_t begin = 0; begin < bytes; begin += part)
        threads.emplace_back([pixels, begin, end = std::min(begin + part, bytes), page] {
            for (size_t at = begin; at < end; at += page)
                static_cast<void>(*static_cast<const volatile char*>(pixels + at));
        });
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

void CPictureDecoder::SetLimits(const Limits& limits)
{
    g_nMemoryMegabytes = std::max(64u, limits.m_nMemoryMegabytes);
    g_nSeconds = std::max(1u, limits.m_nSeconds);
}

CPictureDecoder::Limits CPictureDecoder::GetLimits()
{
    unsigned memory = g_nMemoryMegabytes;
    if (memory == 0)
        memory = DefaultMemoryMegabytes(1024);
    return {memory, g_nSeconds};
}

unsigned CPictureDecoder::DefaultMemoryMegabytes(unsigned imageCacheMegabytes)
{
    const unsigned long long pages = static_cast<unsigned long long>(::sysconf(_SC_PHYS_PAGES));
    const unsigned long long pageBytes = static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    const unsigned long long half = pages * pageBytes / 2 >> 20;
    // The largest picture as RGBA floats, its decoder's buffers and the program itself.
    const unsigned long long wanted = 2560ull + std::max(imageCacheMegabytes, 512u);
    return static_cast<unsigned>(std::max(1024ull, std::min(wanted, half)));
}

void CPictureDecoder::SetWaitObserver(IPictureWait* observer)
{
    std::lock_guard<std::mutex> lock(g_ObserverMutex);
    g_pObserver = observer;
    g_ObserverThread = std::this_thread::get_id();
}

bool CPictureDecoder::Decode(const std::string& path, ePictureChannels channels,
                             CPictureHeader& header, CImagePixels& pixels, std::string& error)
{
    header = CPictureHeader();
    pixels = CImagePixels();
    CUserFile file;
    if (file.Open(path, g_nLargestImageFileBytes, error) != eUserFile::Usable)
        return false;
    return Decode(file, channels, header, pixels, error);
}

bool CPictureDecoder::ReadHeader(const std::string& path, CPictureHeader& header,
                                 std::string& error)
{
    CImagePixels none;
    return Decode(path, ePictureChannels::HeaderOnly, header, none, error);
}

bool CPictureDecoder::Decode(const CUserFile& file, ePictureChannels channels,
                             CPictureHeader& header, CImagePixels& pixels, std::string& error)
{
    header = CPictureHeader();
    pixels = CImagePixels();
    const auto fail = [&](const std::string& reason) {
        error = "Cannot read the image " + file.Path() + ": " + reason;
        return false;
    };
    if (!file.IsOpen())
        return fail("it is not open");
    std::string format, reason;
    if (!NamePictureFormat(file, format, reason))
        return fail(reason);
    const Limits limits = GetLimits();
    CDescriptor memory{::memfd_create("lumerin-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    if (memory.m_n < 0)
        return fail(std::string("no shared memory for its pixels: ") + std::strerror(errno));
    const CRun run = RunDecoder(file, format, channels, limits, memory.m_n);
    if (run.m_bHeader && run.m_Header.m_nWidth > 0 && run.m_Header.m_nHeight > 0)
        header = run.m_Header;
    const std::string tooLarge =
        "it needs more than " + std::to_string(limits.m_nMemoryMegabytes) + " MB to decode";
    if (!run.m_bStarted)
        return fail(run.m_strError.empty() ? "the decoder process cannot start" : run.m_strError);
    if (run.m_bTimedOut ||
        (WIFSIGNALED(run.m_nStatus) && WTERMSIG(run.m_nStatus) == SIGXCPU))
        return fail("decoding it took longer than " + std::to_string(limits.m_nSeconds) + " s");
    if (run.m_bGarbled)
        return fail("the image library stopped: the decoder process sent no sense");
    if (WIFSIGNALED(run.m_nStatus))
        return fail(run.m_bNoMemory ? tooLarge
                                    : std::string("the image library stopped: ") +
                                          strsignal(WTERMSIG(run.m_nStatus)));
    if (!WIFEXITED(run.m_nStatus) || WEXITSTATUS(run.m_nStatus) != 0 || !run.m_bDone) {
        if (run.m_bNoMemory || MentionsMemory(run.m_strError))
            return fail(tooLarge);
        if (!run.m_strError.empty())
            return fail(run.m_strError);
        return fail("the image library stopped: the decoder process ended with status " +
                    std::to_string(WIFEXITED(run.m_nStatus) ? WEXITSTATUS(run.m_nStatus) : -1));
    }
    const CPictureHeader& told = run.m_Header;
    const int wanted = channels == ePictureChannels::HeaderOnly ? 0
                     : channels == ePictureChannels::Rgb        ? 3
                     : channels == ePictureChannels::Rgba       ? 4
                     : told.m_bHasAlpha                         ? 4
                                                                : 3;
    if (!run.m_bHeader || told.m_nWidth <= 0 || told.m_nHeight <= 0 ||
        static_cast<unsigned long long>(told.m_nWidth) * told.m_nHeight > g_nLargestImagePixels ||
        told.m_nChannels != wanted) {
        header = CPictureHeader();
        return fail("the image library stopped: the decoder process told no picture");
    }
    if (wanted > 0) {
        const size_t bytes = static_cast<size_t>(told.m_nWidth) * told.m_nHeight * wanted *
                             sizeof(float);
        struct stat status = {};
        if (::fstat(memory.m_n, &status) != 0 || static_cast<size_t>(status.st_size) != bytes ||
            ::fcntl(memory.m_n, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
            header = CPictureHeader();
            return fail("the image library stopped: its pixels were not all handed over");
        }
        void* mapped =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory.m_n, 0);
        if (mapped == MAP_FAILED) {
            header = CPictureHeader();
            return fail("no memory for its " + std::to_string(told.m_nWidth) + " x " +
                        std::to_string(told.m_nHeight) + " pixels");
        }
        MapPages(static_cast<char*>(mapped), bytes);
        pixels.m_nWidth = told.m_nWidth;
        pixels.m_nHeight = told.m_nHeight;
        pixels.m_nChannels = wanted;
        pixels.m_pData = std::unique_ptr<float[], CPixelMapping>(static_cast<float*>(mapped),
                                                                 CPixelMapping{bytes});
    }
    return true;
}
