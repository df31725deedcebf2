#include "pictures/CPictureDecoder.h"

#include "core/UserFile.h"
#include "pictures/CPreparedDecoder.h"
#include "pictures/DescriptorMessage.h"
#include "pictures/InheritedLimits.h"
#include "pictures/PictureFormat.h"
#include "pictures/PictureLimits.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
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
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace PictureDecoderProcess;

// Longest message the decoder process may send.
constexpr uint32_t kLongestMessage = 8192;
// A wait shorter than this is not shown.
constexpr double kShownAfterSeconds = 0.25;
// How long the prepared process may take to tell that a killed decoding process has ended.
constexpr auto kKillGrace = std::chrono::seconds(5);
// How long a prepared process, one just started included, may stand still before it answers a
// request with the decoding it started; the time it runs, waits to run, or is blocked on the
// disk or on paging (as while it starts on a busy machine or off a slow disk) does not count, up
// to the backstop.
constexpr auto kStartGrace = std::chrono::seconds(5);
// How long a decoding that has answered and closed its pipe may take to end.
constexpr auto kAnsweredGrace = std::chrono::seconds(2);

// The wall-clock backstop of a decoding process whose limit is its processor time: well above
// it, for a process that waits without using any.
std::chrono::seconds Backstop(unsigned seconds)
{
    return std::chrono::seconds(3ull * seconds + 5);
}

// The limit in force, asked or inherited.
std::string LimitText(unsigned long long asked, unsigned long long inherited, const char* unit)
{
    return std::to_string(std::min(asked, inherited)) + unit;
}

std::atomic<unsigned> g_nMemoryMegabytes{0};
std::atomic<unsigned> g_nSeconds{CPictureDecoder::sm_nDefaultSeconds};

std::mutex g_ObserverMutex;
IPictureWait* g_pObserver = nullptr;
std::thread::id g_ObserverThread;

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

using Clock = std::chrono::steady_clock;

// How long a prepared process has stood still since a request went to it: stopped, asleep with
// nothing to wait for, or deadlocked. Looked at now and then: the span since the last look is
// all progress when the process was blocked on the disk or on paging at either look, or has
// paged or read from the disk since; else only the part of it that it ran or waited to run.
class CStandstill
{
public:
    explicit CStandstill(const CPreparedDecoder::Process& process)
        : m_pProcess(process), m_Last(CPreparedDecoder::Progress(process))
    {
    }

    Clock::duration Look(Clock::time_point now)
    {
        const CPreparedDecoder::CProgress progress = CPreparedDecoder::Progress(m_pProcess);
        if (!progress.m_bBlocked && !m_Last.m_bBlocked &&
            progress.m_nStorageReads == m_Last.m_nStorageReads) {
            const std::chrono::duration<double> busy(
                std::max(0.0, progress.m_dBusySeconds - m_Last.m_dBusySeconds));
            const Clock::duration span = now - m_LastAt;
            m_Still += span - std::min(span, std::chrono::duration_cast<Clock::duration>(busy));
        }
        m_Last = progress;
        m_LastAt = now;
        return m_Still;
    }

private:
    const CPreparedDecoder::Process m_pProcess;
    CPreparedDecoder::CProgress m_Last;
    Clock::time_point m_LastAt = Clock::now();
    Clock::duration m_Still{0};
};

// How long a decoding process has waited for a processor since its keeper started it: a busy
// machine's time, which the wall-clock backstop does not count. Read now and then from the
// decoding process, the keeper's first child; never more than the time since the start.
class CRunDelay
{
public:
    explicit CRunDelay(Clock::time_point start) : m_Start(start) {}

    void Watch(pid_t keeper, int keeperPidfd)
    {
        m_nKeeper = keeper;
        m_nKeeperPidfd = keeperPidfd;
    }

