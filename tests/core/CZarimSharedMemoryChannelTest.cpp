// The channel between two real processes: this test process plays one end, the peer program
// (ZarimShmPeer) the other, well or badly.
#include "ZarimChannelTestSupport.h"
#include "ZarimPeerProcess.h"
#include "ZarimTestLog.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace zarimtest;

namespace {

const std::vector<size_t> kSizes = {1, 8, kPageCapacity, kPageCapacity + 1, size_t(40) << 20};
// One page and two pages, for a peer that polls slowly.
const std::vector<size_t> kPollingSizes = {8, kPageCapacity + 1};

std::vector<std::string> SizeArgs(const std::vector<size_t>& sizes)
{
    std::vector<std::string> args;
    for (size_t size : sizes)
        args.push_back(std::to_string(size));
    return args;
}

// Polls like the host link does until a request arrives, the peer ends or time runs out.
bool Receive(CZarimSharedMemoryReceiver& receiver, PeerProcess& peer, std::vector<char>& request)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        char* data = nullptr;
        unsigned length = 0;
        if (receiver.GetData(&data, length)) {
            request.assign(data, data + length);
            delete[] data;
            return true;
        }
        if (peer.HasExited())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Sends one request and checks that the reply is the answering peer's transform of it.
::testing::AssertionResult Exchange(CZarimSharedMemorySender& sender,
                                    const std::vector<char>& request)
{
    std::vector<char> copy = request;
    char* reply = nullptr;
    unsigned length = 0;
    if (!sender.SendData(copy.data(), static_cast<unsigned>(copy.size()), &reply, length))
        return ::testing::AssertionFailure() << "SendData failed";
    std::unique_ptr<char[]> owned(reply);
    if (std::vector<char>(reply, reply + length) != ReplyTo(request.data(), request.size()))
        return ::testing::AssertionFailure() << "wrong reply of " << length << " bytes";
    if (!sender.ResponseReceived())
        return ::testing::AssertionFailure() << "ResponseReceived failed";
    return ::testing::AssertionSuccess();
}

// Exchange with the sender's waits stopped after 30 s, so that a pair whose ends no longer share
// a block fails instead of hanging.
::testing::AssertionResult GuardedExchange(CZarimSharedMemorySender& sender,
                                           const std::vector<char>& request)
{
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    bool stopped = false;
    std::thread guard([&] {
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            stopped = true;
            sender.FlagExit();
        }
    });
    ::testing::AssertionResult result = Exchange(sender, request);
    returned.set_value();
    guard.join();
    if (stopped)
        return ::testing::AssertionFailure() << "the exchange hung";
    return result;
}

class ZarimChannel : public ::testing::Test
{
protected:
    // Unique per test process, so that parallel runs never share an object.
    const std::string m_prefix = "T" + std::to_string(getpid()) + "-";

    void TearDown() override
    {
        for (int channel : {1, 2})
            shm_unlink(CZarimUserIpc::SharedMemoryObjectName(
                           "/" + ChannelEnd(channel, true, m_prefix).sharedMemory)
                           .c_str());
    }

