// The pictures' door against a decoder that a hostile file has taken over: a fake decoder
// beside this program keeps the real prepared process and limits but misbehaves after them,
// as each picture's name asks. Each test ends the prepared decoder process it started and leaves
// this process's limits as it found them (a limit is set in a child), so that the tests run
// alike one by one and all in one process; with LUMERIN_PICTURE_NO_NAMESPACES=1 they run with a
// decoder that makes no namespace.
#include "../CScratchFolder.h"
#include "../FlatRadiance.h"
#include "core/UserFile.h"
#include "pictures/CPictureDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The prepared decoder process: the child of this one that serves.
pid_t PreparedProcess()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        for (pid_t child = 0; listed >> child;) {
            std::ifstream command("/proc/" + std::to_string(child) + "/cmdline");
            const std::string line((std::istreambuf_iterator<char>(command)),
                                   std::istreambuf_iterator<char>());
            if (line.find(std::string("serve")) != std::string::npos)
                return child;
        }
    }
    return -1;
}

bool Exists(pid_t process)
{
    return std::filesystem::exists("/proc/" + std::to_string(process));
}

// Whether the process is gone, reaped, within the time given.
bool GoneWithin(pid_t process, std::chrono::milliseconds wait)
{
    const auto until = Clock::now() + wait;
    while (Exists(process) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Exists(process);
}

// Kills the prepared decoder process, if there is one, as a crash would: it is reaped at once,
// and the next picture starts another.
void EndPreparedProcess()
{
    const pid_t prepared = PreparedProcess();
    if (prepared <= 0)
        return;
    ASSERT_EQ(::kill(prepared, SIGKILL), 0);
    EXPECT_TRUE(GoneWithin(prepared, std::chrono::seconds(2)));
}

// An environment variable set while it lives, which the prepared decoder process started
// meanwhile inherits.
struct CVariable
{
    CVariable(const char* name, const std::string& value) : m_szName(name)
    {
        EXPECT_EQ(::setenv(name, value.c_str(), 1), 0);
    }
    ~CVariable() { ::unsetenv(m_szName); }
    const char* m_szName;
};

// This process's limits that a test may change, soft and hard.
std::vector<std::pair<rlim_t, rlim_t>> Limits()
{
    std::vector<std::pair<rlim_t, rlim_t>> limits;
    for (const int resource : {RLIMIT_AS, RLIMIT_NPROC, RLIMIT_CPU, RLIMIT_FSIZE}) {
        rlimit limit = {};
        ::getrlimit(resource, &limit);
        limits.emplace_back(limit.rlim_cur, limit.rlim_max);
    }
    return limits;
}

// What work tells, run in a child process of this one, so that the limits it sets stay there
// (one that is not the superuser cannot raise a hard limit again); none when the child did not
// end by itself.
std::optional<std::string> InChild(const std::function<std::string()>& work)
{
    int answer[2] = {-1, -1};
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        const std::string told = work();
        static_cast<void>(::write(answer[1], told.data(), told.size()));
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string told;
    char chunk[4096];
    for (ssize_t got; child > 0 && (got = ::read(answer[0], chunk, sizeof chunk)) > 0;)
        told.append(chunk, static_cast<size_t>(got));
    ::close(answer[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return told;
}

// Whether a process still holds the marker a misbehaving decoder locked beside its picture.
bool MarkerHeld(const std::string& marker)
{
    const int descriptor = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

class PictureDoorTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Limits = Limits(); }
    void TearDown() override
    {
        EndPreparedProcess();
        SetLimits(CPictureDecoder::DefaultMemoryMegabytes(1024),
                  CPictureDecoder::sm_nDefaultSeconds);
        EXPECT_EQ(Limits(), m_Limits) << "the test left this process's limits changed";
    }

    // Decodes a 64 x 32 picture of that name: false with the refusal in m_strError.
    bool Decode(const std::string& name)
    {
        const std::string path = m_Scratch.File(name);
        WriteFlatRadiance(path, 64, 32);
        m_strError.clear();
        const bool decoded = CPictureDecoder::Decode(path, ePictureChannels::Rgba, m_Header,
                                                     m_Pixels, m_strError);
        if (decoded)
            EXPECT_EQ(m_Pixels.m_nWidth * m_Pixels.m_nHeight, 64 * 32);
        else
            EXPECT_FALSE(m_Pixels.m_pData);
        return decoded;
    }
    static void SetLimits(unsigned megabytes, unsigned seconds)
    {
        CPictureDecoder::SetLimits({megabytes, seconds});
    }

    // Decodes a picture with a prepared process whose start is slowed as the variable asks:
    // how long that took.
    Clock::duration DecodeWithSlowStart(const char* variable, const std::string& value)
    {
        const CVariable slow(variable, value);
        const auto start = Clock::now();
        EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
        return Clock::now() - start;
    }

    CScratchFolder m_Scratch;
    CPictureHeader m_Header;
    CImagePixels m_Pixels;
    std::string m_strError;
    std::vector<std::pair<rlim_t, rlim_t>> m_Limits;
};

TEST_F(PictureDoorTest, AnHonestPictureComesInThroughTheFake)
{
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    EXPECT_FLOAT_EQ(m_Pixels.m_pData[3], 1.0f);
}

// The pixels are refused unless sealed against shrinking and growing before their size is
// read: a process that left the decoder's group truncates them meanwhile, and never faults
// this one.
TEST_F(PictureDoorTest, PixelsNotSealedAreRefusedWhileAnotherProcessTruncatesThem)
{
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(Decode("unsealed.hdr"));
        EXPECT_NE(m_strError.find("its pixels were not sealed"), std::string::npos)
            << m_strError;
    }
}

// The studio seals the pixels against writing itself: a decoder that did so first is no
// different.
TEST_F(PictureDoorTest, PixelsTheDecoderSealedAgainstWritingComeIn)
{
    EXPECT_TRUE(Decode("writeseal.hdr")) << m_strError;
}

// A process that left the decoder's group and writes into the pixels, through a mapping of its
// own or through the descriptor, changes nothing of the pixels taken: they are refused when
// they cannot be sealed against writing, else they stay as they were taken, looked at again
// once the writer, which holds a marker while it lives, has ended.
TEST_F(PictureDoorTest, AnEscapedWriterChangesNothingOfThePixelsTaken)
{
    for (const char* name : {"escapedwriter.hdr", "escapedmapper.hdr"}) {
        SCOPED_TRACE(name);
        const bool decoded = Decode(name);
        if (!decoded) {
            EXPECT_NE(m_strError.find("its pixels could not be sealed against writing"),
                      std::string::npos)
                << m_strError;
        }
        const std::string marker = m_Scratch.File(std::string(name) + ".alive");
        ASSERT_TRUE(std::filesystem::exists(marker));
        if (!decoded)
            continue;
        const size_t count = size_t(64) * 32 * 4;
        const std::vector<float> taken(m_Pixels.m_pData.get(), m_Pixels.m_pData.get() + count);
        const auto ended = Clock::now() + std::chrono::seconds(60);
        while (MarkerHeld(marker) && Clock::now() < ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(MarkerHeld(marker)) << "the writer did not end";
        EXPECT_EQ(std::memcmp(taken.data(), m_Pixels.m_pData.get(), count * sizeof(float)), 0);
    }
}

// A decoder that has answered and closed its pipe but does not end is ended after a short
// grace, and its answer stands; the backstop is 3 x 30 s + 5 s.
TEST_F(PictureDoorTest, ADecoderThatLingersAfterItsAnswerIsEndedSoon)
{
    SetLimits(CPictureDecoder::DefaultMemoryMegabytes(1024), 30);
    const auto start = Clock::now();
    EXPECT_TRUE(Decode("lingerer.hdr")) << m_strError;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
}

// A prepared process that does not answer a request (here stopped) is given up after 5 s with
// its own reason; the next picture starts another, and the one given up is killed.
TEST_F(PictureDoorTest, APreparedProcessThatDoesNotAnswerIsGivenUpSayingSo)
{
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    const pid_t prepared = PreparedProcess();
    ASSERT_GT(prepared, 0);
    ASSERT_EQ(::kill(prepared, SIGSTOP), 0);
    const auto start = Clock::now();
    EXPECT_FALSE(Decode("honest.hdr"));
    const auto took = Clock::now() - start;
    EXPECT_NE(m_strError.find("did not answer within 5 s"), std::string::npos) << m_strError;
    EXPECT_GE(took, std::chrono::seconds(4));
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(prepared)));
}