    Clock::duration Look(Clock::time_point now)
    {
        if (m_nKeeper <= 0)
            return m_Seen;
        if (m_nDecoding <= 0) {
            std::ifstream children("/proc/" + std::to_string(m_nKeeper) + "/task/" +
                                   std::to_string(m_nKeeper) + "/children");
            pid_t child = 0;
            if (children >> child && KeeperRuns())
                m_nDecoding = child;
        }
        if (m_nDecoding > 0) {
            std::ifstream times("/proc/" + std::to_string(m_nDecoding) + "/schedstat");
            unsigned long long running = 0, waiting = 0;
            if (times >> running >> waiting && KeeperRuns())
                m_Seen = std::max(m_Seen, std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::nanoseconds(waiting)));
        }
        m_Seen = std::min(m_Seen, now - m_Start);
        return m_Seen;
    }

private:
    // Whether the keeper still runs: until then its first child is the decoding.
    bool KeeperRuns() const
    {
        pollfd ended = {m_nKeeperPidfd, POLLIN, 0};
        return ::poll(&ended, 1, 0) == 0;
    }

    const Clock::time_point m_Start;
    pid_t m_nKeeper = -1;
    int m_nKeeperPidfd = -1;
    pid_t m_nDecoding = -1;
    Clock::duration m_Seen{0};
};

// What one decoder process said and how it ended.
struct CRun
{
    bool m_bStarted = false;
    // The prepared process did not answer the request within this many seconds.
    bool m_bUnanswered = false;
    long long m_nStartSeconds = 0;
    // Ended by the prepared process's word; else killed at the backstop, cancelled, or left
    // without a word.
    bool m_bEnded = false;
    bool m_bTimedOut = false;
    bool m_bCancelled = false;
    // Killed once its answer was all in, as it did not end by itself.
    bool m_bLingered = false;
    uint64_t m_nProcessorMicroseconds = 0;
    bool m_bHeader = false;
    bool m_bDone = false;
    bool m_bNoMemory = false;
    bool m_bGarbled = false;
    int m_nStatus = 0;
    std::string m_strError;
    // How the prepared process ended when it left a decoding it had started without a word.
    std::string m_strServerEnded;
    CPictureHeader m_Header;
    // The prepared process that served it.
    CPreparedDecoder::Process m_pServer;

    // The decoding's last word: done, or why not.
    bool Answered() const { return m_bDone || m_bNoMemory || !m_strError.empty(); }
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

// One answer of the prepared process, with the descriptor it carries, if any. The size of the
// answer; 0 when the process has closed the socket, -1 when nothing came.
ssize_t ReceiveAnswer(int socket, void* data, size_t size, CDescriptor& carried)
{
    std::vector<int> received;
    bool truncated = false;
    const ssize_t got =
        ReceiveWithDescriptors<1>(socket, data, size, MSG_DONTWAIT, received, truncated);
    for (const int descriptor : received) {
        if (carried.m_n >= 0)
            ::close(carried.m_n);
        carried.m_n = descriptor;
    }
    return got;
}

void CopyText(char* to, size_t size, const std::string& text)
{
    std::strncpy(to, text.c_str(), size - 1);
    to[size - 1] = '\0';
}

// Hands the file to the prepared decoder process and waits for the decoding process it starts:
// until that process and its group have ended, its processor time runs out, the backstop, or
// the observer gives up.
CRun RunDecoder(const CUserFile& file, const std::string& format, ePictureChannels channels,
                const CPictureDecoder::Limits& limits, int pixels)
{
    CRun run;
    int channel[2] = {-1, -1};
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return run;
    CDescriptor reading{channel[0]};
    CDescriptor writing{channel[1]};
    int answer[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, answer) != 0)
        return run;
    CDescriptor answers{answer[0]};
    CDescriptor answering{answer[1]};
    CDecodeRequest request;
    request.m_nMemoryMegabytes = limits.m_nMemoryMegabytes;
    request.m_nSeconds = limits.m_nSeconds;
    CopyText(request.m_szFormat, sizeof request.m_szFormat, format);
    CopyText(request.m_szChannels, sizeof request.m_szChannels, ChannelsArgument(channels));
    CopyText(request.m_szName, sizeof request.m_szName, file.Path());
    const int descriptors[kRequestDescriptors] = {file.Descriptor(), pixels, writing.m_n,
                                                  answering.m_n};
    CPreparedDecoder& prepared = CPreparedDecoder::Instance();
    if (!prepared.Send(request, descriptors, run.m_pServer, run.m_strError))
        return run;
    ::close(writing.m_n);
    writing.m_n = -1;
    ::close(answering.m_n);
    answering.m_n = -1;

