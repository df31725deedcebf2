// Peer process of the channel tests: plays one end of a channel, well or badly.
//
//   hold <lock>                         takes a lock, holds it until stdin closes
//   answer <channel> <prefix> <count>   answers count requests, then runs until stdin closes
//   request <channel> <prefix> <size>…  sends a request of each size, checks every reply, then
//                                       runs until stdin closes
//   answer-vanish <channel> <prefix>    takes a request, clears Pending without replying, dies
//   answer-die <channel> <prefix>       takes a request, dies after the first page of its reply
//   request-die <channel> <prefix>      dies after the first page of a two-page request
//   request-stall <channel> <prefix>    stops after the first page of a two-page request and
//                                       runs, holding the safety lock, until stdin closes
//   request-takeover <channel> <prefix> writes the page init and the first page of a two-page
//                                       request, then, as the next requester after a dead one
//                                       would, sends a new 8-byte request in the same block and
//                                       checks its reply; then runs until stdin closes
//   answer-giveup <channel> <prefix>    takes the page init of a request, then gives it up
//                                       (clears every flag) and runs until stdin closes
//   request-bad <channel> <prefix>      writes every malformed page sequence, each followed by
//                                       a good request carrying the case's number, then runs
//                                       until stdin closes
//   answer-polling <channel> <prefix> <count>
//   request-polling <channel> <prefix> <size>…
//                                       as answer and request, but written on the raw block and
//                                       polling as slowly as an end may: the control lock every
//                                       1 ms, lock tries 50 ms apart, never waking the other end;
//                                       every record the other end writes is checked
//
// The raw ends open the block that the other end (already running) created.
// Prints "ready" once its end runs. Exit codes: 0 done, 1 bad arguments or set-up, 2 a wrong
// reply, 3 the other end did not react in time (or stdin closed while waiting for a request),
// 4 this end is already run by another process.

#include "ZarimChannelTestSupport.h"

#include "core/CZarimMutexPosix.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace zarimtest;

namespace {

using Clock = std::chrono::steady_clock;

void Ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

// True once stdin has reached its end; does not wait.
bool StdinClosed()
{
    pollfd p{0, POLLIN, 0};
    char byte;
    return poll(&p, 1, 0) == 1 && read(0, &byte, 1) <= 0;
}

void WaitForStdinClosed()
{
    char buffer[64];
    while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

[[noreturn]] void Fail(int code, const std::string& why)
{
    std::fprintf(stderr, "peer: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(code);
}

void Sleep1ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// An end of the channel that runs; exits when it cannot be set up.
template <typename End>
std::unique_ptr<End> RunningEnd(int channel, const std::string& prefix)
{
    const EndNames names = ChannelEnd(channel, std::is_same<End, CZarimSharedMemorySender>::value,
                                      prefix);
    std::unique_ptr<End> end = MakeEnd<End>(names);
    if (!end->Initialise())
        Fail(1, "cannot initialise");
    if (!end->MarkRunning()) {
        end.reset(); // closes as a refused end does
        Fail(4, "this end is already running");
    }
    return end;
}

std::vector<char> TakeRequest(CZarimSharedMemoryReceiver& receiver)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline && !StdinClosed()) {
        char* request = nullptr;
        unsigned length = 0;
        if (receiver.GetData(&request, length)) {
            std::vector<char> bytes(request, request + length);
            delete[] request;
            return bytes;
        }
        Sleep1ms();
    }
    Fail(3, "no request arrived");
}

// Writes records straight into the block, with its own polling lock objects, as a faulty,
// dying or slowly polling process would.
class RawWriter
{
public:
    RawWriter(int channel, bool sender, const std::string& prefix)
        : m_sender(sender),
          m_names(ChannelEnd(channel, sender, prefix)),
          m_block(m_names.sharedMemory),
          m_safety("/" + m_names.safety),
          m_control("/" + m_names.control)
    {
        if (!m_block.IsMapped() || !m_safety.IsOpen() || !m_control.IsOpen())
            Fail(1, "cannot open the block or its locks");
    }

