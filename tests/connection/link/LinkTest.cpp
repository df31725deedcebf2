// The library in a real host process (hostsim) against the test peer in its own process.

#include "HostSimProcess.h"

#include "core/CZarimUserIpc.h"
#include "core/ZarimDllTypes.h"
#include "core/ZarimApiRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace linktest;

namespace {

template <typename T>
std::string RecordHex(const T& record)
{
    return Hex(&record, sizeof record);
}

// A notification as the program sends it: sender version, id, payload.
std::string Notification(uint32_t id, const std::string& payloadHex = "")
{
    return HexU32(15) + HexU32(id) + payloadHex;
}

std::string StringField(const std::string& text)
{
    return HexU32(static_cast<uint32_t>(text.size() + 1)) + Hex(text.data(), text.size()) + "00";
}

std::string FloatHex(float value)
{
    return Hex(&value, 4);
}

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = TempDir(); }

    // A host that loaded the library and initialised the link with this interface version.
    std::unique_ptr<HostSim> Connect(unsigned version = 15, const std::vector<std::string>& env = {})
    {
        auto host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir, env);
        EXPECT_EQ(host->Expect("loaded"), "loaded");
        EXPECT_EQ(host->Run("init " + std::to_string(version) + " maya 2.0"), "init -> ZARIM_OK");
        return host;
    }

    // The reply the peer got for the notification it sent last.
    std::string Notify(HostSim& host, const std::string& notification)
    {
        const size_t before = host.PeerEvents("notify-").size();
        host.Peer("send " + notification);
        for (int tries = 0; tries < 3000; ++tries) {
            const auto events = host.PeerEvents("notify-");
            if (events.size() > before)
                return events[before];
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "<timeout>";
    }

    std::string m_dir;
};

TEST_F(LinkTest, HandshakeStartsTheProgramAndSendsVersionsAndNames)
{
    auto host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir);
    host->Expect("loaded");
    EXPECT_EQ(host->Run("initialised"), "initialised -> false");
    // Nothing is sent before a successful handshake.
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_NOT_INTIALISED");
    EXPECT_TRUE(host->Requests().empty());

    EXPECT_EQ(host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    EXPECT_EQ(host->Run("initialised"), "initialised -> true");
    const auto requests = host->Requests();
    ASSERT_GE(requests.size(), 2u);
    for (size_t i = 0; i + 1 < requests.size(); ++i)
        EXPECT_EQ(requests[i], Frame(15, 0xFFFF, "")) << "ping " << i;
    // u32 version, u32 (4 + 3 + 6), u32 15, "maya", "!", "2.0", NUL.
    EXPECT_EQ(requests.back(), Frame(15, 0x10000510,
                                     HexU32(15) + HexU32(13) + HexU32(15) +
                                         Hex("maya!2.0", 8) + "00"));
    EXPECT_TRUE(host->LogHas("[H->JVX] MsgInit Enter"));
    EXPECT_TRUE(host->LogHas("Starting process: ["));
    EXPECT_TRUE(host->LogHas("RetVal: Process appears to be running OK"));
    EXPECT_TRUE(host->LogHas("   Param1: 15   Param2: 2.0"));

    // A second initialise finds the program with one ping and starts nothing.
    const size_t before = host->Requests().size();
    EXPECT_EQ(host->Run("init 15 maya"), "init -> ZARIM_OK");
    const auto again = host->Requests();
    ASSERT_EQ(again.size(), before + 2);
    EXPECT_EQ(again[before], Frame(15, 0xFFFF, ""));
    // A plain Initialise keeps the plug-in version of the earlier InitialiseEx.
    EXPECT_EQ(again[before + 1], Frame(15, 0x10000510,
                                       HexU32(15) + HexU32(13) + HexU32(15) +
                                           Hex("maya!2.0", 8) + "00"));
    EXPECT_EQ(host->PeerEvents("pid ").size(), 1u);
}

struct RequestCase
{
    const char* command;
    const char* result;
    uint32_t id;
    std::string payloadHex;
};

