// One channel end on its own: page records, set-up failures and diagnostics.
#include "ZarimChannelTestSupport.h"
#include "ZarimTestLog.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zarimtest;

namespace {

// Opens the paging helpers of a sender end.
class SenderProbe : public CZarimSharedMemorySender
{
public:
    SenderProbe(const EndNames& n, ILoggingRedirector* log)
        : CZarimSharedMemorySender(n.sharedMemory.c_str(), n.safety.c_str(), n.control.c_str(),
                                   n.running.c_str(), n.otherRunning.c_str(), log, false)
    {
    }
    using CZarimSharedMemoryOperator::CompileIntoPages;
    using CZarimSharedMemoryOperator::DecompileFromPages;
    using CZarimSharedMemoryOperator::SendData;
};

uint32_t U32(const char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

class ZarimChannelEnd : public ::testing::Test
{
protected:
    const std::string m_prefix = "E" + std::to_string(getpid()) + "-";
    const EndNames m_names = ChannelEnd(1, true, m_prefix);

    void TearDown() override
    {
        shm_unlink(CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory).c_str());
    }
};

} // namespace

TEST_F(ZarimChannelEnd, MessagesAreSplitIntoPageRecords)
{
    SenderProbe end(m_names, nullptr);
    ASSERT_TRUE(end.Initialise());
    CZarimSharedMemoryOperator::PageList pages;
    const std::vector<char> eight = Pattern(8, 1);
    EXPECT_FALSE(end.CompileIntoPages(eight.data(), 8, pages)); // needs the running lock
    ASSERT_TRUE(end.MarkRunning());

    // 8 bytes: page init "1, 8", then page "0, 8" and the bytes.
    ASSERT_TRUE(end.CompileIntoPages(eight.data(), 8, pages));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].m_eType, CZarimSharedMemoryManager::eSMPageInit);
    ASSERT_EQ(pages[0].m_nSize, 8u);
    EXPECT_EQ(U32(pages[0].m_pData.get()), 1u);
    EXPECT_EQ(U32(pages[0].m_pData.get() + 4), 8u);
    EXPECT_EQ(pages[1].m_eType, CZarimSharedMemoryManager::eSMPage);
    ASSERT_EQ(pages[1].m_nSize, 16u);
    EXPECT_EQ(U32(pages[1].m_pData.get()), 0u);
    EXPECT_EQ(U32(pages[1].m_pData.get() + 4), 8u);
    EXPECT_EQ(std::memcmp(pages[1].m_pData.get() + 8, eight.data(), 8), 0);

    const struct
    {
        size_t length;
        size_t records;
        uint32_t lastPage;
    } cases[] = {
        {1, 2, 1},
        {kPageCapacity, 2, kPageCapacity},
        {size_t(kPageCapacity) + 1, 3, 1},
        {size_t(40) << 20, 3, uint32_t((size_t(40) << 20) - kPageCapacity)},
    };
    for (const auto& c : cases) {
        const std::vector<char> message = Pattern(c.length, 7);
        ASSERT_TRUE(end.CompileIntoPages(message.data(), unsigned(c.length), pages));
        ASSERT_EQ(pages.size(), c.records) << c.length;
        EXPECT_EQ(U32(pages[0].m_pData.get()), c.records - 1) << c.length;
        EXPECT_EQ(U32(pages.back().m_pData.get()), c.records - 2) << c.length;
        EXPECT_EQ(U32(pages.back().m_pData.get() + 4), c.lastPage) << c.length;
        for (size_t i = 1; i < pages.size(); ++i)
            EXPECT_LE(pages[i].m_nSize, CZarimSharedMemoryManager::m_nMaxRecordSize);

        char* back = nullptr;
        unsigned length = 0;
        ASSERT_TRUE(end.DecompileFromPages(pages, &back, length)) << c.length;
        std::unique_ptr<char[]> owned(back);
        EXPECT_EQ(std::vector<char>(back, back + length), message) << c.length;
    }
}

TEST_F(ZarimChannelEnd, EmptyMessagesTouchNoLockAndNoFlag)
{
    SenderProbe end(m_names, nullptr);
    ASSERT_TRUE(end.Initialise());
    ASSERT_TRUE(end.MarkRunning());
    RawBlock raw(m_names.sharedMemory);
    raw.Processed() = 1;
    char byte = 'x';
    EXPECT_FALSE(end.SendData(nullptr, 8, true));
    EXPECT_FALSE(end.SendData(&byte, 0, true));
    EXPECT_EQ(raw.Processed(), 1);
    CZarimMutexPosix safety("/" + m_names.safety);
    CZarimMutexPosix control("/" + m_names.control);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
    EXPECT_EQ(control.Lock(0), eZMLocked);
}