    RawBlock& Block() { return m_block; }
    PollingLock& Safety() { return m_safety; }

    void LockControl()
    {
        if (!m_control.Lock(5000))
            Fail(3, "control lock");
    }
    void UnlockControl() { m_control.Unlock(); }

    // Starts a request as a requester would: safety and control held, flags cleared, Pending set.
    void BeginRequest()
    {
        if (!m_safety.Lock(5000))
            Fail(3, "safety lock");
        LockControl();
        m_block.ClearFlags();
        m_block.Pending() = 1;
    }

    // Puts a record into the slot (control held) and hands it over; returns holding control,
    // true once the reader has taken it, false when the reader dropped a request (cleared
    // Pending).
    bool Put(uint32_t kind, const std::vector<char>& record, uint32_t slotLength = 0)
    {
        m_block.WriteRecord(kind, record);
        if (slotLength != 0)
            m_block.WriteHeader(kind, slotLength);
        m_block.PageReceived() = 0;
        m_block.Paging() = 1;
        UnlockControl();
        return WaitUntil([this] { return m_block.PageReceived() != 0; });
    }

    // Sends a whole message (control held) as page records, each taken before the next;
    // returns holding control.
    void PutMessage(const std::vector<char>& message)
    {
        const uint32_t total = static_cast<uint32_t>(message.size());
        const uint32_t count = total < kPageCapacity ? 1 : (total + kPageCapacity - 1) / kPageCapacity;
        if (!Put(CZarimSharedMemoryManager::eSMPageInit, Record({count, total})))
            Fail(3, "the page init was refused");
        m_block.PageReceived() = 0;
        for (uint32_t index = 0; index < count; ++index) {
            const uint32_t offset = index * kPageCapacity;
            const uint32_t length = std::min(kPageCapacity, total - offset);
            std::vector<char> page = Record({index, length});
            page.insert(page.end(), message.begin() + offset, message.begin() + offset + length);
            if (!Put(CZarimSharedMemoryManager::eSMPage, page))
                Fail(3, "a page was refused");
            m_block.PageReceived() = 0;
        }
        m_block.Paging() = 0;
    }

    // Collects a whole message (control held, Paging set), checking that every record is the
    // one a well-behaved writer puts there; returns holding control.
    std::vector<char> TakeMessage()
    {
        std::vector<char> message;
        uint32_t count = 0;
        uint32_t total = 0;
        for (uint32_t record = 0; m_block.Paging() != 0; ++record) {
            const uint32_t length = m_block.Length();
            const uint8_t* bytes = m_block.Bytes();
            uint32_t first = 0;
            uint32_t second = 0;
            if (length >= 8) {
                std::memcpy(&first, bytes, 4);
                std::memcpy(&second, bytes + 4, 4);
            }
            if (record == 0) {
                count = first;
                total = second;
                const uint32_t expected =
                    total < kPageCapacity ? 1 : (total + kPageCapacity - 1) / kPageCapacity;
                // A request's page init names its sender (the test process) after the head.
                uint32_t sender = 0;
                if (!m_sender && length >= 12)
                    std::memcpy(&sender, bytes + 8, 4);
                if (m_block.Kind() != 0 || length != (m_sender ? 8u : 12u) || total == 0 ||
                    count != expected || (!m_sender && sender != uint32_t(getppid())))
                    Fail(2, "bad page init");
                message.reserve(total);
            } else {
                const uint32_t expected = std::min<uint32_t>(kPageCapacity, total - message.size());
                if (m_block.Kind() != 1 || record > count || first != record - 1 ||
                    second != expected || length != 8 + second)
                    Fail(2, "bad page " + std::to_string(record - 1) + ": kind " +
                                std::to_string(m_block.Kind()) + ", index " +
                                std::to_string(first) + ", " + std::to_string(second) +
                                " bytes in a record of " + std::to_string(length));
                message.insert(message.end(), bytes + 8, bytes + 8 + second);
            }
            m_block.PageReceived() = 1;
            UnlockControl();
            WaitUntil([this] { return m_block.PageReceived() == 0; }, false);
        }
        if (count == 0 || message.size() != total)
            Fail(2, "incomplete message");
        return message;
    }