TEST_F(LinkTest, EveryRequestSendsItsFrameAndUnpacksItsReply)
{
    auto host = Connect();
    const std::vector<RequestCase> cases = {
        {"running", "running -> ZARIM_OK true", 0x102, ""},
        {"visible", "visible -> ZARIM_OK true", 0x307, ""},
        {"show", "show -> ZARIM_OK", 0x103, ""},
        {"hide", "hide -> ZARIM_OK", 0x104, ""},
        {"enable", "enable -> ZARIM_OK", 0x108, ""},
        {"disable", "disable -> ZARIM_OK", 0x109, ""},
        {"render", "render -> ZARIM_OK", 0x10B, ""},
        {"load abc", "load -> ZARIM_OK", 0x106, "0400000061626300"},
        {"save", "save -> ZARIM_OK [abc]", 0x107, ""},
        {"settings <s/>", "settings -> ZARIM_OK", 0x101, StringField("<s/>")},
        {"background /a.hdr", "background -> ZARIM_OK", 0x301, StringField("/a.hdr")},
        {"camera cam1", "camera -> ZARIM_OK", 0x503, StringField("cam1")},
        {"position 0.25 0.75", "position -> ZARIM_OK", 0x302,
         FloatHex(0.25f) + FloatHex(0.75f)},
        {"select 0.5 1", "select -> ZARIM_OK", 0x303, FloatHex(0.5f) + FloatHex(1.0f)},
        {"nodepos", "nodepos -> ZARIM_OK 0.25 0.75", 0x501, ""},
        // Host name of 3 and renderer of 6 characters: an 18-byte payload.
        {"setrenderer abc render", "setrenderer -> ZARIM_OK", 0x304,
         HexU32(3) + Hex("abc", 3) + HexU32(6) + Hex("render", 6) + "00"},
        {"renderers", "renderers -> ZARIM_OK [Renderer A,Renderer B]", 0x305, ""},
        {"transform 1 90", "transform -> ZARIM_OK", 0x306, HexU32(1) + FloatHex(90.0f)},
        {"renderersettings abc render", "renderersettings -> ZARIM_OK true 90", 0x502,
         HexU32(3) + Hex("abc", 3) + HexU32(6) + Hex("render", 6) + "00"},
        {"paintmode 1", "paintmode -> ZARIM_OK", 0x308, HexU32(1)},
        {"zup 0", "zup -> ZARIM_OK", 0x504, HexU32(0)},
        {"proxy 3", "proxy -> ZARIM_OK", 0x505, HexU32(3)},
        {"new 0", "new -> ZARIM_OK", 0x506, HexU32(0) + HexU32(0) + "00"},
        {"new 2 /b.exr", "new -> ZARIM_OK", 0x506, HexU32(2) + HexU32(6) + Hex("/b.exr", 6) + "00"},
        {"scene /s.abc 1", "scene -> ZARIM_OK", 0x401,
         HexU32(6) + HexU32(1) + Hex("/s.abc", 6) + "00"},
        {"renderdlg", "renderdlg -> ZARIM_OK [/tmp/render.exr]", 0x402, ""},
        {"paint 1 0.5 0.25", "paint -> ZARIM_OK", 0x507,
         HexU32(1) + FloatHex(0.5f) + FloatHex(0.25f) + FloatHex(1) + FloatHex(2) + FloatHex(3) +
             FloatHex(4) + FloatHex(5) + FloatHex(6)},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.command);
        const size_t before = host->Requests().size();
        EXPECT_EQ(host->Run(c.command), c.result);
        const auto requests = host->Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back(), Frame(15, c.id, c.payloadHex));
    }

    // A frame buffer: the 288-byte record, then 2 x 1 x 16 bytes of pixels.
    const size_t before = host->Requests().size();
    EXPECT_EQ(host->Run("framebuffer 2 1 0"), "framebuffer -> ZARIM_OK");
    const std::string frame = host->Requests().at(before);
    EXPECT_EQ(frame.substr(0, 42), Frame(15, 0x1000502, "").substr(0, 34) + HexU32(288 + 32));
    EXPECT_EQ(frame.size(), 2 * (21 + 288 + 32u));
    // A text that fills the record's 260 bytes goes out ended inside them, cut at a whole
    // character: 257 letters and a euro sign lose the sign.
    const std::string letters(257, 't');
    EXPECT_EQ(host->Run("framebuffer 1 1 7 " + letters + "\xE2\x82\xAC"),
              "framebuffer -> ZARIM_OK");
    EXPECT_EQ(host->Requests().back().substr(2 * (21 + 8), 2 * 260),
              Hex(letters.c_str(), 257) + std::string(2 * 3, '0'));

    // Checks made before anything is sent.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"proxy 4", "proxy -> ZARIM_PARAM_ERROR"},
        {"new 3 /x", "new -> ZARIM_PARAM_ERROR"},
        {"renderersettings abcdefghijabcdefghijabcdefghijabc r",
         "renderersettings -> ZARIM_PARAM_ERROR false -1"},
    };
    for (const auto& [command, result] : refused) {
        SCOPED_TRACE(command);
        const size_t count = host->Requests().size();
        EXPECT_EQ(host->Run(command), result);
        EXPECT_EQ(host->Requests().size(), count);
    }
    // A 32-character name is sent.
    EXPECT_EQ(host->Run("renderersettings abcdefghijabcdefghijabcdefghijab r"),
              "renderersettings -> ZARIM_OK true 90");
    EXPECT_TRUE(host->LogHas("[h->JVX] MsgNewProject Enter"));
    EXPECT_TRUE(host->LogHas("   RetVal: ZARIM_OK"));
    // Each parameter of a request on a line of its own.
    const std::vector<std::string> lines = host->LogLines();
    const auto lineEndsWith = [&lines](const std::string& tail) {
        for (const std::string& line : lines)
            if (line.size() >= tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    };
    for (const char* tail : {"   Param1: 0.25", "   Param2: 0.75", "   Param1: abc",
                             "   Param2: render", "   Param1: 3", "   Param2: /x"})
        EXPECT_TRUE(lineEndsWith(tail)) << tail;
}

