// A third process of the same user (this test) shrinks the channel blocks under the real
// connection library in a host process (hostsim) and the program's real host link.

#include "HostSimProcess.h"

#include "core/CZarimSharedMemoryManager.h"
#include "core/CZarimUserIpc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <thread>

using namespace linktest;

namespace {

constexpr off_t kBlockSize = CZarimSharedMemoryManager::m_nMemorySize;

// Sets the size of the object under the block's name, whichever object that is now.
void Resize(const char* block, off_t size)
{
    const std::string name = CZarimUserIpc::SharedMemoryObjectName(block);
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0)
        return;
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

class HostLinkBrokenChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TempDir();
        m_host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir);
        m_host->Expect("loaded");
        ASSERT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
        ASSERT_EQ(m_host->Run("callbacks"), "callbacks -> done");
        const std::vector<std::string> pids = m_host->PeerEvents("pid ");
        ASSERT_EQ(pids.size(), 1u);
        m_program = std::atoi(pids[0].c_str());
    }

    // The program is the one started first, still alive, and nothing started another.
    void ExpectOneLiveProgram()
    {
        EXPECT_EQ(m_host->PeerEvents("pid ").size(), 1u);
        EXPECT_EQ(kill(m_program, 0), 0);
        EXPECT_TRUE(m_host->PeerEvents("ended").empty());
    }

    std::string m_dir;
    std::unique_ptr<HostSim> m_host;
    pid_t m_program = 0;
};

TEST_F(HostLinkBrokenChannelTest, ShrunkRequestBlockIsLoggedAndTheNextInitialiseReachesTheProgram)
{
    Resize("/ZARIMSharedMemory1", 0);
    EXPECT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    EXPECT_EQ(m_host->Run("show"), "show -> ZARIM_OK");
    EXPECT_EQ(m_host->PeerEvents("signal ").back(), "SHOW");
    ExpectOneLiveProgram();
    EXPECT_TRUE(m_host->LogHas(
        "CZarimSMS::SendData - Shared memory is smaller than the channel's block: channel broken"));
    EXPECT_TRUE(m_host->LogHas("CZarimSMS::SendData - Shared memory reopened"));
    EXPECT_EQ(m_host->WaitPeerEvent("log CZarimSMR::GetData - Shared memory reopened: the channel works again", 0), "");
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

TEST_F(HostLinkBrokenChannelTest, ShrunkNotificationBlockIsLoggedAndNotificationsGoOn)
{
    Resize("/ZARIMSharedMemory2", 0);
    m_host->Peer("loaded");
    EXPECT_EQ(m_host->Expect("cb "), "cb LoadComplete");
    EXPECT_EQ(m_host->WaitPeerEvent("log CZarimSMS::SendData - Shared memory reopened: the channel works again", 0), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_host->LogHas("CZarimSMR::GetData - Shared memory reopened") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(m_host->LogHas("CZarimSMR::GetData - Shared memory reopened"));
    ExpectOneLiveProgram();
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

// Both ends touch the blocks all the time while idle; shrinking and regrowing them in a loop
// raises no signal in either process, and the link works once the loop stops.
TEST_F(HostLinkBrokenChannelTest, BlocksShrunkAndRegrownInALoopKillNeitherEnd)
{
    std::atomic<bool> stop{false};
    std::thread hostile([&stop]() {
        while (!stop) {
            for (const char* block : {"/ZARIMSharedMemory1", "/ZARIMSharedMemory2"}) {
                Resize(block, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                Resize(block, kBlockSize);
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    hostile.join();

    EXPECT_EQ(m_host->Run("init 15 maya 2.0"), "init -> ZARIM_OK");
    EXPECT_EQ(m_host->Run("show"), "show -> ZARIM_OK");
    // Initialise forgets the callbacks.
    ASSERT_EQ(m_host->Run("callbacks"), "callbacks -> done");
    m_host->Peer("loaded");
    EXPECT_EQ(m_host->Expect("cb "), "cb LoadComplete");
    ExpectOneLiveProgram();
    EXPECT_EQ(m_host->Run("exit"), "exit -> ZARIM_OK");
}

} // namespace