TEST_F(ZarimChannelEnd, InitialiseClearsTheBlockAndShutdownRemovesIt)
{
    auto first = MakeEnd<CZarimSharedMemorySender>(m_names);
    ASSERT_TRUE(first->Initialise());
    {
        RawBlock raw(m_names.sharedMemory);
        raw.Pending() = 1;
        raw.WriteRecord(1, Record({0, 8}, 8));
    }
    auto second = MakeEnd<CZarimSharedMemorySender>(ChannelEnd(1, false, m_prefix));
    ASSERT_TRUE(second->Initialise());
    RawBlock raw(m_names.sharedMemory);
    EXPECT_EQ(raw.Pending(), 0);
    EXPECT_EQ(raw.Length(), 0u);

    first->Shutdown();
    EXPECT_FALSE(first->IsInitialised());
    const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory);
    EXPECT_EQ(shm_open(object.c_str(), O_RDONLY, 0), -1);
    EXPECT_TRUE(first->Initialise()); // and can start again
}

TEST_F(ZarimChannelEnd, RefusesABlockThatOthersCanOpen)
{
    const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory);
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kBlockSize), 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);

    TestLog log;
    auto end = MakeEnd<CZarimSharedMemorySender>(m_names, &log);
    EXPECT_FALSE(end->Initialise());
    EXPECT_FALSE(end->MarkRunning());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "CZarimSMS::Initialise - Failed to initialise CZarimSM");
    EXPECT_NE(log.lines[1].find("Refusing shared memory " + object), std::string::npos)
        << log.lines[1];
}

TEST_F(ZarimChannelEnd, RefusesALockFolderOthersCanReach)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    char pattern[] = "/tmp/zarim-end-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chmod(pattern, 0755), 0);
    setenv("XDG_RUNTIME_DIR", pattern, 1);

    TestLog log;
    auto end = MakeEnd<CZarimSharedMemorySender>(m_names, &log);
    EXPECT_FALSE(end->Initialise());
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "CZarimSMS::Initialise - Failed to initialise CZarimMutex Safety");
    EXPECT_NE(log.lines[1].find("not private"), std::string::npos) << log.lines[1];
    // The block of the other end was never touched.
    const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory);
    EXPECT_EQ(shm_open(object.c_str(), O_RDONLY, 0), -1);

    if (saved)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    rmdir(pattern);
}

TEST_F(ZarimChannelEnd, DumpInfoLogsTheFlags)
{
    TestLog log;
    auto end = MakeEnd<CZarimSharedMemorySender>(m_names, &log);
    end->DumpInfo();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "CZarimSMS::      - ******CZarimSharedMemoryOperator******",
                             "CZarimSMS::      - Initialised: 0",
                             "CZarimSMS::      - Class: CZarimSMS",
                         }));
    log.lines.clear();
    ASSERT_TRUE(end->Initialise());
    RawBlock(m_names.sharedMemory).Paging() = 1;
    end->DumpInfo();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "CZarimSMS::      - ******CZarimSharedMemoryOperator******",
                             "CZarimSMS::      - Initialised: 1",
                             "CZarimSMS::      - Class: CZarimSMS",
                             "CZarimSMS::      - Pending: 0",
                             "CZarimSMS::      - Processed: 0",
                             "CZarimSMS::      - Paging: 1",
                             "CZarimSMS::      - PageReceived: 0",
                         }));
    CZarimMutexPosix control("/" + m_names.control);
    EXPECT_EQ(control.Lock(0), eZMLocked); // released again
}

// The answering end waits for a busy control lock 5 seconds at most, even while the requester
// lives, and then reports the poll or the reply as failed.
TEST_F(ZarimChannelEnd, ReceiverGivesUpOnABusyControlLock)
{
    const EndNames names = ChannelEnd(1, false, m_prefix);
    TestLog log;
    auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(names, &log);
    ASSERT_TRUE(receiver->Initialise());
    ASSERT_TRUE(receiver->MarkRunning());
    CZarimMutexPosix requester("/" + names.otherRunning);
    ASSERT_EQ(requester.Lock(0), eZMLocked); // the requester looks alive
    CZarimMutexPosix control("/" + names.control);
    ASSERT_EQ(control.Lock(0), eZMLocked);

    // Runs call; stops the receiver's waits if call is still waiting after 8 seconds.
    const auto endsByItself = [&](const std::function<bool()>& call) {
        std::promise<void> returned;
        std::future<void> done = returned.get_future();
        bool stopped = false;
        std::thread guard([&] {
            if (done.wait_for(std::chrono::seconds(8)) == std::future_status::timeout) {
                stopped = true;
                receiver->FlagExit();
            }
        });
        EXPECT_FALSE(call());
        returned.set_value();
        guard.join();
        return !stopped;
    };

    char* request = nullptr;
    unsigned length = 0;
    EXPECT_TRUE(endsByItself([&] { return receiver->GetData(&request, length); }));
    EXPECT_EQ(request, nullptr);
    EXPECT_TRUE(log.Contains("CZarimSMR::GetData - Failed to lock control mutex"));

    std::vector<char> reply(8, 'r');
    EXPECT_TRUE(endsByItself([&] { return receiver->SendResponse(reply.data(), 8); }));
    EXPECT_TRUE(log.Contains("CZarimSMR::SendResponse - Failed to lock control mutex"));
    EXPECT_EQ(RawBlock(names.sharedMemory).Processed(), 0);
}