TEST_F(LinkTest, SceneFilesNeedInterfaceVersionNine)
{
    auto host = Connect(8);
    const size_t before = host->Requests().size();
    EXPECT_EQ(host->Run("scene /s.abc 0"), "scene -> ZARIM_UNSUPPORTED_VERSION");
    EXPECT_EQ(host->Requests().size(), before);
    EXPECT_EQ(host->Run("exit"), "exit -> ZARIM_OK");
    EXPECT_EQ(host->Run("init 9 maya"), "init -> ZARIM_OK");
    EXPECT_EQ(host->Run("scene /s.abc 0"), "scene -> ZARIM_OK");
}

TEST_F(LinkTest, ExitStopsTheProgramAndClosesTheLink)
{
    auto host = Connect();
    EXPECT_EQ(host->Run("exit"), "exit -> ZARIM_OK");
    EXPECT_EQ(host->Requests().back(), Frame(15, 0x10A, ""));
    EXPECT_EQ(host->WaitPeerEvent("exit", 0), "");
    const size_t count = host->Requests().size();
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_NOT_INTIALISED");
    EXPECT_EQ(host->Requests().size(), count);
    // A later initialise starts the program again on fresh channel ends.
    EXPECT_EQ(host->Run("init 15 maya"), "init -> ZARIM_OK");
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_OK");
    EXPECT_EQ(host->PeerEvents("pid ").size(), 2u);
}

// The shared-memory objects of this test's private lock folder.
std::vector<std::string> LeftBlocks()
{
    std::vector<std::string> left;
    for (const char* name : {"/ZARIMSharedMemory1", "/ZARIMSharedMemory2"}) {
        const std::string object = CZarimUserIpc::SharedMemoryObjectName(name);
        struct stat st;
        if (!object.empty() && stat(("/dev/shm" + object).c_str(), &st) == 0)
            left.push_back(object);
    }
    return left;
}

