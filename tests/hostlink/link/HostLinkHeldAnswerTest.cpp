// A host killed while the program's real host link holds the answer to its request, and the
// next host's handshake written to the link before the answer is given.

#include "HostSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace linktest;

namespace {

bool LogSays(const HostSim& host, const std::string& text)
{
    for (const std::string& line : host.LogLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The answer goes to nobody: not to the next host, whose own exchanges are answered as theirs.
TEST(HostLinkHeldAnswerTest, TheAnswerToADeadHostGoesToNobody)
{
    const std::string dir = TempDir();
    // Verbose: the library logs each message just before its first page goes.
    const std::vector<std::string> env{"ZARIM_LOG_LEVEL=1"};
    auto first = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, dir, env);
    ASSERT_EQ(first->Expect("loaded"), "loaded");
    ASSERT_EQ(first->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    first->Peer("hold");
    ASSERT_EQ(first->WaitPeerEvent("hold", 0), "");
    first->Send("show");
    ASSERT_EQ(first->WaitPeerEvent("holding", 0), "");
    first->Kill();

    HostSim next(ZARIM_HOST_LIBRARY, dir, env);
    ASSERT_EQ(next.Expect("loaded"), "loaded");
    next.Send("init 15 maya 2.0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!LogSays(next, "CZarimSMS::SendData - Compiled ") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(LogSays(next, "CZarimSMS::SendData - Compiled "));
    next.Peer("release");

    EXPECT_EQ(next.Expect("init -> ", 60000), "init -> ZARIM_OK");
    EXPECT_EQ(next.Run("running"), "running -> ZARIM_OK true");
    const std::vector<std::string> logged = next.PeerEvents("log ");
    bool dropped = false;
    for (const std::string& line : logged)
        dropped = dropped || line.rfind("The host has gone: no answer to message [259]", 0) == 0;
    EXPECT_TRUE(dropped) << "the held answer was not dropped";
    EXPECT_EQ(next.PeerEvents("pid ").size(), 1u);
    EXPECT_EQ(next.Run("exit"), "exit -> ZARIM_OK");
}

} // namespace