    std::vector<std::string> PeerArgs(const char* role, int channel,
                                      std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args{role, std::to_string(channel), m_prefix};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::unique_ptr<CZarimSharedMemorySender> RunningSender(int channel, TestLog* log,
                                                            bool verbose = false)
    {
        auto sender = MakeEnd<CZarimSharedMemorySender>(ChannelEnd(channel, true, m_prefix), log,
                                                        verbose);
        EXPECT_TRUE(sender->Initialise());
        EXPECT_TRUE(sender->MarkRunning());
        return sender;
    }

    std::unique_ptr<CZarimSharedMemoryReceiver> RunningReceiver(int channel, TestLog* log,
                                                                bool verbose = false)
    {
        auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(ChannelEnd(channel, false, m_prefix),
                                                            log, verbose);
        EXPECT_TRUE(receiver->Initialise());
        EXPECT_TRUE(receiver->MarkRunning());
        return receiver;
    }

    // One exchange of size bytes with a new, well-behaved answerer on channel.
    ::testing::AssertionResult ExchangeWithNewAnswerer(CZarimSharedMemorySender& sender,
                                                       int channel, size_t size)
    {
        PeerProcess next;
        if (!next.Start(PeerArgs("answer", channel, {"1"})) || !next.WaitReady())
            return ::testing::AssertionFailure() << "the answerer did not start";
        ::testing::AssertionResult result = GuardedExchange(sender, Pattern(size, 2));
        next.CloseInput();
        const int code = next.Wait();
        if (result && code != 0)
            return ::testing::AssertionFailure() << "the answerer exited with " << code;
        return result;
    }
};

struct Direction
{
    int channel;
    bool testSends;
};

void PrintTo(const Direction& d, std::ostream* os)
{
    *os << (d.testSends ? "this process sends" : "this process answers") << " on channel "
        << d.channel;
}

class ZarimChannelExchange : public ZarimChannel, public ::testing::WithParamInterface<Direction>
{
};

std::string DirectionName(const ::testing::TestParamInfo<Direction>& info)
{
    return std::string(info.param.testSends ? "Send" : "Answer") + "OnChannel" +
           std::to_string(info.param.channel);
}

// An answerer that takes a request and dies without a whole reply.
struct BadAnswerer
{
    const char* name;
    const char* role;
    int channel;
    size_t size;
    std::vector<std::string> expected;
};

void PrintTo(const BadAnswerer& b, std::ostream* os)
{
    *os << b.name;
}

class ZarimChannelBadAnswerer : public ZarimChannel,
                                public ::testing::WithParamInterface<BadAnswerer>
{
};

} // namespace

TEST_P(ZarimChannelExchange, MessagesOfEverySizeArriveByteExact)
{
    const Direction d = GetParam();
    TestLog log;
    // Both ends outlive the peer: it acknowledges the last reply while this end still runs.
    std::unique_ptr<CZarimSharedMemorySender> sender;
    std::unique_ptr<CZarimSharedMemoryReceiver> receiver;
    PeerProcess peer;
    if (d.testSends) {
        sender = RunningSender(d.channel, &log, true);
        EXPECT_FALSE(sender->CheckRunning());
        ASSERT_TRUE(peer.Start(PeerArgs("answer", d.channel, {std::to_string(kSizes.size())})));
        ASSERT_TRUE(peer.WaitReady());
        EXPECT_TRUE(sender->CheckRunning());
        for (size_t i = 0; i < kSizes.size(); ++i)
            ASSERT_TRUE(Exchange(*sender, Pattern(kSizes[i], uint32_t(100 + i)))) << kSizes[i];
        EXPECT_TRUE(log.Contains("CZarimSMS::SendData - Compiled 8 data into 2 pages"));
        EXPECT_TRUE(log.Contains("CZarimSMS::SendData - Compiled 33554416 data into 2 pages"));
        EXPECT_TRUE(log.Contains("CZarimSMS::SendData - Compiled 33554417 data into 3 pages"));
    } else {
        receiver = RunningReceiver(d.channel, &log);
        ASSERT_TRUE(peer.Start(PeerArgs("request", d.channel, SizeArgs(kSizes))));
        for (size_t i = 0; i < kSizes.size(); ++i) {
            std::vector<char> request;
            ASSERT_TRUE(Receive(*receiver, peer, request)) << kSizes[i];
            ASSERT_EQ(request, Pattern(kSizes[i], uint32_t(i))) << kSizes[i];
            std::vector<char> reply = ReplyTo(request.data(), request.size());
            ASSERT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
        }
        // Verbose lines stay off. A poll that meets the channel busy beyond its timed lock
        // (a long paged transfer on a loaded machine) gives up with its line and the next
        // poll takes the request; that line is written whether verbose or not.
        for (const std::string& line : log.lines)
            EXPECT_EQ(line, "CZarimSMR::GetData - Failed to lock control mutex");
    }
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothChannelsBothWays, ZarimChannelExchange,
                         ::testing::Values(Direction{1, true}, Direction{1, false},
                                           Direction{2, true}, Direction{2, false}),
                         DirectionName);

// The other end polls as slowly as an end may and never wakes this one; it also checks every
// page record this end writes.
class ZarimChannelPollingPeer : public ZarimChannelExchange
{
};