    // Waits, polling under the control lock every 1 ms, until done() or, while a request's
    // pages go out, until its Pending was cleared; returns holding control, with done()'s answer.
    template <typename Done>
    bool WaitUntil(Done done, bool sendingRequest = true)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            LockControl();
            if (done())
                return true;
            if (sendingRequest && m_sender && m_block.Pending() == 0)
                return false;
            UnlockControl();
            Sleep1ms();
        }
        Fail(3, "the other end did not react");
    }

private:
    bool m_sender;
    EndNames m_names;
    RawBlock m_block;
    PollingLock m_safety;
    PollingLock m_control;
};

// Holds this end's running lock for the life of the process.
void RunRaw(int channel, bool sender, const std::string& prefix)
{
    static CZarimMutexPosix running("/" + ChannelEnd(channel, sender, prefix).running);
    // The other end's look whether this end runs holds the lock for a moment.
    if (running.Lock(1000) != eZMLocked)
        Fail(4, "this end is already running");
}

const std::vector<char> kBigMessagePage = Pattern(kPageCapacity, 99);

// Writes the page init of a two-page message and its first page.
void StopInSecondPage(RawWriter& raw)
{
    if (!raw.Put(CZarimSharedMemoryManager::eSMPageInit, Record({2, kPageCapacity + 1000})))
        Fail(3, "the page init was refused");
    raw.Block().PageReceived() = 0;
    std::vector<char> page = Record({0, kPageCapacity});
    page.insert(page.end(), kBigMessagePage.begin(), kBigMessagePage.end());
    page.resize(8 + kPageCapacity);
    raw.Block().WriteRecord(CZarimSharedMemoryManager::eSMPage, page);
    raw.Block().PageReceived() = 0;
    raw.Block().Paging() = 1;
    raw.UnlockControl();
}

// StopInSecondPage, then dies.
[[noreturn]] void DieInSecondPage(RawWriter& raw)
{
    StopInSecondPage(raw);
    std::_Exit(0);
}

int Answer(int channel, const std::string& prefix, int count)
{
    auto receiver = RunningEnd<CZarimSharedMemoryReceiver>(channel, prefix);
    Ready();
    for (int i = 0; i < count; ++i) {
        std::vector<char> request = TakeRequest(*receiver);
        std::vector<char> reply = ReplyTo(request.data(), request.size());
        if (!receiver->SendResponse(reply.data(), static_cast<unsigned>(reply.size())))
            Fail(3, "cannot send the reply");
    }
    WaitForStdinClosed();
    return 0;
}

bool Exchange(CZarimSharedMemorySender& sender, std::vector<char> request)
{
    char* reply = nullptr;
    unsigned length = 0;
    if (!sender.SendData(request.data(), static_cast<unsigned>(request.size()), &reply, length))
        return false;
    const std::vector<char> expected = ReplyTo(request.data(), request.size());
    const bool same = length == expected.size() &&
                      std::memcmp(reply, expected.data(), expected.size()) == 0;
    delete[] reply;
    return sender.ResponseReceived() && same;
}

int Request(int channel, const std::string& prefix, const std::vector<size_t>& sizes)
{
    auto sender = RunningEnd<CZarimSharedMemorySender>(channel, prefix);
    Ready();
    for (size_t i = 0; i < sizes.size(); ++i)
        if (!Exchange(*sender, Pattern(sizes[i], static_cast<uint32_t>(i))))
            Fail(2, "exchange " + std::to_string(i) + " of " + std::to_string(sizes[i]) +
                        " bytes failed");
    WaitForStdinClosed();
    return 0;
}