// A prepared process just started that never answers is given up as soon as any other (5 s
// after its start, which is slow under a sanitizer on a busy machine), and killed; the next
// picture starts another.
TEST_F(PictureDoorTest, AFreshPreparedProcessThatNeverAnswersIsGivenUpIn5Seconds)
{
    ASSERT_EQ(::setenv("FAKE_DECODER_MUTE", "1", 1), 0);
    const auto start = Clock::now();
    EXPECT_FALSE(Decode("honest.hdr"));
    const auto took = Clock::now() - start;
    ASSERT_EQ(::unsetenv("FAKE_DECODER_MUTE"), 0);
    EXPECT_NE(m_strError.find("did not answer within 5 s"), std::string::npos) << m_strError;
    EXPECT_GE(took, std::chrono::seconds(4));
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(PreparedProcess(), -1);
    EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
}

// A prepared process that stands still on the disk or on paging, not by itself, is waited for
// past 5 s: one held 6 s in uninterruptible sleep as it starts.
TEST_F(PictureDoorTest, AFreshPreparedProcessBlockedOnTheDiskIsWaitedFor)
{
    EXPECT_GE(DecodeWithSlowStart("FAKE_DECODER_HELD", "1"), std::chrono::seconds(6));
}

// The same for one that pages for 6 s as it starts, mostly asleep between pages read off the
// disk.
TEST_F(PictureDoorTest, AFreshPreparedProcessThatPagesIsWaitedFor)
{
    const std::string paged = m_Scratch.File("paged");
    const Clock::duration took = DecodeWithSlowStart("FAKE_DECODER_PAGED", paged);
    unsigned long long faults = 0;
    std::ifstream(paged + ".faults") >> faults;
    if (faults == 0)
        GTEST_SKIP() << "the scratch folder's file system keeps its pages: nothing was paged";
    EXPECT_GE(took, std::chrono::seconds(6));
}