// Both ends close together at every exit; whichever goes last removes the blocks.
TEST_F(LinkTest, StartStopLoopLeavesNoBlocks)
{
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        auto host = Connect();
        EXPECT_EQ(host->Run("exit"), "exit -> ZARIM_OK");
        EXPECT_EQ(host->WaitPeerEvent("exit", 0), "");
        host.reset();
        const std::vector<std::string> left = LeftBlocks();
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

// Another user who creates the blocks under the names of the fixed pattern cannot deny the
// link: the names carry a key that only this user can read.
TEST_F(LinkTest, BlocksUnderGuessableNamesDoNotDenyTheLink)
{
    struct stat folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    ASSERT_EQ(stat(runtime, &folder), 0);
    char identity[40];
    std::snprintf(identity, sizeof identity, "%llx-%llx",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    std::vector<std::string> squatted;
    for (const char* name : {"/ZARIMSharedMemory1", "/ZARIMSharedMemory2"}) {
        squatted.push_back(std::string(name) + "." + std::to_string(geteuid()) + "." + identity);
        const int fd = shm_open(squatted.back().c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        if (geteuid() == 0) {
            EXPECT_EQ(fchown(fd, 65534, 65534), 0);
        }
        close(fd);
    }
    auto host = Connect();
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_OK");
    host.reset();
    for (const std::string& name : squatted)
        shm_unlink(name.c_str());
}

// An object this user may not trust under a block's real name (made by a process that read the
// key) is reported as what it is, left as it is, and no program is started.
TEST_F(LinkTest, SquattedBlockNamesAreReportedAsSuch)
{
    const struct
    {
        const char* block;
        const char* failure;
    } cases[] = {
        {"/ZARIMSharedMemory1", "\tFailed to Initialise SendingSharedMemoryManager"},
        {"/ZARIMSharedMemory2", "\tFailed to Initialise ReceivingSharedMemoryManager"},
    };
    for (const auto& squat : cases) {
        SCOPED_TRACE(squat.block);
        const std::string dir = TempDir();
        const std::string name = CZarimUserIpc::SharedMemoryObjectName(squat.block);
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, 0644), 0);
        close(fd);
        {
            HostSim host(ZARIM_HOST_LIBRARY, dir);
            host.Expect("loaded");
            EXPECT_EQ(host.Run("init 15 maya"), "init -> ZARIM_CRITICAL_INTERNAL_ERR");
            EXPECT_TRUE(host.LogHas(squat.failure));
            EXPECT_TRUE(host.LogHas("Refusing shared memory " + name + ": owner " +
                                    std::to_string(geteuid()) +
                                    ", mode 0644 (must be this user's, 0600)"));
            EXPECT_FALSE(host.LogHas("another host is also running"));
            EXPECT_TRUE(host.PeerEvents("pid ").empty());
        }
        struct stat left;
        const int kept = shm_open(name.c_str(), O_RDONLY, 0);
        ASSERT_GE(kept, 0);
        ASSERT_EQ(fstat(kept, &left), 0);
        EXPECT_EQ(left.st_mode & 0777, 0644u);
        close(kept);
        shm_unlink(name.c_str());
    }
}

TEST_F(LinkTest, MissingProgramIsReportedAndLogged)
{
    HostSim host(ZARIM_NOPROGRAM_LIBRARY, m_dir);
    host.Expect("loaded");
    EXPECT_EQ(host.Run("init 15 maya"), "init -> ZARIM_CANNOT_FIND_PROCESS");
    EXPECT_TRUE(host.LogHas(
        "            RetVal: Failed to find process, application bundle doesn't exist."));
    EXPECT_TRUE(host.LogHas("   RetVal: ZARIM_CANNOT_FIND_PROCESS"));
    // IsInitialised says only that a version was given.
    EXPECT_EQ(host.Run("initialised"), "initialised -> true");
    EXPECT_EQ(host.Run("show"), "show -> ZARIM_NOT_INTIALISED");
}

TEST_F(LinkTest, SecondHostIsRefusedWhileTheFirstKeepsWorking)
{
    auto first = Connect();
    const std::string otherDir = TempDir();
    HostSim second(ZARIM_HOST_LIBRARY, otherDir);
    second.Expect("loaded");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Run("init 15 max"), "init -> ZARIM_ANOTHER_HOST_CONNECTION_DETECTED");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
    EXPECT_TRUE(second.LogHas("Failed to mark SendingSharedMemoryManager as Running, another "
                              "host is also running"));
    EXPECT_EQ(second.Run("show"), "show -> ZARIM_NOT_INTIALISED");

    EXPECT_EQ(first->Run("show"), "show -> ZARIM_OK");
    EXPECT_EQ(first->Run("load still here"), "load -> ZARIM_OK");
    EXPECT_EQ(first->Run("save"), "save -> ZARIM_OK [still here]");
    EXPECT_EQ(first->Run("callbacks"), "callbacks -> done");
    EXPECT_EQ(Notify(*first, Notification(0x508)), "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(first->Expect("cb "), "cb LoadComplete");
}

// The failed exchange is logged, not printed into the host's own output.
TEST_F(LinkTest, ProgramDyingMidExchangeGivesCommsError)
{
    auto host = Connect(15, {"ZARIM_PEER_OPTIONS=die-on=0x103"});
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_COMMS_ERROR");
    EXPECT_EQ(host->Run("exit"), "exit -> ZARIM_COMMS_ERROR");
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_NOT_INTIALISED");
    EXPECT_TRUE(host->LogHas("Error: Failed to send all data."));
    host->Send("echo end");
    EXPECT_EQ(host->Expect("end"), "end");
    EXPECT_EQ(host->Expect("Failed to send", 100), "<timeout waiting for Failed to send>");
}

// A long argument is logged as its size and its first bytes.
TEST_F(LinkTest, LongArgumentsAreLoggedShort)
{
    auto host = Connect();
    const std::string path = "/" + std::string(300, 'p') + ".hdr";
    EXPECT_EQ(host->Run("background " + path), "background -> ZARIM_OK");
    EXPECT_TRUE(host->LogHas("Param1: [305 bytes] /ppp"));
    EXPECT_FALSE(host->LogHas(path));
}

// A lock folder that others can enter is refused with its owner and mode in the log.
TEST_F(LinkTest, SquattedLockFolderIsRefusedWithItsReason)
{
    const std::string folder = TempDir();
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    HostSim host(ZARIM_HOST_LIBRARY, m_dir, {"XDG_RUNTIME_DIR=" + folder});
    host.Expect("loaded");
    EXPECT_EQ(host.Run("init 15 maya"), "init -> ZARIM_CRITICAL_INTERNAL_ERR");
    EXPECT_TRUE(host.LogHas("Lock folder " + folder + " is not private to this user (owner " +
                            std::to_string(geteuid()) + ", mode 0755)"));
    rmdir(folder.c_str());
}

// A program that someone else killed is reaped by the library while the host does nothing:
// no zombie waits for the host's next call.
TEST_F(LinkTest, ProgramKilledByAnotherIsReapedWithoutAHostCall)
{
    auto host = Connect();
    const std::vector<std::string> pids = host->PeerEvents("pid ");
    ASSERT_EQ(pids.size(), 1u);
    const pid_t peer = std::atoi(pids[0].c_str());
    ASSERT_GT(peer, 0);
    ASSERT_EQ(kill(peer, SIGKILL), 0);
    const std::string process = "/proc/" + std::to_string(peer);
    struct stat st;
    for (int tries = 0; tries < 200 && stat(process.c_str(), &st) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_NE(stat(process.c_str(), &st), 0) << "the killed program is still a zombie";
}

// The state letter of a process ('Z' for a zombie); 0 when it is gone.
char ProcessState(pid_t pid)
{
    const std::vector<std::string> lines = ReadLines("/proc/" + std::to_string(pid) + "/stat");
    if (lines.empty())
        return 0;
    const size_t at = lines[0].rfind(") ");
    return at == std::string::npos || at + 2 >= lines[0].size() ? 0 : lines[0][at + 2];
}

// A host that initialises and exits again and again while each program takes seconds to close:
// every program it started is reaped, and a start waits for the one still closing, so no two
// ever run at once.
TEST_F(LinkTest, InitialiseExitCyclesLeaveNoZombieAndNeverTwoPrograms)
{
    const int cycles = 8;
    HostSim host(ZARIM_HOST_LIBRARY, m_dir, {"ZARIM_PEER_OPTIONS=linger=2500"});
    ASSERT_EQ(host.Expect("loaded"), "loaded");
    const auto running = [&host] {
        int count = 0;
        for (const std::string& pid : host.PeerEvents("pid ")) {
            const char state = ProcessState(std::atoi(pid.c_str()));
            count += state != 0 && state != 'Z' ? 1 : 0;
        }
        return count;
    };
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread watch([&] {
        while (!done) {
            most = std::max(most.load(), running());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        host.Send("init 15 maya");
        EXPECT_EQ(host.Expect("init -> ", 60000), "init -> ZARIM_OK");
        EXPECT_EQ(host.Run("exit"), "exit -> ZARIM_OK");
    }
    // The host lives on: the last program closes and is reaped by the library.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto left = [&host] {
        std::vector<std::string> states;
        for (const std::string& pid : host.PeerEvents("pid "))
            if (const char state = ProcessState(std::atoi(pid.c_str())))
                states.push_back(pid + " " + state);
        return states;
    };
    while (!left().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    watch.join();
    EXPECT_EQ(host.PeerEvents("pid ").size(), static_cast<size_t>(cycles));
    EXPECT_EQ(most, 1);
    const std::vector<std::string> states = left();
    EXPECT_TRUE(states.empty()) << states.front();
}

// A program that never answers: the handshake gives up, and the library ends the program it
// started and reaps it before Initialise returns.
TEST_F(LinkTest, InitialiseThatGivesUpEndsTheProgramItStarted)
{
    HostSim host(ZARIM_HOST_LIBRARY, m_dir, {"ZARIM_PEER_OPTIONS=delay=600000"});
    ASSERT_EQ(host.Expect("loaded"), "loaded");
    host.Send("init 15 maya");
    EXPECT_EQ(host.Expect("init -> ", 120000), "init -> ZARIM_COMMS_ERROR");
    const std::vector<std::string> pids = host.PeerEvents("pid ");
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_EQ(ProcessState(std::atoi(pids[0].c_str())), 0);
    // The program was told that a host's library started it.
    EXPECT_EQ(host.PeerEvents("started-by-host "), std::vector<std::string>{"1"});
}

// A host that forks a worker without exec, as scripting hosts start theirs, and then dies: the
// worker lives on but holds none of the link's locks, so the program sees the host gone and the
// next host connects to it at once.
TEST_F(LinkTest, AWorkerForkedByTheHostDoesNotKeepTheLinkAfterTheHostDies)
{
    auto host = Connect();
    const std::string forked = host->Run("fork 60000");
    const pid_t worker = std::atoi(forked.c_str() + std::strlen("fork -> "));
    ASSERT_GT(worker, 0) << forked;
    // The worker's own calls find no link.
    EXPECT_NE(forked.find(" child ZARIM_NOT_INTIALISED"), std::string::npos) << forked;
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_OK");

    host->Kill();
    EXPECT_EQ(host->WaitPeerEvent("host-gone", 0, 10000), "");
    HostSim next(ZARIM_HOST_LIBRARY, m_dir);
    next.Expect("loaded");
    EXPECT_EQ(next.Run("init 15 max"), "init -> ZARIM_OK");
    EXPECT_EQ(next.Run("show"), "show -> ZARIM_OK");
    EXPECT_EQ(next.PeerEvents("pid ").size(), 1u);
    kill(worker, SIGKILL);
}

// Where each open descriptor of a process leads.
std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> targets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return targets;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) > 0)
            targets[std::atoi(entry->d_name)] = target;
    }
    closedir(listing);
    return targets;
}