int RequestBad(int channel, const std::string& prefix)
{
    auto sender = RunningEnd<CZarimSharedMemorySender>(channel, prefix);
    RawWriter raw(channel, true, prefix);
    Ready();
    const std::vector<MalformedCase> cases = MalformedCases();
    for (size_t c = 0; c < cases.size(); ++c) {
        const MalformedCase& bad = cases[c];
        raw.BeginRequest();
        bool taken = true;
        for (size_t r = 0; r < bad.records.size() && taken; ++r) {
            taken = raw.Put(r == 0 ? CZarimSharedMemoryManager::eSMPageInit
                                   : CZarimSharedMemoryManager::eSMPage,
                            bad.records[r], r == 0 ? bad.slotLength : 0);
            raw.Block().PageReceived() = 0;
        }
        if (taken) {
            raw.Block().Paging() = 0;
            raw.UnlockControl();
            if (raw.WaitUntil([] { return false; }))
                Fail(3, "unreachable");
        }
        raw.UnlockControl();
        raw.Safety().Unlock();

        const uint32_t number = static_cast<uint32_t>(c);
        std::vector<char> marker(4);
        std::memcpy(marker.data(), &number, 4);
        if (!Exchange(*sender, marker))
            Fail(2, std::string("no good exchange after ") + bad.name);
    }
    WaitForStdinClosed();
    return 0;
}

// Takes a request and clears its Pending, then dies: at once, or after the first page of a reply.
[[noreturn]] void AnswerBadly(int channel, const std::string& prefix, bool replyPartly)
{
    auto receiver = RunningEnd<CZarimSharedMemoryReceiver>(channel, prefix);
    RawWriter raw(channel, false, prefix);
    Ready();
    TakeRequest(*receiver);
    raw.LockControl();
    raw.Block().Pending() = 0;
    if (!replyPartly) {
        raw.UnlockControl();
        std::_Exit(0);
    }
    raw.Block().Processed() = 1;
    DieInSecondPage(raw);
}

[[noreturn]] void RequestDie(int channel, const std::string& prefix)
{
    auto sender = RunningEnd<CZarimSharedMemorySender>(channel, prefix);
    RawWriter raw(channel, true, prefix);
    Ready();
    raw.BeginRequest();
    DieInSecondPage(raw);
}

int RequestStall(int channel, const std::string& prefix)
{
    auto sender = RunningEnd<CZarimSharedMemorySender>(channel, prefix);
    RawWriter raw(channel, true, prefix);
    Ready();
    raw.BeginRequest();
    StopInSecondPage(raw);
    WaitForStdinClosed();
    return 0;
}

int RequestTakeover(int channel, const std::string& prefix)
{
    auto sender = RunningEnd<CZarimSharedMemorySender>(channel, prefix);
    RawWriter raw(channel, true, prefix);
    Ready();
    raw.BeginRequest();
    if (!raw.Put(CZarimSharedMemoryManager::eSMPageInit, Record({2, kPageCapacity + 1000})))
        Fail(3, "the page init was refused");
    std::vector<char> page = Record({0, kPageCapacity});
    page.insert(page.end(), kBigMessagePage.begin(), kBigMessagePage.end());
    if (!raw.Put(CZarimSharedMemoryManager::eSMPage, page))
        Fail(3, "the first page was refused");
    const std::vector<char> request = Pattern(8, 7);
    raw.Block().ClearFlags();
    raw.Block().Pending() = 1;
    raw.PutMessage(request);
    raw.UnlockControl();
    raw.WaitUntil([&] { return raw.Block().Pending() == 0; });
    raw.UnlockControl();
    raw.WaitUntil([&] { return raw.Block().Processed() != 0; }, false);
    if (raw.TakeMessage() != ReplyTo(request.data(), request.size()))
        Fail(2, "wrong reply to the request after the dead one");
    raw.Block().ClearFlags();
    raw.UnlockControl();
    raw.Safety().Unlock();
    WaitForStdinClosed();
    return 0;
}

