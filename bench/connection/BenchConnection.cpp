// Measures, in one run: the round trip of a request through the connection library to the
// test peer against a bare channel round trip, and a 2048 x 1024 raw live update from the
// peer's send to the host callback against the same bytes as one bare channel message and a
// memcpy. Run it on an idle machine: bench_connection [requests]

#include "BareChannel.h"
#include "ZarimCallbacks.h"
#include "core/ZarimDllTypes.h"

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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 1024;
// 2048 x 1024 pixels of 16 bytes, room for four floats each, make 33,554,432 bytes (32 MiB). The
// size_t cast keeps the whole product in size_t if the dimensions grow.
constexpr size_t kPixelBytes = size_t(kWidth) * kHeight * 16;
constexpr int kUpdates = 7;

struct Figures
{
    double median, p99;
};

// Takes nanosecond samples and gives milliseconds, the unit both printed lines use.
Figures Summarise(const std::vector<int64_t>& samples)
{
    return {PercentileMs(samples, 0.5), PercentileMs(samples, 0.99)};
}

// Written by the callback and polled by main, hence atomic. Zero means that no update has arrived
// since main last cleared it.
std::atomic<int64_t> gUpdateLatency{0};

// Reads the clock before anything else, so its own work stays out of the figure. The first 8 bytes
// of the pixels hold the peer's send time, which must come from the same clock as NowNs.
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
    // A count of 0, a negative one or text that is no number becomes 1, so the sample vectors are
    // never empty.
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // The run's folder goes under TMPDIR (else /tmp) and is removed at the end.
    const char* temp = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X in place, so from then on this string is the folder's real
    // name.
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/bench-connection.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder from %s\n", pattern.c_str());
        return 1;
    }
    // The error_code overload reports failure without throwing, so cleaning up cannot change how
    // the run ends.
    const auto removeFolder = [&pattern]() {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    };
    const std::string control = pattern + "/control";
    mkfifo(control.c_str(), 0600);
    // Set before the library is loaded, so that any process started from here on inherits it.
    setenv("ZARIM_PEER_CONTROL", control.c_str(), 1);
    unsetenv("ZARIM_PEER_LOG");
    unsetenv("ZARIM_LOG_FILE");

    void* library = dlopen(ZARIM_HOST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s\n", ZARIM_HOST_LIBRARY);
        removeFolder();
        return 1;
    }
    // dlsym returns an untyped pointer: the compiler cannot check these casts, so they must be
    // kept in step with the library's exports by hand.
    const auto initialise = reinterpret_cast<eDllReturn (*)(unsigned, const std::string&)>(
        dlsym(library, "Initialise"));
    const auto show = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "ShowMainInterface"));
    const auto exitLink = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "Exit"));
    const auto setRaw =
        reinterpret_cast<void (*)(PfnLiveUpdateRaw)>(dlsym(library, "SetCbLiveUpdateRaw"));
    // Every way out closes the link, so that the channels' blocks go with it.
    const auto finish = [&](int code) {
        // Exit has to run before dlclose, since its code lies in the library being unloaded.
        exitLink();
        dlclose(library);
        removeFolder();
        return code;
    };
    if (initialise(15, "bench") != ZARIM_OK) {
        std::fprintf(stderr, "the link did not open\n");
        return finish(1);
    }
    setRaw(&OnLiveUpdateRaw);

    std::vector<int64_t> library_ping, bare_ping;
    {
        BareChannel bare(200);
        std::vector<char> frame(21, 0);
        // Each pass times one library request and one bare exchange, so a change in the machine's
        // load falls on both series alike.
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
        // The bare message has 16 bytes ahead of the pixels; the memcpy below skips them and moves
        // exactly kPixelBytes. Both vectors are filled on creation, so first-touch page faults
        // stay out of the timings.
        std::vector<char> message(16 + kPixelBytes, 1);
        std::vector<char> target(kPixelBytes);
        for (int i = 0; i < kUpdates; ++i) {
            // Cleared before the command goes out, so that a non-zero value can only come from an
            // update that arrived afterwards.
            gUpdateLatency = 0;
            // With O_NONBLOCK, opening a FIFO that nobody reads fails at once instead of hanging;
            // the wait below is then skipped.
            const int fd = open(control.c_str(), O_WRONLY | O_NONBLOCK);
            const std::string command =
                "raw " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
            const bool written =
                fd >= 0 && write(fd, command.data(), command.size()) == ssize_t(command.size());
            if (fd >= 0)
                close(fd);
            // Sixty seconds as nanoseconds, 60,000,000,000, which needs 64 bits.
            const int64_t deadline = NowNs() + int64_t(60) * 1000000000;
            // The 100 microsecond sleep does not blur the result, because the callback takes the
            // arrival time itself.
            while (written && gUpdateLatency == 0 && NowNs() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (gUpdateLatency == 0) {
                std::fprintf(stderr, "the live update never reached the host\n");
                return finish(1);
            }
            library_update.push_back(gUpdateLatency);
            bare_update.push_back(bare.Exchange(message, true));
            const int64_t start = NowNs();
            std::memcpy(target.data(), message.data() + 16, kPixelBytes);
            copy.push_back(NowNs() - start);
        }
    }
    // The samples are already in the vectors, so the link can be closed before they are
    // summarised.
    finish(0);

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
