// Hosts killed (kill -9) while their request of about 200 MB goes over to the program's real
// host link, each followed at once by the next host.

#include "HostSimProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace linktest;

namespace {

// The library's lines that announce a message going out, one per request.
size_t Announced(const HostSim& host)
{
    size_t count = 0;
    for (const std::string& line : host.LogLines())
        count += line.find("CZarimSMS::SendData - Compiled ") != std::string::npos ? 1 : 0;
    return count;
}

// The program's lines that say a host went in the middle of its message.
size_t SendersGone(const HostSim& host)
{
    size_t count = 0;
    for (const std::string& line : host.PeerEvents("log "))
        count += line.find("sender has gone") != std::string::npos ? 1 : 0;
    return count;
}

// The next host's handshake is answered whatever point of its request the killed host reached:
// the program drops the dead host's message (or its answer) and leaves the channel to the next.
// At least one kill lands in the middle of a message, which the program says it dropped.
TEST(HostLinkKilledHostTest, NextHostIsAnsweredAfterAHostDiesWhileSending)
{
    const std::string dir = TempDir();
    // Verbose: the library logs each message just before its first page goes.
    const std::vector<std::string> env{"ZARIM_LOG_LEVEL=1"};
    // Every host shares the folder, so that each finds the program the first one started; all
    // are kept until the end, when the last one ends the program.
    std::vector<std::unique_ptr<HostSim>> hosts;
    hosts.push_back(std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, dir, env));
    hosts.back()->Expect("loaded");
    // Where each kill landed, for a failure's message.
    std::string kills;
    ASSERT_EQ(hosts.back()->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    for (const int delayMs : {0, 5, 10, 20, 40, 80, 120}) {
        // 4000 x 3000 pixels of four floats: 192 MB, six pages.
        const size_t before = Announced(*hosts.back());
        const size_t goneBefore = SendersGone(*hosts.back());
        hosts.back()->Send("framebuffer 4000 3000 0");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Announced(*hosts.back()) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        hosts.back()->Kill();
        const bool answered = hosts.back()->Expect("framebuffer -> ", 200).rfind("f", 0) == 0;
        hosts.push_back(std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, dir, env));
        hosts.back()->Send("init 15 maya 2.0");
        ASSERT_EQ(hosts.back()->Expect("init -> ", 60000), "init -> ZARIM_OK")
            << "after a host killed " << delayMs << " ms into its request";
        const char* landed = answered ? "answered before the kill"
                             : SendersGone(*hosts.back()) > goneBefore ? "sender gone"
                                                                       : "nothing dropped";
        kills += std::to_string(delayMs) + " ms: " + landed + "\n";
    }
    EXPECT_GE(SendersGone(*hosts.back()), 1u) << kills;
    EXPECT_EQ(hosts.back()->Run("framebuffer 4 4 0"), "framebuffer -> ZARIM_OK");
    EXPECT_EQ(hosts.back()->PeerEvents("pid ").size(), 1u);
    EXPECT_EQ(hosts.back()->Run("exit"), "exit -> ZARIM_OK");
}

} // namespace
