// The program's host link against the real connection library in a host process (hostsim).

#include "HostSimProcess.h"

#include "core/CZarimChannelNames.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/ZarimDllTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace linktest;

namespace {

class HostLinkEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TempDir();
        m_host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir,
                                           std::vector<std::string>{"ZARIM_PEER_FILES=" + m_dir});
        m_host->Expect("loaded");
    }
    // The one line the test program's file writer puts in a file.
    std::string FileLine(const std::string& path) const
    {
        const std::vector<std::string> lines = ReadLines(path);
        return lines.empty() ? std::string("<missing>") : lines[0];
    }

    std::string m_dir;
    std::unique_ptr<HostSim> m_host;
};

TEST_F(HostLinkEndToEndTest, RequestsReachTheirHandlersAndRepliesComeBack)
{
    ASSERT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    EXPECT_EQ(m_host->WaitPeerEvent("signal ", 0), "INIT_EX 15 15 maya [2.0]");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"show", "show -> ZARIM_OK"},
        {"running", "running -> ZARIM_OK true"},
        {"visible", "visible -> ZARIM_OK false"},
        {"load a project text", "load -> ZARIM_OK"},
        {"save", "save -> ZARIM_OK [a project text]"},
        {"renderers", "renderers -> ZARIM_OK [Renderer A,Renderer B]"},
        {"nodepos", "nodepos -> ZARIM_OK 0.25 0.75"},
        {"renderersettings abc render", "renderersettings -> ZARIM_OK true 90"},
        {"setrenderer abc render", "setrenderer -> ZARIM_OK"},
        {"position 0.5 0.25", "position -> ZARIM_OK"},
        {"new 2 /i.exr", "new -> ZARIM_OK"},
        {"scene /s.abc 1", "scene -> ZARIM_OK"},
        {"paint 1 0.5 0.25", "paint -> ZARIM_OK"},
        {"framebuffer 2 1 0", "framebuffer -> ZARIM_OK"},
        {"renderdlg", "renderdlg -> ZARIM_OK [/tmp/render.exr]"},
    };
    for (const auto& [command, result] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(m_host->Run(command), result);
    }
    const std::vector<std::string> signals = m_host->PeerEvents("signal ");
    const std::vector<std::string> expected = {
        "INIT_EX 15 15 maya [2.0]", "SHOW", "ISRUNNING", "ISVISIBLE",
        "LOAD_PROJECT a project text", "SAVE_PROJECT", "GET_HOSTRENDERERS",
        "GET_CURRENT_NODE_POSITION", "GET_HOSTRENDERER_SETTINGS abc render",
        "SET_HOSTANDRENDERER abc render", "POSITION_LIGHT 0.5 0.25", "NEW_PROJECT 2 /i.exr",
        "LOAD_SCENE_FILE /s.abc 1", "LIGHTPAINT 1 0.5 0.25 6", "FRAMEBUFFER_AVAILABLE 2 1 0 0.5",
        "SHOW_RENDER_DIALOG"};
    EXPECT_EQ(signals, expected);

    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
    EXPECT_EQ(m_host->WaitPeerEvent("ended", 0), "");
    EXPECT_EQ(m_host->PeerEvents("signal ").back(), "EXIT");
}

TEST_F(HostLinkEndToEndTest, HandshakeOfAnUnsupportedVersionIsRefused)
{
    EXPECT_EQ(m_host->Run("init 6 maya"), "init -> ZARIM_UNSUPPORTED_VERSION");
    // The library closes the link again with an EXIT, which every version may send.
    EXPECT_EQ(m_host->WaitPeerEvent("ended", 0), "");
    const std::vector<std::string> signals = m_host->PeerEvents("signal ");
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].rfind("ERROR This connection is too old to run this version", 0), 0u);
    EXPECT_EQ(signals[1], "EXIT");
}

