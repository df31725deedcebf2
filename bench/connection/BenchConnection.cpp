// Measures, in one run: the round trip of a request through the connection library to the
// test peer against a bare channel round trip, and a 2048 x 1024 raw live update from the
// peer's send to the host callback against the same bytes as one bare channel message and a
// memcpy. Run it on an idle machine: bench_connection [requests]

#include "core/ZarimDllTypes.h"
#include "ZarimCallbacks.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 1024;
constexpr size_t kPixelBytes = size_t(kWidth) * kHeight * 16;
constexpr int kUpdates = 7;

int64_t NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double Ms(int64_t ns)
{
    return double(ns) / 1e6;
}

struct Figures
{
    double median, p99;
};

Figures Summarise(std::vector<int64_t> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t p99 = std::min(samples.size() - 1, samples.size() * 99 / 100);
    return {Ms(samples[samples.size() / 2]), Ms(samples[p99])};
}

template <typename End>
std::unique_ptr<End> BareEnd(bool sender)
{
    const std::string base = "BenchBare" + std::to_string(getpid());
    const std::string shm = base + "Memory", safety = base + "Safe", control = base + "Control",
                      s = base + "RunS", r = base + "RunR";
    return std::make_unique<End>(shm.c_str(), safety.c_str(), control.c_str(),
                                 sender ? s.c_str() : r.c_str(), sender ? r.c_str() : s.c_str(),
                                 nullptr, false);
}

// A bare channel: the answering end polls on its own thread like the peer (pollUs between
// polls) and answers {8, 0}; it records when each whole message arrived.
struct BareChannel
{
    explicit BareChannel(int pollUs)
    {
        sender = BareEnd<CZarimSharedMemorySender>(true);
        receiver = BareEnd<CZarimSharedMemoryReceiver>(false);
        sender->Initialise();
        receiver->Initialise();
        sender->MarkRunning();
        receiver->MarkRunning();
        thread = std::thread([this, pollUs]() {
            const uint32_t reply[2] = {8, 0};
            while (!stop) {
                char* data = nullptr;
                unsigned size = 0;
                if (receiver->GetData(&data, size)) {
                    arrived = NowNs();
                    delete[] data;
                    receiver->SendResponse(reinterpret_cast<char*>(const_cast<uint32_t*>(reply)), 8);
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(pollUs));
                }
            }
        });
    }
    ~BareChannel()
    {
        stop = true;
        thread.join();
        sender->Shutdown();
        receiver->Shutdown();
    }
    // Send to arrival, or the whole round trip.
    int64_t Exchange(std::vector<char>& message, bool toArrival)
    {
        char* reply = nullptr;
        unsigned size = 0;
        const int64_t start = NowNs();
        sender->SendData(message.data(), unsigned(message.size()), &reply, size);
        const int64_t end = NowNs();
        delete[] reply;
        sender->ResponseReceived();
        return (toArrival ? arrived.load() : end) - start;
    }

    std::unique_ptr<CZarimSharedMemorySender> sender;
    std::unique_ptr<CZarimSharedMemoryReceiver> receiver;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> arrived{0};
    std::thread thread;
};

std::atomic<int64_t> gUpdateLatency{0};

eDllReturn OnLiveUpdateRaw(const float* pixels, unsigned, unsigned)
{
    const int64_t now = NowNs();
    int64_t sent = 0;
    std::memcpy(&sent, pixels, 8);
    gUpdateLatency = now - sent;
    return ZARIM_OK;
}

} // namespace

int main(int argc, char** argv)
{
    const int requests = argc > 1 ? std::atoi(argv[1]) : 1000;
    char folder[] = "/tmp/bench-connection.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string control = std::string(folder) + "/control";
    mkfifo(control.c_str(), 0600);
    setenv("ZARIM_PEER_CONTROL", control.c_str(), 1);
    unsetenv("ZARIM_PEER_LOG");
    unsetenv("ZARIM_LOG_FILE");

    void* library = dlopen(ZARIM_HOST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s\n", ZARIM_HOST_LIBRARY);
        return 1;
    }
    const auto initialise = reinterpret_cast<eDllReturn (*)(unsigned, const std::string&)>(
        dlsym(library, "Initialise"));
    const auto show = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "ShowMainInterface"));
    const auto exitLink = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "Exit"));
    const auto setRaw =
        reinterpret_cast<void (*)(PfnLiveUpdateRaw)>(dlsym(library, "SetCbLiveUpdateRaw"));
    if (initialise(15, "bench") != ZARIM_OK) {
        std::fprintf(stderr, "the link did not open\n");
        return 1;
    }
    setRaw(&OnLiveUpdateRaw);

    std::vector<int64_t> library_ping, bare_ping;
    {
        BareChannel bare(200);
        std::vector<char> frame(21, 0);
        for (int i = 0; i < requests; ++i) {
            int64_t start = NowNs();
            show();
            library_ping.push_back(NowNs() - start);
            bare_ping.push_back(bare.Exchange(frame, false));
        }
    }

    std::vector<int64_t> library_update, bare_update, copy;
    {
        BareChannel bare(1000);
        std::vector<char> message(16 + kPixelBytes, 1);
        std::vector<char> target(kPixelBytes);
        for (int i = 0; i < kUpdates; ++i) {
            gUpdateLatency = 0;
            const int fd = open(control.c_str(), O_WRONLY);
            const std::string command =
                "raw " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
            if (write(fd, command.data(), command.size()) < 0)
                return 1;
            close(fd);
            while (gUpdateLatency == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            library_update.push_back(gUpdateLatency);
            bare_update.push_back(bare.Exchange(message, true));
            const int64_t start = NowNs();
            std::memcpy(target.data(), message.data() + 16, kPixelBytes);
            copy.push_back(NowNs() - start);
        }
    }
    exitLink();
    dlclose(library);
    unlink(control.c_str());
    rmdir(folder);

    const Figures lp = Summarise(library_ping), bp = Summarise(bare_ping);
    const Figures lu = Summarise(library_update), bu = Summarise(bare_update),
                  mc = Summarise(copy);
    std::printf("request round trip over %d requests (ms): library median %.3f p99 %.3f | bare "
                "channel median %.3f p99 %.3f | ratio %.2f\n",
                requests, lp.median, lp.p99, bp.median, bp.p99, lp.median / bp.median);
    std::printf("2048x1024 raw live update, %d runs (ms, median): library send to callback %.2f "
                "| bare channel send to arrival %.2f | memcpy %.2f | ratio %.2f\n",
                kUpdates, lu.median, bu.median, mc.median, lu.median / bu.median);
    return 0;
}
