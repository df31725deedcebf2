// One channel end on its own: page records, set-up failures and diagnostics.
#include "ZarimChannelTestSupport.h"
#include "ZarimTestLog.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zarimtest;

namespace {

// A step run, once, on the first try of this process that finds a watched lock file busy: it
// runs in the trying thread, between that try and the next.
struct BusyTryHook
{
    std::mutex mutex;
    bool armed = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::function<void()> step;
};

BusyTryHook& TheBusyTryHook()
{
    static BusyTryHook hook;
    return hook;
}

} // namespace

// Every flock of this test program passes through here to the C library's.
extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    const int result = real(fd, operation);
    if (result == 0 || !(operation & LOCK_EX) || errno != EWOULDBLOCK)
        return result;
    BusyTryHook& hook = TheBusyTryHook();
    std::function<void()> step;
    {
        const std::lock_guard<std::mutex> lock(hook.mutex);
        struct stat file;
        if (hook.armed && fstat(fd, &file) == 0 && file.st_dev == hook.device &&
            file.st_ino == hook.inode) {
            hook.armed = false;
            step = std::move(hook.step);
        }
    }
    if (step)
        step();
    errno = EWOULDBLOCK;
    return result;
}

namespace {

// Runs step on the first busy try of the lock file at path.
void OnFirstBusyTry(const std::string& path, std::function<void()> step)
{
    struct stat file;
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    BusyTryHook& hook = TheBusyTryHook();
    const std::lock_guard<std::mutex> lock(hook.mutex);
    hook.device = file.st_dev;
    hook.inode = file.st_ino;
    hook.step = std::move(step);
    hook.armed = true;
}

// Opens the message sending of a sender end.
class SenderProbe : public CZarimSharedMemorySender
{
public:
    SenderProbe(const EndNames& n, ILoggingRedirector* log, bool verbose = false)
        : CZarimSharedMemorySender(n.sharedMemory.c_str(), n.safety.c_str(), n.control.c_str(),
                                   n.running.c_str(), n.otherRunning.c_str(), log, verbose)
    {
    }
    using CZarimSharedMemoryOperator::SendData;
};

// Works the control lock of a receiving end through the lock object its own threads use.
class ReceiverProbe : public CZarimSharedMemoryReceiver
{
public:
    ReceiverProbe(const EndNames& n, ILoggingRedirector* log)
        : CZarimSharedMemoryReceiver(n.sharedMemory.c_str(), n.safety.c_str(), n.control.c_str(),
                                     n.running.c_str(), n.otherRunning.c_str(), log, false)
    {
    }
    int LockControl() { return m_pControlMutex->Lock(0); }
    void ReleaseControl() { m_pControlMutex->Unlock(); }
};

// A log that runs a step of the test as each line is written.
class HookedLog : public TestLog
{
public:
    void OutputToLog(const char* text) const override
    {
        TestLog::OutputToLog(text);
        if (text && hook)
            hook(text);
    }
    std::function<void(const std::string&)> hook;
};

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

TEST_F(ZarimChannelEnd, EmptyOrOversizedMessagesTouchNoLockAndNoFlag)
{
    TestLog log;
    SenderProbe end(m_names, &log);
    ASSERT_TRUE(end.Initialise());
    ASSERT_TRUE(end.MarkRunning());
    RawBlock raw(m_names.sharedMemory);
    raw.Processed() = 1;
    char byte = 'x';
    EXPECT_FALSE(end.SendData(nullptr, 8, true));
    EXPECT_FALSE(end.SendData(&byte, 0, true));
    EXPECT_TRUE(log.lines.empty());
    // Refused on its length alone: the byte behind the pointer is never read.
    EXPECT_FALSE(end.SendData(&byte, kMaxMessageSize + 1, true));
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "CZarimSMS::SendData - Message too large for the channel"});
    EXPECT_EQ(raw.Processed(), 1);
    CZarimMutexPosix safety("/" + m_names.safety);
    CZarimMutexPosix control("/" + m_names.control);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
    EXPECT_EQ(control.Lock(0), eZMLocked);
}