// A prepared process that ends between pictures is reaped at once, not left a zombie until the
// next picture.
TEST_F(PictureDoorTest, APreparedProcessThatEndsIsReapedAtOnce)
{
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    const pid_t prepared = PreparedProcess();
    ASSERT_GT(prepared, 0);
    ASSERT_EQ(::kill(prepared, SIGKILL), 0);
    EXPECT_TRUE(GoneWithin(prepared, std::chrono::seconds(2)));
    EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
}

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer's run-time has a thread of its own in each program.
constexpr int kRuntimeThreads = 1;
#else
constexpr int kRuntimeThreads = 0;
#endif

// What a child that could not become a user of its own tells.
constexpr char kNoUser[] = "no user of its own";

// Under a process limit (ulimit -u, as a user other than the superuser, whom it does not bind)
// a decode in a child process of its own never ends the program: where no thread can be made
// the pages are read on the caller's, and where no process or thread can be the refusal names
// the limit.
TEST(PictureDoorLimitTest, AProcessLimitNeverEndsTheProgram)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("honest.hdr");
    WriteFlatRadiance(path, 64, 32);
    // A user of its own, so that no other process counts against the limit.
    const uid_t user = 61000 + static_cast<uid_t>(::getpid() % 3000);
    for (const rlim_t processes : {1, 2, 3, 4, 6, 7, 10}) {
        SCOPED_TRACE(processes);
        const std::optional<std::string> told = InChild([&]() -> std::string {
            // The file is opened first: the scratch folder is not the user's.
            CUserFile file;
            std::string error;
            const rlimit limit = {processes, processes};
            if (file.Open(path, 1 << 20, error) != eUserFile::Usable ||
                ::setrlimit(RLIMIT_NPROC, &limit) != 0)
                return "not set up: " + error;
            if (::setgid(user) != 0 || ::setuid(user) != 0)
                return kNoUser;
            CPictureHeader header;
            CImagePixels pixels;
            const bool decoded =
                CPictureDecoder::Decode(file, ePictureChannels::Rgba, header, pixels, error);
            return decoded ? "decoded" : error;
        });
        ASSERT_TRUE(told) << "the child did not end by itself";
        if (*told == kNoUser)
            GTEST_SKIP() << "only the superuser makes a process a user of its own";
        if (*told != "decoded") {
            EXPECT_NE(told->find("(the limit the program was started with: ulimit -u)"),
                      std::string::npos)
                << *told;
        }
        // The decoder program needs more than the keeper and the decoding: a library the image
        // library loads starts threads of its own before the program's first line runs.
        if (processes >= 7 + kRuntimeThreads) {
            EXPECT_EQ(*told, "decoded");
        }
    }
}