bool CloseOnExec(pid_t pid, int fd)
{
    const std::string info = "/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd);
    for (const std::string& line : ReadLines(info))
        if (line.rfind("flags:", 0) == 0)
            return (std::strtoul(line.c_str() + 6, nullptr, 8) & O_CLOEXEC) != 0;
    return false;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// The program that the library starts gets the standard streams and the studio lock (as
// descriptor 3) only: not the library's log nor a file the host left open without
// close-on-exec. Every descriptor the library opens in the host is close-on-exec, so programs
// the host starts itself do not get them either.
TEST_F(LinkTest, TheStartedProgramGetsOnlyTheStandardStreamsAndTheStudioLock)
{
    auto host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir);
    host->Expect("loaded");
    const std::string own = m_dir + "/host-file";
    const std::string opened = host->Run("open " + own);
    ASSERT_GE(std::atoi(opened.c_str() + std::strlen("open -> ")), 3) << opened;
    ASSERT_EQ(host->Run("init 15 maya"), "init -> ZARIM_OK");

    EXPECT_EQ(host->PeerEvents("fds "), std::vector<std::string>{"0 1 2 3"});
    const std::vector<std::string> pids = host->PeerEvents("pid ");
    ASSERT_EQ(pids.size(), 1u);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string locks = RealPath(runtime);
    const std::string log = RealPath(m_dir + "/lib.Live.log");
    const std::map<int, std::string> program = Descriptors(std::atoi(pids[0].c_str()));
    EXPECT_FALSE(program.empty());
    for (const auto& [fd, target] : program) {
        EXPECT_NE(target, RealPath(own)) << fd;
        EXPECT_NE(target, log) << fd;
    }
    ASSERT_EQ(program.count(3), 1u);
    EXPECT_EQ(program.at(3), locks + "/ZARIMStudioMutex");
    EXPECT_TRUE(CloseOnExec(std::atoi(pids[0].c_str()), 3)) << "the program's own children get it";
    size_t library = 0;
    for (const auto& [fd, target] : Descriptors(host->Pid())) {
        if (target == log || target.rfind("/dev/shm/", 0) == 0 || target.rfind(locks, 0) == 0) {
            ++library;
            EXPECT_TRUE(CloseOnExec(host->Pid(), fd)) << fd << " " << target;
        }
    }
    // The log, the lock files of both channel ends and their blocks.
    EXPECT_GE(library, 9u);
}