// An exit flagged while a message goes over ends the send quietly and gives its locks back.
TEST_F(ZarimChannelEnd, ExitDuringASendLogsNoFailure)
{
    HookedLog log;
    SenderProbe end(m_names, &log, true);
    ASSERT_TRUE(end.Initialise());
    ASSERT_TRUE(end.MarkRunning());
    const std::string compiled = "CZarimSMS::SendData - Compiled 1 data into 2 pages";
    log.hook = [&](const std::string& line) {
        if (line == compiled)
            end.FlagExit(); // the first page is about to go over
    };
    char byte = 'x';
    EXPECT_FALSE(end.SendData(&byte, 1, true));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), compiled);
    CZarimMutexPosix safety("/" + m_names.safety);
    CZarimMutexPosix control("/" + m_names.control);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
    EXPECT_EQ(control.Lock(0), eZMLocked);
}

TEST_F(ZarimChannelEnd, ARunningEndClearsTheBlockAndTheLastToCloseRemovesIt)
{
    const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory);
    auto first = MakeEnd<CZarimSharedMemorySender>(m_names);
    ASSERT_TRUE(first->Initialise());
    EXPECT_EQ(shm_open(object.c_str(), O_RDONLY, 0), -1); // not before it runs
    ASSERT_TRUE(first->MarkRunning());
    RawBlock raw(m_names.sharedMemory);
    raw.Pending() = 1;
    raw.WriteRecord(1, Record({0, 8}, 8));

    auto second = MakeEnd<CZarimSharedMemoryReceiver>(ChannelEnd(1, false, m_prefix));
    ASSERT_TRUE(second->Initialise());
    EXPECT_EQ(raw.Pending(), 1); // an end that does not run leaves the block alone
    ASSERT_TRUE(second->MarkRunning());
    EXPECT_EQ(raw.Pending(), 0);
    EXPECT_EQ(raw.Length(), 0u);

    // A request under way (safety held) is no leftover: a restarting end leaves it.
    raw.Pending() = 1;
    CZarimMutexPosix safety("/" + m_names.safety);
    ASSERT_EQ(safety.Lock(0), eZMLocked);
    second->Shutdown();
    ASSERT_TRUE(second->Initialise());
    ASSERT_TRUE(second->MarkRunning());
    EXPECT_EQ(raw.Pending(), 1);
    safety.Unlock();

    first->Shutdown(); // the other end still runs: the block stays
    EXPECT_FALSE(first->IsInitialised());
    const int fd = shm_open(object.c_str(), O_RDONLY, 0);
    EXPECT_GE(fd, 0);
    close(fd);
    second->Shutdown(); // the last end removes it
    EXPECT_EQ(shm_open(object.c_str(), O_RDONLY, 0), -1);
    EXPECT_TRUE(first->Initialise()); // and can start again
    EXPECT_TRUE(first->MarkRunning());
}

// The other end's closing check holds its running lock for a moment: the last end out still
// removes the block instead of taking that for a running end.
TEST_F(ZarimChannelEnd, LastEndRemovesTheBlockWhileTheOtherEndChecksItsLocks)
{
    const std::string object = CZarimUserIpc::SharedMemoryObjectName("/" + m_names.sharedMemory);
    const EndNames receiverNames = ChannelEnd(1, false, m_prefix);
    auto sender = MakeEnd<CZarimSharedMemorySender>(m_names);
    auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(receiverNames);
    ASSERT_TRUE(sender->Initialise() && receiver->Initialise());
    ASSERT_TRUE(sender->MarkRunning() && receiver->MarkRunning());
    sender->Shutdown(); // the receiver still runs: the block stays

    // The check ends just after the closing end's first try of the lock has found it busy.
    CZarimMutexPosix check("/" + m_names.running);
    ASSERT_EQ(check.Lock(0), eZMLocked);
    int busyTries = 0;
    OnFirstBusyTry(check.GetPath(), [&] {
        ++busyTries;
        check.Unlock();
    });
    receiver->Shutdown();
    EXPECT_EQ(busyTries, 1);
    EXPECT_EQ(shm_open(object.c_str(), O_RDONLY, 0), -1);
}