TEST_P(ZarimChannelPollingPeer, OnePageAndTwoPagesArriveByteExact)
{
    const Direction d = GetParam();
    TestLog log;
    std::unique_ptr<CZarimSharedMemorySender> sender;
    std::unique_ptr<CZarimSharedMemoryReceiver> receiver;
    PeerProcess peer;
    if (d.testSends) {
        sender = RunningSender(d.channel, &log);
        ASSERT_TRUE(peer.Start(PeerArgs("answer-polling", d.channel,
                                        {std::to_string(kPollingSizes.size())})));
        ASSERT_TRUE(peer.WaitReady());
        for (size_t i = 0; i < kPollingSizes.size(); ++i)
            ASSERT_TRUE(GuardedExchange(*sender, Pattern(kPollingSizes[i], uint32_t(i)))) << kPollingSizes[i];
    } else {
        receiver = RunningReceiver(d.channel, &log);
        ASSERT_TRUE(peer.Start(PeerArgs("request-polling", d.channel, SizeArgs(kPollingSizes))));
        for (size_t i = 0; i < kPollingSizes.size(); ++i) {
            std::vector<char> request;
            ASSERT_TRUE(Receive(*receiver, peer, request)) << kPollingSizes[i];
            ASSERT_EQ(request, Pattern(kPollingSizes[i], uint32_t(i))) << kPollingSizes[i];
            std::vector<char> reply = ReplyTo(request.data(), request.size());
            ASSERT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
        }
    }
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

INSTANTIATE_TEST_SUITE_P(BothChannelsBothWays, ZarimChannelPollingPeer,
                         ::testing::Values(Direction{1, true}, Direction{2, false}),
                         DirectionName);

TEST_F(ZarimChannel, LivenessFollowsThePeerProcess)
{
    TestLog log;
    auto receiver = MakeEnd<CZarimSharedMemoryReceiver>(ChannelEnd(1, false, m_prefix), &log);
    ASSERT_TRUE(receiver->Initialise());
    EXPECT_FALSE(receiver->IsRunning());
    ASSERT_TRUE(receiver->MarkRunning());
    EXPECT_TRUE(receiver->IsRunning());
    EXPECT_FALSE(receiver->CheckRunning());

    PeerProcess peer;
    ASSERT_TRUE(peer.Start(PeerArgs("request", 1)));
    ASSERT_TRUE(peer.WaitReady());
    EXPECT_TRUE(receiver->CheckRunning());
    char* data = nullptr;
    unsigned length = 0;
    EXPECT_FALSE(receiver->GetData(&data, length)); // nothing pending

    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_FALSE(receiver->CheckRunning());
    std::vector<char> reply(8, 'r');
    bool gone = false;
    EXPECT_FALSE(receiver->SendResponse(reply.data(), 8, &gone));
    EXPECT_TRUE(gone);
    EXPECT_TRUE(receiver->MarkNotRunning());
    EXPECT_FALSE(receiver->IsRunning());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines.front(), "CZarimSMR::SendResponse - The requester has gone: no reply sent");
}