TEST_F(LinkTest, ReplyOfTheWrongSizeIsACommsErrorWithTheChannelState)
{
    auto host = Connect(15, {"ZARIM_PEER_OPTIONS=bad-reply-on=0x103"});
    EXPECT_EQ(host->Run("show"), "show -> ZARIM_COMMS_ERROR");
    EXPECT_TRUE(host->LogHas("Error: Reported payload size [8] does not match what was "
                             "expected [4]."));
    EXPECT_TRUE(host->LogHas("******CZarimSharedMemoryOperator******"));
    EXPECT_EQ(host->Run("hide"), "hide -> ZARIM_OK");
}

struct NotificationCase
{
    const char* name;
    std::string notification;
    std::string callbackLine;
};

TEST_F(LinkTest, NotificationsReachTheirCallbacks)
{
    auto host = Connect();
    CZARIMLightCreated created{};
    created.ID = 7;
    created.Transform = {{1, 2, 3}, {4, 5}, {0.5f, 0.25f, 0.125f}};
    ZarimSetText(created.Name, "Key");
    CZARIMLightTransformed transformed{};
    transformed.ID = 7;
    transformed.Transform = created.Transform;
    CZARIMLightProperties properties{};
    properties.ID = 8;
    ZarimSetText(properties.Name, "Fill");
    CZARIMLightUpdateFiles files{};
    files.ID = 9;
    ZarimSetText(files.File1, "/c.exr");
    ZarimSetText(files.File2, "/a.exr");
    CZARIMThumbnail thumbnail{};
    thumbnail.eThumbnailType = eZARIMThumbnailAreaLight;
    thumbnail.uLightID = 3;
    // A name that fills its field without a NUL reaches the host cut and terminated.
    std::memset(thumbnail.File, 'f', sizeof thumbnail.File);
    CZARIMLightLiveUpdateRaw raw{};
    raw.ID = 4;
    raw.Width = 1;
    raw.Height = 1;
    const float pixel[4] = {0.5f, 0.25f, 0, 1};

    // No callbacks yet: answered ZARIM_OK without a call.
    EXPECT_EQ(Notify(*host, Notification(0x501, RecordHex(created))),
              "reply " + HexU32(4) + HexU32(0));
    EXPECT_TRUE(host->LogHas(" No callback registered"));
    EXPECT_EQ(host->Run("callbacks"), "callbacks -> done");

    const std::vector<NotificationCase> cases = {
        {"raw format", Notification(0x300, HexU32(1920) + HexU32(1080) + HexU32(0)),
         "cb RawFormat 1920 1080 0"},
        {"raw update", Notification(0x302, HexU32(1) + HexU32(1) + Hex(pixel, 16)),
         "cb LiveUpdateRaw 1 1 sum 1.75"},
        {"file update", Notification(0x303, HexU32(7) + Hex("/x.exr", 6) + "00"),
         "cb LiveUpdateFile /x.exr"},
        {"envmap update", Notification(0x304, HexU32(6) + Hex("/e.hdr", 6)),
         "cb EnvmapUpdate /e.hdr"},
        {"hide", Notification(0x500), "cb HideClose"},
        {"created", Notification(0x501, RecordHex(created)),
         "cb LightCreated 7 Key pos 1,2,3 rot 0.5,0.25,0.125"},
        {"deleted", Notification(0x502, HexU32(7)), "cb LightDeleted 7"},
        {"transformed", Notification(0x503, RecordHex(transformed)),
         "cb LightTransformed 7 pos 1,2,3 rot 0.5,0.25,0.125"},
        {"properties", Notification(0x504, RecordHex(properties)), "cb LightProperties 8 Fill"},
        {"light raw", Notification(0x505, RecordHex(raw) + Hex(pixel, 16)),
         "cb LightLiveUpdateRaw 4 1 1 first 0.500000"},
        {"light files", Notification(0x506, RecordHex(files)),
         "cb LightLiveUpdateFile 9 /c.exr /a.exr"},
        {"production", Notification(0x507, RecordHex(files)),
         "cb LightProductionRenderUpdate 9 /c.exr"},
        {"load complete", Notification(0x508), "cb LoadComplete"},
        {"thumbnail", Notification(0x509, RecordHex(thumbnail)),
         "cb Thumbnail 1 3 " + std::string(259, 'f')},
        {"light paint", Notification(0x1000501, FloatHex(0.5f) + FloatHex(0.25f) + HexU32(2)),
         "cb LightPaintRequest 0.5 0.25 2"},
    };
    for (const NotificationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Notify(*host, c.notification), "reply " + HexU32(4) + HexU32(0));
        EXPECT_EQ(host->Expect("cb "), c.callbackLine);
    }

    // Replies of the library's own.
    EXPECT_EQ(Notify(*host, Notification(0xFFFF)), "reply " + HexU32(0));
    EXPECT_EQ(Notify(*host, Notification(0x301)), "reply " + HexU32(4) + HexU32(ZARIM_NO_INTERFACE));
    EXPECT_EQ(Notify(*host, Notification(0x201)), "reply " + StringField("maya"));
    // Too short to read: an error code, and no callback runs.
    EXPECT_NE(Notify(*host, Notification(0x502, "0700")), "reply " + HexU32(4) + HexU32(0));
    EXPECT_NE(Notify(*host, HexU32(15)), "reply " + HexU32(4) + HexU32(0));
    EXPECT_NE(Notify(*host, Notification(0x302, HexU32(0x10000) + HexU32(0x10000) + "00")),
              "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(Notify(*host, Notification(0x508)), "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(host->Expect("cb "), "cb LoadComplete");
}