// Both ends close at the same moment, 200 times (on eight channels side by side, so that
// closings also meet across channels): the block goes every time.
TEST_F(ZarimChannelEnd, EndsClosingTogetherAlwaysRemoveTheBlock)
{
    constexpr int kChannels = 8;
    constexpr int kRounds = 200 / kChannels;
    std::vector<std::future<int>> channels;
    for (int channel = 0; channel < kChannels; ++channel) {
        channels.push_back(std::async(std::launch::async, [this, channel] {
            const std::string prefix = m_prefix + std::to_string(channel) + "-";
            const EndNames senderNames = ChannelEnd(1, true, prefix);
            const EndNames receiverNames = ChannelEnd(1, false, prefix);
            const std::string object =
                CZarimUserIpc::SharedMemoryObjectName("/" + senderNames.sharedMemory);
            int left = 0;
            for (int round = 0; round < kRounds; ++round) {
                auto sender = MakeEnd<CZarimSharedMemorySender>(senderNames);
                auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(receiverNames);
                if (!sender->Initialise() || !receiver->Initialise() || !sender->MarkRunning() ||
                    !receiver->MarkRunning())
                    return -1;
                std::promise<void> go;
                std::shared_future<void> start = go.get_future().share();
                std::thread other([&] {
                    start.wait();
                    receiver->Shutdown();
                });
                go.set_value();
                sender->Shutdown();
                other.join();
                const int fd = shm_open(object.c_str(), O_RDONLY, 0);
                if (fd >= 0) {
                    ++left;
                    close(fd);
                    shm_unlink(object.c_str());
                }
            }
            return left;
        }));
    }
    for (std::future<int>& channel : channels)
        EXPECT_EQ(channel.get(), 0);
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
    EXPECT_TRUE(end->Initialise());
    EXPECT_FALSE(end->MarkRunning());
    EXPECT_FALSE(end->IsRunning());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "CZarimSMS::MarkRunning - Failed to initialise CZarimSM");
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
    ASSERT_TRUE(end->MarkRunning());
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

// An error of the notification thread dumps the request end while the polling thread works
// it. The look must not take the control lock in the polling thread's name: its next flag
// wait would find the lock "already held", give up and clear the host's request unanswered.
TEST_F(ZarimChannelEnd, DumpInfoFromAnotherThreadLeavesTheEndsOwnLockToIt)
{
    const EndNames names = ChannelEnd(1, false, m_prefix);
    HookedLog log;
    ReceiverProbe receiver(names, &log);
    ASSERT_TRUE(receiver.Initialise());
    ASSERT_TRUE(receiver.MarkRunning());
    CZarimMutexPosix requester("/" + names.otherRunning);
    ASSERT_EQ(requester.Lock(0), eZMLocked); // the requester looks alive

    int ownTryDuringTheLook = -1;
    log.hook = [&](const std::string& line) {
        if (line.find("Pending:") != std::string::npos)
            ownTryDuringTheLook =
                std::async(std::launch::async, [&] { return receiver.LockControl(); }).get();
    };
    std::thread([&] { receiver.DumpInfo(); }).join();
    log.hook = nullptr;
    EXPECT_EQ(ownTryDuringTheLook, eZMTimedOut); // busy for a moment, not the end's own
    EXPECT_TRUE(log.Contains("CZarimSMR::      - Pending: 0"));
    EXPECT_EQ(receiver.LockControl(), eZMLocked); // the look let go
    receiver.ReleaseControl();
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