// A decoder that closes its pipe and waits without using processor time is killed at the
// wall-clock backstop (3 x 1 s + 5 s), not waited for without end.
TEST_F(PictureDoorTest, ADecoderThatClosesItsPipeAndWaitsIsKilledAtTheBackstop)
{
    // The prepared process starts first: its start is no part of the decode's backstop.
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    SetLimits(CPictureDecoder::DefaultMemoryMegabytes(1024), 1);
    const auto start = Clock::now();
    EXPECT_FALSE(Decode("quiet.hdr"));
    const auto took = Clock::now() - start;
    EXPECT_NE(m_strError.find("decoding it did not end within 8 s"), std::string::npos)
        << m_strError;
    EXPECT_GE(took, std::chrono::seconds(8));
    EXPECT_LT(took, std::chrono::seconds(60));
}

// The time limit is the decoder's own processor time: 3 s asleep within a limit of 1 s is
// no refusal, a process that spins is refused for its processor time, not at the backstop.
TEST_F(PictureDoorTest, TheTimeLimitCountsTheDecodersProcessorTime)
{
    // The prepared process starts first: its start (slow under a sanitizer on a busy machine)
    // is no part of the decode's backstop.
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    SetLimits(CPictureDecoder::DefaultMemoryMegabytes(1024), 1);
    EXPECT_TRUE(Decode("sleeper.hdr")) << m_strError;
    EXPECT_FALSE(Decode("spinner.hdr"));
    EXPECT_NE(m_strError.find("decoding it took more than 1 s of processor time"),
              std::string::npos)
        << m_strError;
}

// The time a decoding waits for a processor is the busy machine's: the backstop (3 x 1 s + 5 s)
// leaves it out. A decoding that spins on a processor nine busy processes share with it runs
// about a tenth of the time, and is still refused for its processor time. Nine of this
// session's own, rather than one of a higher priority, keep its share of the processor when
// other work crowds it too.
TEST_F(PictureDoorTest, TheBackstopLeavesOutTheTimeTheDecodingWaitsForAProcessor)
{
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    SetLimits(CPictureDecoder::DefaultMemoryMegabytes(1024), 1);
    // The busy processes run on the first processor this one may use, as the decoding does.
    std::vector<pid_t> busy;
    for (int started = 0; started < 9; ++started) {
        const pid_t spinner = ::fork();
        if (spinner == 0) {
            cpu_set_t allowed, first;
            CPU_ZERO(&first);
            ::sched_getaffinity(0, sizeof allowed, &allowed);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &first);
                    break;
                }
            if (::sched_setaffinity(0, sizeof first, &first) != 0)
                ::_exit(1);
            for (volatile unsigned long long spins = 0;; spins = spins + 1) {
            }
        }
        if (spinner > 0)
            busy.push_back(spinner);
    }
    const bool decoded = busy.size() == 9 && Decode("crowded.hdr");
    for (const pid_t spinner : busy) {
        ::kill(spinner, SIGKILL);
        ::waitpid(spinner, nullptr, 0);
    }
    ASSERT_EQ(busy.size(), 9u);
    EXPECT_FALSE(decoded);
    EXPECT_NE(m_strError.find("decoding it took more than 1 s of processor time"),
              std::string::npos)
        << m_strError;
}

// The prepared process forks each decoding from its one thread.
TEST_F(PictureDoorTest, ThePreparedProcessHasOneThread)
{
    ASSERT_TRUE(Decode("honest.hdr")) << m_strError;
    const pid_t prepared = PreparedProcess();
    ASSERT_GT(prepared, 0);
    const std::string tasks = "/proc/" + std::to_string(prepared) + "/task";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tasks),
                            std::filesystem::directory_iterator()),
              1 + kRuntimeThreads);
}

// Each decoding is forked from the prepared process's one thread: a thread that it started as
// it loaded, as a library does, has ended first.
TEST_F(PictureDoorTest, EachDecodingIsForkedFromThePreparedProcessAlone)
{
    const CVariable thread("FAKE_DECODER_LOAD_THREAD", "1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Decode("threads.hdr"));
        EXPECT_NE(m_strError.find(": threads at the fork: 1"), std::string::npos) << m_strError;
    }
}

