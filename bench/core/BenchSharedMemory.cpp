// Two processes on one shared-memory channel: prints the median and 99th-percentile round trip
// of an 8-byte request and its 8-byte reply in each of five rounds and over all of them (goal:
// every median at most 0.1 ms, every 99th percentile at most 1 ms), and the throughput of
// 32 MiB requests next to a plain memcpy of 32 MiB in the same run. The answering process polls every 1 ms, as the
// connection library does.
#include "core/CZarimChannelNames.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kRoundTrips = 1000;
constexpr int kWarmUp = 20;
constexpr int kBigMessages = 20;
constexpr size_t kBigSize = size_t(32) << 20;
const char kQuit[8] = {'q', 'u', 'i', 't', 0, 0, 0, 0};
volatile char g_sink; // keeps the measured copies

struct Names
{
    std::string block, safety, control, running, otherRunning;
};

Names ChannelNames(const CZarimChannelNames& n, const std::string& prefix)
{
    return {prefix + n.m_pszSharedMemory, prefix + n.m_pszSafetyMutex,
            prefix + n.m_pszControlMutex, prefix + n.m_pszRunningMutex,
            prefix + n.m_pszOtherRunningMutex};
}

template <typename End>
std::unique_ptr<End> Open(const Names& n)
{
    auto end = std::make_unique<End>(n.block.c_str(), n.safety.c_str(), n.control.c_str(),
                                     n.running.c_str(), n.otherRunning.c_str(), nullptr, false);
    if (!end->Initialise() || !end->MarkRunning())
        return nullptr;
    return end;
}

// The answering process: an 8-byte reply to every request, until told to quit.
int Answer(const Names& names, int goFd, int readyFd)
{
    char byte;
    if (read(goFd, &byte, 1) != 1)
        return 1;
    auto receiver = Open<CZarimSharedMemoryReceiver>(names);
    if (!receiver)
        return 1;
    if (write(readyFd, "r", 1) != 1)
        return 1;
    for (;;) {
        char* request = nullptr;
        unsigned length = 0;
        if (!receiver->GetData(&request, length)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const bool quit = length == 8 && std::memcmp(request, kQuit, 8) == 0;
        char reply[8];
        std::memcpy(reply, request, std::min<size_t>(8, length));
        delete[] request;
        if (!receiver->SendResponse(reply, 8))
            return 1;
        if (quit)
            break;
    }
    // Stay alive until the sender has acknowledged the last reply and closed the pipe.
    while (read(goFd, &byte, 1) > 0) {
    }
    return 0;
}

double Exchange(CZarimSharedMemorySender& sender, char* data, unsigned length)
{
    const auto start = Clock::now();
    char* reply = nullptr;
    unsigned replyLength = 0;
    if (!sender.SendData(data, length, &reply, replyLength) || !sender.ResponseReceived()) {
        std::fprintf(stderr, "exchange failed\n");
        std::exit(1);
    }
    delete[] reply;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const std::string prefix = "Bench" + std::to_string(getpid()) + "-";
    int go[2], ready[2];
    if (pipe(go) != 0 || pipe(ready) != 0)
        return 1;
    // Fork before anything is opened: a child must not share the parent's lock files.
    const pid_t child = fork();
    if (child == 0) {
        close(go[1]);
        close(ready[0]);
        std::_Exit(Answer(ChannelNames(g_zarimRequestReceiverNames, prefix), go[0], ready[1]));
    }
    close(go[0]);
    close(ready[1]);

    auto sender = Open<CZarimSharedMemorySender>(ChannelNames(g_zarimRequestSenderNames, prefix));
    char byte;
    if (!sender || write(go[1], "g", 1) != 1 || read(ready[0], &byte, 1) != 1) {
        std::fprintf(stderr, "cannot open the channel\n");
        return 1;
    }

    char small[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < kWarmUp; ++i)
        Exchange(*sender, small, 8);
    std::vector<double> trips;
    std::vector<std::vector<double>> rounds(kRounds);
    for (std::vector<double>& round : rounds) {
        for (int i = 0; i < kRoundTrips; ++i)
            round.push_back(Exchange(*sender, small, 8));
        trips.insert(trips.end(), round.begin(), round.end());
    }

    std::vector<char> big(kBigSize);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131);
    std::vector<double> transfers;
    for (int i = 0; i < kBigMessages; ++i)
        transfers.push_back(Exchange(*sender, big.data(), unsigned(kBigSize)));

    char quit[8];
    std::memcpy(quit, kQuit, 8);
    Exchange(*sender, quit, 8);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    sender.reset();

    std::vector<char> target(kBigSize);
    std::vector<double> copies;
    for (int i = 0; i < kBigMessages; ++i) {
        big[size_t(i)] ^= 1;
        const auto start = Clock::now();
        std::memcpy(target.data(), big.data(), kBigSize);
        copies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        g_sink = target[size_t(i)];
    }

    for (size_t i = 0; i < rounds.size(); ++i) {
        std::sort(rounds[i].begin(), rounds[i].end());
        std::printf("8-byte round trip, round %zu of %d exchanges: median %.3f ms, 99%% %.3f ms\n",
                    i + 1, kRoundTrips, Median(rounds[i]) * 1e3,
                    rounds[i][rounds[i].size() * 99 / 100] * 1e3);
    }
    std::sort(trips.begin(), trips.end());
    const double channel = kBigSize / Median(transfers) / 1e6;
    const double copy = kBigSize / Median(copies) / 1e6;
    std::printf("8-byte round trip over %d exchanges: median %.3f ms, 99%% %.3f ms (min %.3f)\n",
                int(trips.size()), Median(trips) * 1e3, trips[trips.size() * 99 / 100] * 1e3,
                trips.front() * 1e3);
    std::printf("32 MiB requests (8-byte replies), median of %d: %.1f MB/s\n", kBigMessages,
                channel);
    std::printf("memcpy of 32 MiB, median of %d:                %.1f MB/s\n", kBigMessages,
                copy);
    std::printf("channel / memcpy: %.4f\n", channel / copy);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
