// The program's host link against the real connection library in a host process (hostsim).

#include "HostSimProcess.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

class HostLinkEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, TempDir());
        m_host->Expect("loaded");
    }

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

} // namespace