// The lines of a file: here, the prepared processes the fake started.
int LinesOf(const std::string& path)
{
    std::ifstream file(path);
    int lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

// A prepared process beside whose library thread, which never ends, it cannot fork is replaced
// by a fresh one for the same picture, not waited on; when every fresh one is the same, the
// picture is refused saying so.
TEST_F(PictureDoorTest, APreparedProcessThatCannotForkIsReplacedByAFreshOne)
{
    const std::string starts = m_Scratch.File("starts");
    const CVariable stuck("FAKE_DECODER_STUCK_THREAD", starts);
    EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
    EXPECT_EQ(LinesOf(starts), 2);
    EXPECT_TRUE(Decode("honest.hdr")) << m_strError;
    EXPECT_EQ(LinesOf(starts), 2);

    EndPreparedProcess();
    std::filesystem::remove(starts);
    const CVariable always("FAKE_DECODER_STUCK_STARTS", "1000");
    EXPECT_FALSE(Decode("honest.hdr"));
    EXPECT_NE(m_strError.find("never ended, beside which it cannot fork"), std::string::npos)
        << m_strError;
    EXPECT_EQ(LinesOf(starts), 2);
    EXPECT_EQ(PreparedProcess(), -1);
}

// Nothing the decoder forked outlives the decode, however it left: in the decoder's group, in a
// group of its own, in a session of its own whose first process ended.
TEST_F(PictureDoorTest, NothingTheDecoderForksOutlivesTheDecode)
{
    for (const char* how : {"forker", "setpgid", "setsid"}) {
        SCOPED_TRACE(how);
        const std::string name = std::string(how) + ".hdr";
        EXPECT_FALSE(Decode(name));
        EXPECT_NE(m_strError.find("left processes behind"), std::string::npos) << m_strError;
        ASSERT_TRUE(std::filesystem::exists(m_Scratch.File(name + ".alive")));
        // Ended by the time the decode returned.
        EXPECT_FALSE(MarkerHeld(m_Scratch.File(name + ".alive")));
    }
}

// The decoding process has a PID namespace of its own (the superuser can always make one), but
// none with LUMERIN_PICTURE_NO_NAMESPACES=1 or under the thread sanitizer: it knows itself by
// the number the studio knows it.
TEST_F(PictureDoorTest, TheDecodingHasAPidNamespaceOfItsOwnUnlessNoneIsMade)
{
    EXPECT_FALSE(Decode("ids.hdr"));
    const std::string reason = m_strError.substr(m_strError.rfind(": ") + 2);
    std::istringstream ids(reason);
    pid_t own = 0, studios = 0;
    ASSERT_TRUE(ids >> own >> studios) << m_strError;
#if defined(__SANITIZE_THREAD__)
    const bool none = true;
#else
    const char* plain = std::getenv("LUMERIN_PICTURE_NO_NAMESPACES");
    const bool none = plain && std::string(plain) == "1";
#endif
    if (none) {
        EXPECT_EQ(own, studios);
    } else if (::geteuid() == 0) {
        EXPECT_NE(own, studios);
    }
}

// A prepared process killed during a decode leaves nothing of it running: not the decoding,
// nor what it forked in its group or out of it.
TEST_F(PictureDoorTest, NothingOfADecodeOutlivesItsPreparedProcess)
{
    const std::string marker = m_Scratch.File("holder.hdr.alive");
    auto decode = std::async(std::launch::async, [this] { return Decode("holder.hdr"); });
    const auto held = Clock::now() + std::chrono::seconds(30);
    while (!MarkerHeld(marker) && Clock::now() < held)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(MarkerHeld(marker));
    const pid_t prepared = PreparedProcess();
    ASSERT_GT(prepared, 0);
    ASSERT_EQ(::kill(prepared, SIGKILL), 0);
    EXPECT_FALSE(decode.get());
    // The refusal tells the decoder process's end, and blames no library.
    EXPECT_NE(m_strError.find("/lumerin5-picture-decoder ended by signal: Killed"),
              std::string::npos)
        << m_strError;
    EXPECT_EQ(m_strError.find("image library"), std::string::npos) << m_strError;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(MarkerHeld(marker));
}

// The decoder's reason is bounded and printable, whatever it repeats: here channels asked in
// kilobytes of control characters.
TEST_F(PictureDoorTest, TheDecodersReasonIsBoundedAndPrintable)
{
    EXPECT_FALSE(Decode("babbler.hdr"));
    const std::string prefix = "Cannot read the image " + m_Scratch.File("babbler.hdr") + ": ";
    ASSERT_EQ(m_strError.rfind(prefix, 0), 0u) << m_strError;
    const std::string reason = m_strError.substr(prefix.size());
    EXPECT_NE(reason.find("babble"), std::string::npos) << reason;
    EXPECT_LE(reason.size(), 512u);
    EXPECT_TRUE(std::none_of(reason.begin(), reason.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    })) << reason;
}