TEST_F(HostLinkEndToEndTest, NotificationsReachTheHostInOrderAndUnchangedOnesAreSkipped)
{
    ASSERT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    ASSERT_EQ(m_host->Run("callbacks"), "callbacks -> done");
    m_host->Peer("created 7 Key");
    EXPECT_EQ(m_host->Expect("cb "), "cb LightCreated 7 Key pos 1,2,3 rot 0.5,0.25,0.125");
    m_host->Peer("rawformat 4 2");
    EXPECT_EQ(m_host->Expect("cb "), "cb RawFormat 4 2 0");
    // The same raw format again is not sent: the next callback is the load marker.
    m_host->Peer("rawformat 4 2");
    m_host->Peer("loaded");
    EXPECT_EQ(m_host->Expect("cb "), "cb LoadComplete");
    // 2 x 2 pixels of 0.5, the first two values left out of the sum: 14 x 0.5.
    m_host->Peer("raw 2 2");
    EXPECT_EQ(m_host->Expect("cb "), "cb RawFormat 2 2 0");
    EXPECT_EQ(m_host->Expect("cb "), "cb LiveUpdateRaw 2 2 sum 7");
    m_host->Peer("transformed 7 1");
    EXPECT_EQ(m_host->Expect("cb "), "cb LightTransformed 7 pos 1,2,3 rot 0,0,0");
    m_host->Peer("transformed 7 1");
    m_host->Peer("thumbnail 7 /t.png");
    EXPECT_EQ(m_host->Expect("cb "), "cb Thumbnail 1 7 /t.png");
    m_host->Peer("envmap /e.hdr");
    EXPECT_EQ(m_host->Expect("cb "), "cb EnvmapUpdate /e.hdr");
    m_host->Peer("paint 0.5 1 2");
    EXPECT_EQ(m_host->Expect("cb "), "cb LightPaintRequest 0.5 1 2");
    m_host->Peer("deleted 7");
    EXPECT_EQ(m_host->Expect("cb "), "cb LightDeleted 7");
    m_host->Peer("hide");
    EXPECT_EQ(m_host->Expect("cb "), "cb HideClose");
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

TEST_F(HostLinkEndToEndTest, LiveUpdateAndCardFilesReachTheHost)
{
    ASSERT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    ASSERT_EQ(m_host->Run("callbacks"), "callbacks -> done");
    m_host->Peer("file 2 2");
    EXPECT_EQ(m_host->Expect("cb "), "cb LiveUpdateFile " + m_dir + "/live.exr");
    EXPECT_EQ(FileLine(m_dir + "/live.exr"), "EXR 2 2 1 0.500000");
    // Without area-light settings a card is one EXR file of premultiplied colour.
    m_host->Peer("cardfile 7 3 1");
    EXPECT_EQ(m_host->Expect("cb "), "cb LightLiveUpdateFile 7 " + m_dir + "/card1.exr ");
    EXPECT_EQ(FileLine(m_dir + "/card1.exr"), "EXR 3 1 0 0.500000");
    // A file that cannot be written is an error and nothing is sent.
    m_host->Peer("file 2 2 " + m_dir + "/missing/live.exr");
    EXPECT_EQ(m_host->WaitPeerEvent("file -> ", 1), std::to_string(ZARIM_FAILED));
    EXPECT_EQ(m_host->PeerEvents("file -> ")[0], std::to_string(ZARIM_OK));
    m_host->Peer("loaded");
    EXPECT_EQ(m_host->Expect("cb "), "cb LoadComplete");
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

TEST_F(HostLinkEndToEndTest, RawUpdateRefusedByTheHostIsSentAsAFile)
{
    // The library refuses raw pixels for hosts of interface version 7.
    ASSERT_EQ(m_host->Run("init 7 maya 2.0"), "init -> ZARIM_OK");
    ASSERT_EQ(m_host->Run("callbacks"), "callbacks -> done");
    m_host->Peer("raw 2 2");
    m_host->Peer("loaded");
    EXPECT_EQ(m_host->Expect("cb "), "cb LoadComplete");
    // Without a proxy image format setting the file is HDR, premultiplied colour; the file
    // notification went out before the one that was queued behind the raw update.
    const std::string file = m_dir + "/raw1.hdr";
    EXPECT_EQ(FileLine(file), "HDR 2 2 0 0.500000");
    EXPECT_TRUE(m_host->LogHas("ZARIM_NOTIF_LIVEUPDATE_FILE"));
    EXPECT_TRUE(m_host->LogHas("File:" + file));
    const std::vector<std::string> log = m_host->LogLines();
    const auto at = [&](const std::string& text) {
        return std::find_if(log.begin(), log.end(), [&](const std::string& line) {
                   return line.find(text) != std::string::npos;
               }) - log.begin();
    };
    ASSERT_TRUE(m_host->LogHas("ZARIM_NOTIF_LOAD_COMPLETE"));
    EXPECT_LT(at("File:" + file), at("ZARIM_NOTIF_LOAD_COMPLETE"));
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

// A host that writes its frames by hand: a project text whose count claims more than its frame
// holds is refused before any handler sees it, and the link goes on.
TEST_F(HostLinkEndToEndTest, ProjectFrameClaimingMoreThanItHoldsIsRefused)
{
    ASSERT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    // The program goes on; this process takes the dead host's place on the request channel.
    m_host->Kill();
    const CZarimChannelNames& names = g_zarimRequestSenderNames;
    CZarimSharedMemorySender sender(names.m_pszSharedMemory, names.m_pszSafetyMutex,
                                    names.m_pszControlMutex, names.m_pszRunningMutex,
                                    names.m_pszOtherRunningMutex, nullptr, false);
    ASSERT_TRUE(sender.Initialise());
    ASSERT_TRUE(sender.MarkRunning());
    const auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<char*>(&value), 4); };
    // The reply's code; -1 when the exchange failed.
    const auto exchange = [&](uint32_t id, const std::string& payload) {
        std::string frame = "ZARIM_BIN" + u32(15) + u32(id) +
                            u32(static_cast<uint32_t>(payload.size())) + payload;
        char* reply = nullptr;
        unsigned size = 0;
        if (!sender.SendData(frame.data(), static_cast<unsigned>(frame.size()), &reply, size))
            return -1;
        const std::unique_ptr<char[]> owned(reply);
        uint32_t code = ~0u;
        if (size >= 8)
            std::memcpy(&code, reply + 4, 4);
        sender.ResponseReceived();
        return static_cast<int>(code);
    };
    const std::string nul(1, '\0');
    EXPECT_EQ(exchange(0x10000510, u32(15) + u32(8) + u32(15) + "maya!2.0" + nul), ZARIM_OK);
    EXPECT_EQ(exchange(0x106, u32(0x7FFFFFFF) + nul), ZARIM_COMMS_ERROR);
    EXPECT_EQ(exchange(0x106, u32(2) + "p" + nul), ZARIM_OK);
    EXPECT_EQ(exchange(0x10A, ""), ZARIM_OK);
    EXPECT_EQ(m_host->WaitPeerEvent("ended", 0), "");
    const std::vector<std::string> signals = m_host->PeerEvents("signal ");
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "LOAD_PROJECT p"), 1);
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "LOAD_PROJECT "), 0);
    EXPECT_EQ(std::count(signals.begin(), signals.end(),
                         "ERROR ZARIM_MSG_LOAD_PROJECT text of [2147483647] bytes does not fit "
                         "its payload of [5] bytes"),
              1);
    sender.MarkNotRunning();
    sender.Shutdown();
}

} // namespace