TEST_F(ZarimChannel, ARefusedSecondEndAndRestartsLeaveThePairWorking)
{
    TestLog log;
    auto sender = RunningSender(2, &log);
    PeerProcess answerer;
    ASSERT_TRUE(answerer.Start(PeerArgs("answer", 2, {"2"})));
    ASSERT_TRUE(answerer.WaitReady());

    // A second answering process is refused and closes again.
    PeerProcess second;
    ASSERT_TRUE(second.Start(PeerArgs("answer", 2, {"0"})));
    EXPECT_EQ(second.Wait(), 4);
    EXPECT_TRUE(GuardedExchange(*sender, Pattern(8, 1)));

    // This end restarts while the answerer lives: it finds the same block.
    sender.reset();
    sender = RunningSender(2, &log);
    EXPECT_TRUE(GuardedExchange(*sender, Pattern(kPageCapacity + 1, 2)));
    answerer.CloseInput();
    EXPECT_EQ(answerer.Wait(), 0);

    // The answering end restarts while this end lives.
    EXPECT_TRUE(ExchangeWithNewAnswerer(*sender, 2, 8));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ZarimChannel, AnEndWithAnotherRuntimeFolderLeavesThePairAlone)
{
    auto sender = RunningSender(1, nullptr);
    PeerProcess answerer;
    ASSERT_TRUE(answerer.Start(PeerArgs("answer", 1, {"2"})));
    ASSERT_TRUE(answerer.WaitReady());
    ASSERT_TRUE(GuardedExchange(*sender, Pattern(8, 1)));

    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/zarim-other.XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    {
        // Runs the same end with its own locks, then closes.
        PeerProcess stranger;
        ASSERT_TRUE(stranger.Start(PeerArgs("answer", 1, {"0"}), {"XDG_RUNTIME_DIR=" + folder}));
        EXPECT_TRUE(stranger.WaitReady());
        stranger.CloseInput();
        EXPECT_EQ(stranger.Wait(), 0);
    }
    sender.reset();
    sender = RunningSender(1, nullptr);
    EXPECT_TRUE(GuardedExchange(*sender, Pattern(8, 2)));
    answerer.CloseInput();
    EXPECT_EQ(answerer.Wait(), 0);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

// A block that a peer shrank is given up at the next request, with log lines, for a whole one
// under the same name; the answerer, which polls the shrunk block, moves to it as well.
TEST_F(ZarimChannel, AShrunkBlockIsLoggedAndReplacedAtTheNextRequest)
{
    TestLog log;
    auto sender = RunningSender(1, &log);
    PeerProcess answerer;
    ASSERT_TRUE(answerer.Start(PeerArgs("answer", 1, {"1"})));
    ASSERT_TRUE(answerer.WaitReady());

    const std::string object =
        CZarimUserIpc::SharedMemoryObjectName("/" + ChannelEnd(1, true, m_prefix).sharedMemory);
    const int fd = shm_open(object.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);

    EXPECT_TRUE(GuardedExchange(*sender, Pattern(8, 1)));
    EXPECT_TRUE(log.Contains(
        "CZarimSMS::SendData - Shared memory is smaller than the channel's block: channel broken"));
    EXPECT_TRUE(log.Contains("CZarimSMS::SendData - Shared memory reopened: the channel works again"));
    struct stat shrunk;
    ASSERT_EQ(fstat(fd, &shrunk), 0);
    EXPECT_EQ(shrunk.st_size, 4096);
    close(fd);
    answerer.CloseInput();
    EXPECT_EQ(answerer.Wait(), 0);
}

TEST_F(ZarimChannel, FlagExitEndsAWaitForALivePeer)
{
    TestLog log;
    auto sender = RunningSender(1, &log);
    PeerProcess silent; // runs, but never looks at the channel
    ASSERT_TRUE(silent.Start(PeerArgs("answer", 1, {"0"})));
    ASSERT_TRUE(silent.WaitReady());
    // The flag comes once the request is in the block, waiting for its answer.
    RawBlock block(ChannelEnd(1, true, m_prefix).sharedMemory);
    ASSERT_TRUE(block.IsMapped());
    std::atomic<bool> returned{false};
    bool waiting = false;
    std::chrono::steady_clock::time_point flagged;
    std::thread stopper([&] {
        while (!returned && !(waiting = block.Pending() != 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        flagged = std::chrono::steady_clock::now();
        sender->FlagExit();
    });
    EXPECT_FALSE(Exchange(*sender, Pattern(8, 1)));
    const auto ended = std::chrono::steady_clock::now();
    returned = true;
    stopper.join();
    EXPECT_TRUE(waiting);
    // Not at the next look whether the peer lives, 7.5 s on.
    EXPECT_LT(ended - flagged, std::chrono::seconds(5));
    EXPECT_TRUE(log.lines.empty()); // an exit is no failure
    // Nothing stays locked behind the stopped request.
    CZarimMutexPosix safety("/" + ChannelEnd(1, true, m_prefix).safety);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
    silent.CloseInput();
    EXPECT_EQ(silent.Wait(), 0);
}

TEST_P(ZarimChannelBadAnswerer, SenderRecovers)
{
    const BadAnswerer& bad = GetParam();
    TestLog log;
    auto sender = RunningSender(bad.channel, &log);
    {
        PeerProcess dying;
        ASSERT_TRUE(dying.Start(PeerArgs(bad.role, bad.channel)));
        ASSERT_TRUE(dying.WaitReady());
        EXPECT_FALSE(Exchange(*sender, Pattern(bad.size, 1)));
        EXPECT_EQ(dying.Wait(), 0);
    }
    for (const std::string& line : bad.expected)
        EXPECT_TRUE(log.Contains(line)) << line;

    // The failed request gave its locks back: the next one goes through on the same end.
    EXPECT_TRUE(ExchangeWithNewAnswerer(*sender, bad.channel, bad.size));
    EXPECT_FALSE(log.ContainsText("Failed to lock SafetyMutex"));
}

INSTANTIATE_TEST_SUITE_P(
    WhenTheAnswererDies, ZarimChannelBadAnswerer,
    ::testing::Values(BadAnswerer{"InTheMiddleOfItsReply",
                                  "answer-die",
                                  1,
                                  100,
                                  {"CZarimSMS::GetData - Failed to wait for PageReceived",
                                   "CZarimSMS::SendData - Failed to get Response"}},
                      BadAnswerer{"BeforeReplying",
                                  "answer-vanish",
                                  2,
                                  8,
                                  {"CZarimSMS::SendData - Failed to wait for Processed flag"}}),
    [](const ::testing::TestParamInfo<BadAnswerer>& info) { return info.param.name; });

TEST_F(ZarimChannel, AcknowledgingAfterTheAnswererDiedFreesTheChannel)
{
    auto sender = RunningSender(1, nullptr);
    {
        PeerProcess answerer;
        ASSERT_TRUE(answerer.Start(PeerArgs("answer", 1, {"1"})));
        ASSERT_TRUE(answerer.WaitReady());
        std::vector<char> request = Pattern(8, 1);
        char* reply = nullptr;
        unsigned length = 0;
        ASSERT_TRUE(sender->SendData(request.data(), 8, &reply, length));
        delete[] reply;
        answerer.Kill();
        EXPECT_EQ(answerer.Wait(), 128 + SIGKILL);
    }
    EXPECT_FALSE(sender->ResponseReceived());
    CZarimMutexPosix safety("/" + ChannelEnd(1, true, m_prefix).safety);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
    safety.Unlock();

    EXPECT_TRUE(ExchangeWithNewAnswerer(*sender, 1, 8));
}

TEST_F(ZarimChannel, ReceiverRecoversWhenTheRequesterDiesInTheMiddleOfItsRequest)
{
    TestLog log;
    auto receiver = RunningReceiver(1, &log);
    {
        PeerProcess dying;
        ASSERT_TRUE(dying.Start(PeerArgs("request-die", 1)));
        ASSERT_TRUE(dying.WaitReady());
        std::vector<char> request;
        EXPECT_FALSE(Receive(*receiver, dying, request));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char* data = nullptr;
        unsigned length = 0;
        while (!log.Contains("CZarimSMR::GetData - Failed to get all page data") &&
               std::chrono::steady_clock::now() < deadline)
            EXPECT_FALSE(receiver->GetData(&data, length));
    }
    EXPECT_TRUE(log.Contains("CZarimSMR::GetData - Failed to wait for PageReceived"));

    PeerProcess next;
    ASSERT_TRUE(next.Start(PeerArgs("request", 1, {"8"})));
    std::vector<char> request;
    ASSERT_TRUE(Receive(*receiver, next, request));
    EXPECT_EQ(request, Pattern(8, 0));
    std::vector<char> reply = ReplyTo(request.data(), request.size());
    EXPECT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
    next.CloseInput();
    EXPECT_EQ(next.Wait(), 0);
}

// A requester killed while its request is answered: the answer is refused as having nobody to
// go to and the request is cleared with it, so that the polls after it find an idle block.
TEST_F(ZarimChannel, AnAnswerToADeadRequesterClearsItsRequest)
{
    TestLog log;
    auto receiver = RunningReceiver(1, &log);
    std::vector<char> request;
    {
        PeerProcess killed;
        ASSERT_TRUE(killed.Start(PeerArgs("request", 1, {"8"})));
        ASSERT_TRUE(Receive(*receiver, killed, request));
        killed.Kill();
        EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    std::vector<char> reply = ReplyTo(request.data(), request.size());
    bool gone = false;
    EXPECT_FALSE(receiver->SendResponse(reply.data(), unsigned(reply.size()), &gone));
    EXPECT_TRUE(gone);
    {
        // A next requester runs and has sent nothing yet: the poll finds nothing to collect.
        PeerProcess running;
        ASSERT_TRUE(running.Start({"hold", ChannelEnd(1, false, m_prefix).otherRunning}));
        ASSERT_TRUE(running.WaitReady());
        char* data = nullptr;
        unsigned length = 0;
        EXPECT_FALSE(receiver->GetData(&data, length));
        running.CloseInput();
        EXPECT_EQ(running.Wait(), 0);
    }

    PeerProcess next;
    ASSERT_TRUE(next.Start(PeerArgs("request", 1, {"8"})));
    ASSERT_TRUE(next.WaitReady());
    ASSERT_TRUE(Receive(*receiver, next, request));
    reply = ReplyTo(request.data(), request.size());
    EXPECT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
    next.CloseInput();
    EXPECT_EQ(next.Wait(), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "CZarimSMR::SendResponse - The requester has gone: no reply sent"});
}

// A requester killed while its request is answered, and the next requester caught at the start
// of its own request (its end runs, it holds the safety and control locks and has set Pending,
// no page yet): the answered request is tied to the process that sent it, so nobody waits for
// its answer, whatever the block shows, and the answer leaves the next request alone.
TEST_F(ZarimChannel, AnAnswerIsTiedToTheProcessThatAsked)
{
    TestLog log;
    auto receiver = RunningReceiver(1, &log);
    std::vector<char> request;
    {
        PeerProcess killed;
        ASSERT_TRUE(killed.Start(PeerArgs("request", 1, {"8"})));
        ASSERT_TRUE(Receive(*receiver, killed, request));
        EXPECT_TRUE(receiver->IsRequesterWaiting());
        killed.Kill();
        EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    const EndNames names = ChannelEnd(1, true, m_prefix);
    PeerProcess next;
    ASSERT_TRUE(next.Start({"hold", names.running}));
    ASSERT_TRUE(next.WaitReady());
    CZarimMutexPosix safety("/" + names.safety);
    CZarimMutexPosix control("/" + names.control);
    ASSERT_EQ(safety.Lock(0), eZMLocked);
    ASSERT_EQ(control.Lock(0), eZMLocked);
    RawBlock block(names.sharedMemory);
    ASSERT_TRUE(block.IsMapped());
    block.ClearFlags();
    block.Pending() = 1;
    EXPECT_FALSE(receiver->IsRequesterWaiting());

    // The next requester's page init goes in: the answer finds nobody to go to.
    block.Paging() = 1;
    control.Unlock();
    std::vector<char> reply = ReplyTo(request.data(), request.size());
    bool gone = false;
    EXPECT_FALSE(receiver->SendResponse(reply.data(), unsigned(reply.size()), &gone));
    EXPECT_TRUE(gone);
    EXPECT_EQ(block.Pending(), 1);
    EXPECT_EQ(block.Paging(), 1);
    EXPECT_EQ(block.Processed(), 0);
    next.CloseInput();
    EXPECT_EQ(next.Wait(), 0);
}

// A sender killed in the middle of its message, and a new sender that takes the freed safety
// lock and begins its message in a renewed block (the name no longer leads to the old one)
// before the answerer looks again: the answerer leaves the old block for the new one, and both
// go on.
TEST_F(ZarimChannel, AnswererFollowsANewSenderIntoARenewedBlock)
{
    const std::string blockName = ChannelEnd(1, true, m_prefix).sharedMemory;
    PeerProcess answerer;
    ASSERT_TRUE(answerer.Start(PeerArgs("answer", 1, {"1"})));
    ASSERT_TRUE(answerer.WaitReady());
    {
        PeerProcess stalled;
        ASSERT_TRUE(stalled.Start(PeerArgs("request-stall", 1)));
        ASSERT_TRUE(stalled.WaitReady());
        RawBlock old(blockName);
        ASSERT_TRUE(old.IsMapped());
        // The answerer has taken the first page and waits for the second.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(old.Paging() && old.PageReceived()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(old.Paging() && old.PageReceived());
        answerer.Signal(SIGSTOP);
        stalled.Kill();
        EXPECT_EQ(stalled.Wait(), 128 + SIGKILL);
    }
    ASSERT_EQ(shm_unlink(CZarimUserIpc::SharedMemoryObjectName("/" + blockName).c_str()), 0);
    auto sender = RunningSender(1, nullptr);
    // The answerer goes on once the new sender's message is under way in the new block.
    std::thread resume([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            RawBlock renewed(blockName);
            if ((renewed.IsMapped() && renewed.Pending()) ||
                std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        answerer.Signal(SIGCONT);
    });
    EXPECT_TRUE(GuardedExchange(*sender, Pattern(8, 3)));
    resume.join();
    sender.reset();
    answerer.CloseInput();
    EXPECT_EQ(answerer.Wait(), 0);
}

// A requester killed in the middle of its request and a next one that takes the freed channel at
// once: the page init that starts the next request ends the collection of the dead one's pages,
// and the next request arrives whole.
TEST_F(ZarimChannel, ReceiverTakesTheNextRequestWhenItStartsInTheMiddleOfADeadOnes)
{
    TestLog log;
    auto receiver = RunningReceiver(1, &log);
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(PeerArgs("request-takeover", 1)));
    ASSERT_TRUE(peer.WaitReady());
    std::vector<char> request;
    ASSERT_TRUE(Receive(*receiver, peer, request)) << "peer exit " << peer.Wait();
    EXPECT_EQ(request, Pattern(8, 7));
    EXPECT_TRUE(log.Contains("CZarimSMR::GetData - A new message replaces one whose sender has gone"));
    std::vector<char> reply = ReplyTo(request.data(), request.size());
    EXPECT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
}

// A receiver that gives up on a request in the middle of its pages (and stays alive): the
// sender's wait for the next page ends with an error instead of lasting for ever.
TEST_F(ZarimChannel, SenderFailsWhenTheReceiverGivesUpInTheMiddleOfItsRequest)
{
    TestLog log;
    auto sender = RunningSender(1, &log);
    PeerProcess answerer;
    ASSERT_TRUE(answerer.Start(PeerArgs("answer-giveup", 1)));
    ASSERT_TRUE(answerer.WaitReady());
    std::vector<char> request = Pattern(kPageCapacity + 1000, 3);
    auto sent = std::async(std::launch::async, [&] {
        char* reply = nullptr;
        unsigned length = 0;
        const bool ok = sender->SendData(request.data(), unsigned(request.size()), &reply, length);
        delete[] reply;
        return ok;
    });
    const bool ended = sent.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the sender still waits for a receiver that gave up";
    // A sender still waiting ends once the answerer is gone.
    answerer.Kill();
    EXPECT_FALSE(sent.get());
    EXPECT_TRUE(log.Contains("CZarimSMS::SendData - The receiver gave up on the message"));
    CZarimMutexPosix safety("/" + ChannelEnd(1, true, m_prefix).safety);
    EXPECT_EQ(safety.Lock(0), eZMLocked);
}

TEST_F(ZarimChannel, ReceiverRefusesMalformedPageRecordsAndStaysUsable)
{
    TestLog log;
    auto receiver = RunningReceiver(2, &log);
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(PeerArgs("request-bad", 2)));
    const std::vector<MalformedCase> cases = MalformedCases();
    for (uint32_t c = 0; c < cases.size(); ++c) {
        const size_t from = log.lines.size();
        std::vector<char> request;
        ASSERT_TRUE(Receive(*receiver, peer, request)) << cases[c].name;
        // Every malformed sequence was refused; the good request after it carries its number.
        ASSERT_EQ(request.size(), 4u) << cases[c].name;
        uint32_t number = 0;
        std::memcpy(&number, request.data(), 4);
        EXPECT_EQ(number, c) << cases[c].name;
        EXPECT_TRUE(log.Contains(cases[c].expected, from)) << cases[c].name;
        std::vector<char> reply = ReplyTo(request.data(), request.size());
        ASSERT_TRUE(receiver->SendResponse(reply.data(), unsigned(reply.size())));
    }
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
}