// The shared memory is a file: the decoder cannot grow it past the memory limit.
TEST_F(PictureDoorTest, TheSharedMemoryGrowsNoFurtherThanTheMemoryLimit)
{
    SetLimits(1024, CPictureDecoder::sm_nDefaultSeconds);
    EXPECT_FALSE(Decode("grower.hdr"));
    EXPECT_NE(m_strError.find("its pixels need more than 1024 MB"), std::string::npos)
        << m_strError;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Started under a hard address-space limit below the decoder's own (ulimit -v): pictures still
// come in, and one that needs more is refused naming the limit inherited.
TEST_F(PictureDoorTest, AnInheritedAddressSpaceLimitIsKeptAndNamed)
{
    SetLimits(3072, CPictureDecoder::sm_nDefaultSeconds);
    const std::string honest = m_Scratch.File("honest.hdr");
    const std::string huge = m_Scratch.File("huge.hdr");
    WriteFlatRadiance(honest, 64, 32);
    WriteFlatRadiance(huge, 16384, 8192);
    // The limit is a child's, whose prepared process inherits it; this process keeps its own.
    const std::optional<std::string> told = InChild([&]() -> std::string {
        const rlim_t bytes = rlim_t(1536) << 20;
        const rlimit limit = {bytes, bytes};
        std::string error;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return "the limit cannot be set";
        if (!CPictureDecoder::Decode(honest, ePictureChannels::Rgba, m_Header, m_Pixels, error))
            return error;
        return CPictureDecoder::Decode(huge, ePictureChannels::Rgba, m_Header, m_Pixels, error)
                   ? "the huge picture came in"
                   : error;
    });
    ASSERT_TRUE(told) << "the child did not end by itself";
    // The room left for the picture is the limit less the prepared process's own.
    EXPECT_NE(told->find("huge.hdr: it needs more than "), std::string::npos) << *told;
    EXPECT_NE(told->find(" MB to decode (the limit the program was started with: ulimit -v)"),
              std::string::npos)
        << *told;
}
#endif

// The studio runs only the decoder beside its own program, and a decoder that cannot start is
// named: a copy of a program that decodes, with no decoder beside it and with one that is no
// program.
TEST(PictureDecoderProgramTest, OnlyTheDecoderBesideTheProgramRunsAndAFailedStartNamesIt)
{
    CScratchFolder scratch;
    const std::string program = scratch.File("decode_one");
    std::filesystem::copy_file(DECODE_ONE, program);
    const std::string picture = scratch.File("picture.hdr");
    WriteFlatRadiance(picture, 64, 32);
    const std::string decoder = scratch.File("lumerin5-picture-decoder");
    const auto run = [&] {
        std::string output;
        FILE* pipe = ::popen(("'" + program + "' '" + picture + "' 2>&1").c_str(), "r");
        char line[4096];
        while (pipe && std::fgets(line, sizeof line, pipe))
            output += line;
        if (pipe)
            ::pclose(pipe);
        return output;
    };
    EXPECT_NE(run().find("the decoder process " + decoder + " cannot start: No such file"),
              std::string::npos);
    std::ofstream(decoder) << "no program at all\n";
    std::filesystem::permissions(decoder, std::filesystem::perms::owner_all);
    EXPECT_NE(run().find("the decoder process " + decoder + " cannot start: Exec format error"),
              std::string::npos);
    std::filesystem::remove(decoder);
    std::filesystem::create_symlink(REAL_DECODER, decoder);
    EXPECT_EQ(run(), "decoded\n");
}

} // namespace