TEST_F(LinkTest, OlderHostsGetLegacyRecordsAndNoEnvironmentImagesAtVersionSeven)
{
    CZARIMLightCreated created{};
    created.ID = 7;
    created.Transform = {{1, 2, 3}, {4, 5}, {0.5f, 0.25f, 0.125f}};
    ZarimSetText(created.Name, "Key");
    {
        auto host = Connect(14);
        host->Run("callbacks");
        EXPECT_EQ(Notify(*host, Notification(0x501, RecordHex(created))),
                  "reply " + HexU32(4) + HexU32(0));
        // Read in the current layout, the pre-5.4 record shows its zero reserved pair as the
        // size, its size as the first two rotation values and the z rotation last.
        EXPECT_EQ(host->Expect("cb "), "cb LightCreated 7 Key pos 1,2,3 rot 4,5,0.125");
        host->Run("exit");
    }
    auto host = Connect(7);
    host->Run("callbacks");
    EXPECT_EQ(Notify(*host, Notification(0x300, HexU32(2) + HexU32(2) + HexU32(0))),
              "reply " + HexU32(4) + HexU32(ZARIM_CRITICAL_INTERNAL_ERR));
    EXPECT_EQ(Notify(*host, Notification(0x304, HexU32(6) + Hex("/e.hdr", 6))),
              "reply " + HexU32(4) + HexU32(ZARIM_CRITICAL_INTERNAL_ERR));
    EXPECT_TRUE(host->LogHas("    --> Start v3 Marshall"));
    EXPECT_TRUE(host->LogHas("    --> End Marshall"));
    EXPECT_EQ(Notify(*host, Notification(0x501, RecordHex(created))),
              "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(host->Expect("cb "), "cb LightCreated 7 Key pos 1,2,3 rot 4,5,0.125");
}

} // namespace