int AnswerGiveUp(int channel, const std::string& prefix)
{
    RunRaw(channel, false, prefix);
    RawWriter raw(channel, false, prefix);
    Ready();
    raw.WaitUntil([&] { return raw.Block().Pending() != 0 && raw.Block().Paging() != 0; });
    raw.Block().PageReceived() = 1;
    raw.UnlockControl();
    raw.WaitUntil([&] { return raw.Block().PageReceived() == 0; }, false);
    raw.Block().ClearFlags();
    raw.UnlockControl();
    WaitForStdinClosed();
    return 0;
}

int AnswerPolling(int channel, const std::string& prefix, int count)
{
    RunRaw(channel, false, prefix);
    RawWriter raw(channel, false, prefix);
    Ready();
    for (int i = 0; i < count; ++i) {
        raw.WaitUntil([&] { return raw.Block().Pending() != 0 && raw.Block().Paging() != 0; });
        const std::vector<char> request = raw.TakeMessage();
        raw.Block().Pending() = 0;
        raw.Block().Processed() = 1;
        raw.PutMessage(ReplyTo(request.data(), request.size()));
        raw.UnlockControl();
    }
    WaitForStdinClosed();
    return 0;
}

int RequestPolling(int channel, const std::string& prefix, const std::vector<size_t>& sizes)
{
    RunRaw(channel, true, prefix);
    RawWriter raw(channel, true, prefix);
    Ready();
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::vector<char> request = Pattern(sizes[i], static_cast<uint32_t>(i));
        raw.BeginRequest();
        raw.PutMessage(request);
        raw.UnlockControl();
        raw.WaitUntil([&] { return raw.Block().Pending() == 0; });
        raw.UnlockControl();
        raw.WaitUntil([&] { return raw.Block().Processed() != 0; }, false);
        if (raw.TakeMessage() != ReplyTo(request.data(), request.size()))
            Fail(2, "wrong reply to request " + std::to_string(i));
        raw.Block().ClearFlags();
        raw.UnlockControl();
        raw.Safety().Unlock();
    }
    WaitForStdinClosed();
    return 0;
}

int Hold(const std::string& lock)
{
    CZarimMutexPosix mutex("/" + lock);
    if (mutex.Lock(0) != eZMLocked)
        Fail(1, "cannot take " + lock + ": " + mutex.GetLastError());
    Ready();
    WaitForStdinClosed();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "hold")
        return Hold(args[1]);
    if (args.size() < 3)
        Fail(1, "usage: see the top of ZarimShmPeer.cpp");
    const std::string& role = args[0];
    const int channel = std::atoi(args[1].c_str());
    const std::string& prefix = args[2];
    if (channel != 1 && channel != 2)
        Fail(1, "channel must be 1 or 2");

    if (role == "answer" && args.size() == 4)
        return Answer(channel, prefix, std::atoi(args[3].c_str()));
    if (role == "request") {
        std::vector<size_t> sizes;
        for (size_t i = 3; i < args.size(); ++i)
            sizes.push_back(std::strtoull(args[i].c_str(), nullptr, 10));
        return Request(channel, prefix, sizes);
    }
    if (role == "answer-polling" && args.size() == 4)
        return AnswerPolling(channel, prefix, std::atoi(args[3].c_str()));
    if (role == "request-polling") {
        std::vector<size_t> sizes;
        for (size_t i = 3; i < args.size(); ++i)
            sizes.push_back(std::strtoull(args[i].c_str(), nullptr, 10));
        return RequestPolling(channel, prefix, sizes);
    }
    if (role == "request-bad")
        return RequestBad(channel, prefix);
    if (role == "answer-vanish")
        AnswerBadly(channel, prefix, false);
    if (role == "answer-die")
        AnswerBadly(channel, prefix, true);
    if (role == "request-die")
        RequestDie(channel, prefix);
    if (role == "request-stall")
        return RequestStall(channel, prefix);
    if (role == "request-takeover")
        return RequestTakeover(channel, prefix);
    if (role == "answer-giveup")
        return AnswerGiveUp(channel, prefix);
    Fail(1, "unknown role " + role);
}