    IPictureWait* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_ObserverMutex);
        if (g_ObserverThread == std::this_thread::get_id())
            observer = g_pObserver;
    }
    const auto start = Clock::now();
    // The time the decoding waits for a processor moves the backstop on.
    CRunDelay runDelay(start);
    auto backstop = start + Backstop(limits.m_nSeconds);
    CStandstill standstill(run.m_pServer);
    const auto startBy = [&](Clock::time_point now) {
        return std::min(now + kStartGrace - standstill.Look(now), backstop);
    };
    CDescriptor process;
    std::string buffer;
    double done = 0.0;
    bool told = false;
    bool piping = true;
    bool dropped = false;
    std::optional<Clock::time_point> killed;
    // When the decoding had answered and closed its pipe.
    std::optional<Clock::time_point> answered;
    const auto end = [&] {
        if (!killed)
            killed = Clock::now();
        if (process.m_n >= 0)
            ::syscall(SYS_pidfd_send_signal, process.m_n, SIGKILL, nullptr, 0);
    };
    const auto take = [&] {
        char chunk[1 << 14];
        const ssize_t got = ::read(reading.m_n, chunk, sizeof chunk);
        if (got > 0) {
            buffer.append(chunk, static_cast<size_t>(got));
            TakeMessages(buffer, run, done);
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            piping = false;
        }
        return got > 0;
    };
    while (!run.m_bEnded && !dropped) {
        const auto now = Clock::now();
        backstop = start + Backstop(limits.m_nSeconds) + runDelay.Look(now);
        const auto answerBy = run.m_bStarted ? backstop : startBy(now);
        if (killed && now >= *killed + kKillGrace) {
            // The prepared process does not answer: no request goes to it again.
            prepared.Abandon(run.m_pServer);
            break;
        }
        if (!run.m_bStarted && now >= answerBy) {
            run.m_bUnanswered = true;
            run.m_nStartSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                      answerBy < backstop ? kStartGrace : backstop - start)
                                      .count();
            prepared.Abandon(run.m_pServer);
            break;
        }
        if (!killed && now >= backstop)
            run.m_bTimedOut = true;
        if (!killed && answered && now >= *answered + kAnsweredGrace)
            run.m_bLingered = true;
        if (!killed && (run.m_bTimedOut || run.m_bGarbled || run.m_bLingered))
            end();
        auto until = killed ? *killed + kKillGrace : backstop;
        if (!run.m_bStarted)
            until = std::min(until, answerBy);
        if (answered && !killed)
            until = std::min(until, *answered + kAnsweredGrace);
        pollfd waits[2] = {{answers.m_n, POLLIN, 0}, {piping ? reading.m_n : -1, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        const int ready =
            ::poll(waits, 2, static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 100)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && waits[1].revents != 0)
            take();
        if (!answered && !piping && run.Answered())
            answered = Clock::now();
        if (ready > 0 && waits[0].revents != 0) {
            CDecodeEnded ended;
            const ssize_t got = ReceiveAnswer(answers.m_n, &ended, sizeof ended, process);
            if (got == static_cast<ssize_t>(sizeof(CDecodeStarted)) && !run.m_bStarted &&
                process.m_n >= 0) {
                run.m_bStarted = true;
                // A CDecodeStarted: the keeper's process id.
                int32_t keeper = 0;
                std::memcpy(&keeper, static_cast<const void*>(&ended), sizeof keeper);
                runDelay.Watch(keeper, process.m_n);
                if (killed)
                    end();
            } else if (got == static_cast<ssize_t>(sizeof ended) && run.m_bStarted) {
                run.m_bEnded = true;
                run.m_nStatus = ended.m_nStatus;
                run.m_nProcessorMicroseconds = ended.m_nProcessorMicroseconds;
            } else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                dropped = true;
            } else if (got > 0) {
                run.m_bGarbled = true;
            }
        }
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        if (observer && waited >= kShownAfterSeconds && !run.m_bEnded) {
            told = true;
            if (!observer->Waiting(waited, done) && !killed) {
                run.m_bCancelled = true;
                end();
            }
        }
    }
    // What the process wrote before it ended is all in the pipe: its group is gone.
    if (run.m_bEnded && ::fcntl(reading.m_n, F_SETFL, O_NONBLOCK) == 0)
        while (piping && take()) {
        }
    if (dropped && !run.m_bStarted) {
        const std::string ended = prepared.Ended(run.m_pServer);
        // Its fork fails under a process limit and it tells nothing.
        run.m_strError =
            ended.empty() ? "the decoder process did not start decoding" + InheritedNote(EAGAIN)
                          : ended;
    } else if (dropped && !run.m_bEnded) {
        run.m_strServerEnded = prepared.Ended(run.m_pServer);
    }
    if (told)
        observer->Finished();
    return run;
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
                             CPictureHeader& header, CImagePixels& pixels, std::string& error,
                             bool* givenUp)
{
    header = CPictureHeader();
    pixels = CImagePixels();
    if (givenUp)
        *givenUp = false;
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
        return fail(std::string("no shared memory for its pixels: ") + std::strerror(errno) +
                    InheritedNote(errno));
    CRun run = RunDecoder(file, format, channels, limits, memory.m_n);
    // A prepared process that could not fork forked nothing: a fresh one takes the request.
    if (!run.m_bStarted && CPreparedDecoder::CannotFork(run.m_pServer))
        run = RunDecoder(file, format, channels, limits, memory.m_n);
    if (run.m_bHeader && run.m_Header.m_nWidth > 0 && run.m_Header.m_nHeight > 0)
        header = run.m_Header;
    // The memory limit is the decoding's on top of what the prepared process it is forked from
    // takes; an inherited limit bounds both together.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const unsigned long long inheritedMemory = ULLONG_MAX;
#else
    const unsigned long long inheritedAddressSpace = InheritedLimit(RLIMIT_AS, 20);
    const unsigned long long prepared = CPreparedDecoder::AddressSpaceMegabytes(run.m_pServer);
    const unsigned long long inheritedMemory =
        inheritedAddressSpace == ULLONG_MAX ? ULLONG_MAX
                                            : inheritedAddressSpace - std::min(prepared,
                                                                               inheritedAddressSpace);
#endif
    const std::string tooLarge =
        "it needs more than " + LimitText(limits.m_nMemoryMegabytes, inheritedMemory, " MB") +
        " to decode" + InheritedNote(limits.m_nMemoryMegabytes, inheritedMemory, "ulimit -v");
    if (run.m_bCancelled) {
        if (givenUp)
            *givenUp = true;
        return fail("the wait for it was given up");
    }
    if (run.m_bUnanswered)
        return fail("the decoder process " + CPreparedDecoder::Program() +
                    " did not answer within " + std::to_string(run.m_nStartSeconds) + " s");
    if (!run.m_bStarted)
        return fail(run.m_strError.empty() ? "the decoder process cannot start" : run.m_strError);
    if (run.m_bTimedOut)
        return fail("decoding it did not end within " +
                    std::to_string(Backstop(limits.m_nSeconds).count()) + " s");
    if (!run.m_bEnded && !run.m_bLingered)
        return fail(run.m_strServerEnded.empty()
                        ? "the decoder process " + CPreparedDecoder::Program() +
                              " stopped answering"
                        : run.m_strServerEnded);
    // One that lingered after its answer was ended here: its answer is what counts.
    const int signal =
        !run.m_bLingered && WIFSIGNALED(run.m_nStatus) ? WTERMSIG(run.m_nStatus) : 0;
    const bool exited =
        run.m_bLingered || (WIFEXITED(run.m_nStatus) && WEXITSTATUS(run.m_nStatus) == 0);
    const unsigned long long inheritedSeconds = InheritedLimit(RLIMIT_CPU, 0);
    const unsigned long long secondsInForce =
        std::min<unsigned long long>(limits.m_nSeconds, inheritedSeconds);
    if (signal == SIGXCPU ||
        (signal == SIGKILL && run.m_nProcessorMicroseconds >= secondsInForce * 1000000u))
        return fail("decoding it took more than " +
                    LimitText(limits.m_nSeconds, inheritedSeconds, " s") + " of processor time" +
                    InheritedNote(limits.m_nSeconds, inheritedSeconds, "ulimit -t"));
    const unsigned long long inheritedFileMegabytes = InheritedLimit(RLIMIT_FSIZE, 20);
    if (signal == SIGXFSZ)
        return fail("its pixels need more than " +
                    LimitText(limits.m_nMemoryMegabytes, inheritedFileMegabytes, " MB") +
                    InheritedNote(limits.m_nMemoryMegabytes, inheritedFileMegabytes,
                                  "ulimit -f"));
    if (run.m_bGarbled)
        return fail("the image library stopped: the decoder process sent no sense");
    if (signal != 0)
        return fail(run.m_bNoMemory ? tooLarge
                                    : std::string("the image library stopped: ") +
                                          strsignal(signal));
    if (!exited || !run.m_bDone) {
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
        // Sealed first, then sized: a size checked before the seals could change before the
        // pages are read (and fault the studio). Sealed against writing, which no process may
        // then hold a writable mapping for, and mapped only for reading: the pixels taken
        // never change. No seal is added after these.
        const int sizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;
        const int writeSeals = F_SEAL_WRITE | F_SEAL_SEAL;
        ::fcntl(memory.m_n, F_ADD_SEALS, writeSeals);
        const int seals = ::fcntl(memory.m_n, F_GET_SEALS);
        struct stat status = {};
        const auto refuse = [&](const std::string& reason) {
            header = CPictureHeader();
            return fail(reason);
        };
        if (seals < 0 || (seals & sizeSeals) != sizeSeals)
            return refuse("the image library stopped: its pixels were not sealed");
        if ((seals & writeSeals) != writeSeals)
            return refuse(
                "the image library stopped: its pixels could not be sealed against writing");
        if (::fstat(memory.m_n, &status) != 0 || static_cast<size_t>(status.st_size) != bytes)
            return refuse("the image library stopped: its pixels were not all handed over");
        // The pages the decoder made are mapped here all at once by the kernel: far quicker
        // than a fault for each page as the caller first reads them.
        void* mapped =
            ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, memory.m_n, 0);
        if (mapped == MAP_FAILED)
            return refuse("no memory for its " + std::to_string(told.m_nWidth) + " x " +
                          std::to_string(told.m_nHeight) + " pixels: " + std::strerror(errno) +
                          InheritedNote(errno));
        pixels.m_nWidth = told.m_nWidth;
        pixels.m_nHeight = told.m_nHeight;
        pixels.m_nChannels = wanted;
        pixels.m_pData = std::unique_ptr<const float[], CPixelMapping>(
            static_cast<const float*>(mapped), CPixelMapping{bytes});
    }
    return true;
}
