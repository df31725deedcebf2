// The host link (program side) and the connection library (host side) in one process, the
// library on a thread of its own: a 2048 x 1024 live update from the notification slot to the
// host callback with checksum suppression on, and the rate of small notifications, next to a
// memcpy of the same pixels; then the round trip of a host request (IsRunning, from the host's
// thread through the library, the request channel, the polling thread and the handler on the
// GUI thread, and back), in rounds, next to a bare channel's round trip.
// bench_hostlink [updates] [messages] [rounds] [requests per round]

#include "BareChannel.h"
#include "ZarimCallbacks.h"
#include "hostlink/CZarimApiInterface.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/IGlobalDataController.h"
#include "core/CCacheColour.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kWidth = 2048;
constexpr unsigned kHeight = 1024;

// The controller's side; raw updates are always accepted, so no file is written.
struct Callbacks : IApiOutboundCommsCallbacks, IGlobalDataController, IOutputFileConversion
{
    void SetLiveDoesNotSupportRawUpdates() override {}
    // The counter starts at 1, so the first call here returns 2, and GetLastLiveUpdateCounter then
    // returns 1, the number before it.
    unsigned int GetNewLiveUpdateCounter() override { return ++counter; }
    unsigned int GetLastLiveUpdateCounter() override { return counter - 1; }
    bool DoesLiveSupportRawUpdates() override { return true; }
    void GetNewRawFilename(std::string&, eExportFileTypes, bool) override {}
    void GetNewRawFilenames(std::string&, std::string&, eExportFileTypes, bool) override {}
    bool IsInLiveMode() override { return true; }
    // The same number that main passes to Initialise as the host's API version.
    unsigned int GetDLLApiVersion() const override { return 15; }
    int QueryPresetsDirectory(std::string&) const override { return 0; }
    int QueryOIIOImageCacheSize(unsigned&) const override { return 0; }
    int QueryOCIOConfig(std::string&) const override { return 0; }
    int QuerySmartDollyScale(float&) const override { return 0; }
    int QueryOCIOViewSpace(std::string&) const override { return 0; }
    bool ExportRawDataToHdr(int, int, const CCacheColour*, const std::string&,
                            eRawFileFormatFlags) override
    {
        return false;
    }
    bool ExportRawDataToExr(int, int, const CCacheColour*, const std::string&,
                            eRawFileFormatFlags, unsigned int) override
    {
        return false;
    }
    bool ExportRawDataToTiff(int, int, const CCacheColour*, const std::string&,
                             eRawFileFormatFlags, unsigned int) override
    {
        return false;
    }
    std::atomic<unsigned> counter{1};
};

// Written by the callbacks below and polled by main, hence atomic.
std::atomic<int64_t> gRawArrived{0};
std::atomic<int> gRawCount{0};
std::atomic<int> gDeleted{0};

eDllReturn OnRaw(const float*, unsigned, unsigned)
{
    // The time is stored before the count goes up. main waits for the count to change and then
    // reads the time, so in the other order it could pick up the previous update's arrival.
    gRawArrived = NowNs();
    ++gRawCount;
    return ZARIM_OK;
}

eDllReturn OnDeleted(const CZARIMLightDeleted&)
{
    ++gDeleted;
    return ZARIM_OK;
}

// Keeps the calling thread's events flowing while another thread works. The 5 ms limits one pass
// over pending events; with none pending processEvents returns at once, so done() is polled again
// without needing an event to wake the loop.
template <typename Done>
void RunEventsUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    const int updates = argc > 1 ? std::atoi(argv[1]) : 7;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 400;
    // Text that is not a number makes atoi return 0, which is raised to 1 here and for the
    // requests, so the percentiles further down have at least one sample.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int requests = argc > 4 ? std::max(1, std::atoi(argv[4])) : 400;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Cleared before the link is built and the library is loaded, so neither finds a value
    // inherited from the shell.
    unsetenv("ZARIM_LOG_FILE");

    Callbacks callbacks;
    // One object serves all three interfaces. It is declared before the link and so is destroyed
    // after it.
    CZarimApiInterface link(nullptr, callbacks, callbacks, callbacks);
    // The handlers answer by writing through the pointers they are given. They are connected
    // before Startup, so that no request can arrive without one to answer it.
    QObject::connect(&link, &CZarimApiInterface::signalZARIM_MSG_INIT_EX,
                     [](RETVAL_PTR code, unsigned, unsigned, std::string, std::string) {
                         *code = ZARIM_OK;
                     });
    QObject::connect(&link, &CZarimApiInterface::signalZARIM_MSG_EXIT,
                     [](RETVAL_PTR code) { *code = ZARIM_OK; });
    QObject::connect(&link, &CZarimApiInterface::signalZARIM_MSG_ISRUNNING,
                     [](RETVAL_PTR code, BOOL_PTR running) {
                         *code = ZARIM_OK;
                         *running = true;
                     });
    if (!link.Startup())
        return 1;

    // RTLD_NOW resolves every symbol at load time, so a missing one fails here and lazy binding
    // adds nothing to the timings. RTLD_LOCAL keeps the library's symbols from being used to
    // resolve those of objects loaded later.
    void* library = dlopen(ZARIM_HOST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 1;
    // dlsym returns an untyped pointer, so the signature in each cast has to match the library's
    // export exactly; the compiler cannot check it.
    const auto initialise = reinterpret_cast<eDllReturn (*)(unsigned, const std::string&)>(
        dlsym(library, "Initialise"));
    const auto exitLink = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "Exit"));
    const auto isRunning =
        reinterpret_cast<eDllReturn (*)(bool&)>(dlsym(library, "IsRunning"));
    std::atomic<bool> ready{false};
    std::atomic<eDllReturn> opened{ZARIM_FAILED};
    // Initialise blocks until the program side has answered, so it runs on its own thread while
    // main keeps handling events. Joining straight away would stop those events; main joins only
    // once ready is set, and reads the result after that.
    std::thread host([&]() {
        opened = initialise(15, "bench");
        ready = true;
    });
    RunEventsUntil([&] { return ready.load(); });
    host.join();
    if (opened != ZARIM_OK)
        return 1;
    // Registered before the first notification goes out, because the loops below wait for these
    // callbacks without a timeout.
    reinterpret_cast<void (*)(PfnLiveUpdateRaw)>(dlsym(library, "SetCbLiveUpdateRaw"))(&OnRaw);
    reinterpret_cast<void (*)(PfnLightDeleted)>(dlsym(library, "SetCbLightDeleted"))(&OnDeleted);

    const size_t count = size_t(kWidth) * kHeight;
    std::vector<int64_t> latency, copy;
    std::vector<CCacheColour> target(count);
    for (int i = 0; i < updates; ++i) {
        auto* pixels = new CCacheColour[count];
        // The red channel carries the update's index, so each map differs from the one before and
        // is not suppressed as unchanged.
        std::fill(pixels, pixels + count, CCacheColour{float(i), 0.5f, 0.25f, 1});
        int64_t start = NowNs();
        std::memcpy(target.data(), pixels, count * sizeof(CCacheColour));
        copy.push_back(NowNs() - start);
        // Read before the slot is called, since the callback may run on the other thread before
        // the slot returns.
        const int before = gRawCount;
        start = NowNs();
        link.slotZARIM_NOTIF_LIVEUPDATE(pixels, kWidth, kHeight, true, eEFT_OpenEXR, eRawFormatRGBAFloat, "");
        while (gRawCount == before)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // Uses the time stamped inside the callback, so the 100 microsecond sleeps of the wait
        // above do not add to the latency.
        latency.push_back(gRawArrived - start);
    }
    // An unchanged map is not sent at all.
    auto* same = new CCacheColour[count];
    // Repeats the last map of the loop: with 7 updates both have red 6.0.
    std::fill(same, same + count, CCacheColour{float(updates - 1), 0.5f, 0.25f, 1});
    const int before = gRawCount;
    link.slotZARIM_NOTIF_LIVEUPDATE(same, kWidth, kHeight, true, eEFT_OpenEXR, eRawFormatRGBAFloat, "");
    // A callback that should not come cannot be waited for, so the count is compared after a fixed
    // 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool suppressed = gRawCount == before;

    const int64_t start = NowNs();
    for (int i = 0; i < messages; ++i)
        link.slotZARIM_NOTIF_LIGHT_DELETED(unsigned(i));
    while (gDeleted < messages)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Runs from the first slot call to the last callback seen, so it covers delivery and not just
    // queuing: 400 messages in 0.02 s give 20000 per second.
    const double seconds = double(NowNs() - start) / 1e9;

    // Host requests while the GUI thread waits in its event loop, as the studio's does.
    std::vector<std::vector<int64_t>> requestRounds, bareRounds;
    for (int round = 0; round < rounds; ++round) {
        std::vector<int64_t> samples;
        QEventLoop loop;
        std::thread asking([&]() {
            for (int i = 0; i < requests; ++i) {
                bool running = false;
                const int64_t start = NowNs();
                // A failed request ends the round early and leaves fewer samples than requested,
                // which main detects after the join.
                if (isRunning(running) != ZARIM_OK || !running)
                    break;
                samples.push_back(NowNs() - start);
            }
            // Queued, so quit runs as an event inside loop.exec(). Even if the thread finishes
            // before exec starts, the event is still waiting there; a direct quit would be lost.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        asking.join();
        if (samples.size() != size_t(requests)) {
            std::fprintf(stderr, "a host request failed\n");
            return 1;
        }
        requestRounds.push_back(samples);
        // Measured after the asking thread has been joined, so the two kinds of round trip
        // alternate by round and do not compete with each other.
        BareChannel bare(200);
        std::vector<char> frame(21, 0);
        std::vector<int64_t> bareSamples;
        for (int i = 0; i < requests; ++i)
            bareSamples.push_back(bare.Exchange(frame, false));
        bareRounds.push_back(bareSamples);
    }

    std::atomic<bool> closed{false};
    // Exit gets its own thread for the same reason as Initialise: main has to go on handling
    // events until it returns.
    std::thread closing([&]() {
        exitLink();
        closed = true;
    });
    RunEventsUntil([&] { return closed.load(); });
    closing.join();
    // Only after the join, as the closing thread runs code inside the library.
    dlclose(library);

    std::sort(latency.begin(), latency.end());
    std::sort(copy.begin(), copy.end());
    // The median is the element at size / 2 of the sorted times: index 3, the fourth, for 7
    // updates. Dividing by 1e6 turns nanoseconds into milliseconds.
    std::printf("2048x1024 live update, %d runs (ms, median): slot to host callback %.2f | "
                "memcpy %.2f | unchanged map suppressed: %s\n",
                updates, double(latency[latency.size() / 2]) / 1e6,
                double(copy[copy.size() / 2]) / 1e6, suppressed ? "yes" : "no");
    std::printf("small notifications: %d in %.2f s = %.0f per second\n", messages, seconds,
                messages / seconds);
    // The samples of all rounds are pooled and the percentiles taken over the whole, 2000 values
    // by default, instead of averaging the rounds' own percentiles.
    std::vector<int64_t> allRequests, allBare;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<int64_t>& r = requestRounds[size_t(round)];
        const std::vector<int64_t>& b = bareRounds[size_t(round)];
        std::printf("host request round trip, round %d of %d, %d requests (ms): median %.3f p99 "
                    "%.3f | bare channel median %.3f p99 %.3f\n",
                    round + 1, rounds, requests, PercentileMs(r, 0.5), PercentileMs(r, 0.99),
                    PercentileMs(b, 0.5), PercentileMs(b, 0.99));
        allRequests.insert(allRequests.end(), r.begin(), r.end());
        allBare.insert(allBare.end(), b.begin(), b.end());
    }
    const double median = PercentileMs(allRequests, 0.5), p99 = PercentileMs(allRequests, 0.99);
    const double bareMedian = PercentileMs(allBare, 0.5);
    std::printf("host request round trip, all rounds (ms): median %.3f p99 %.3f (goal <= 0.5, "
                "<= 2: %s) | bare channel median %.3f p99 %.3f (goal <= 0.1: %s)\n",
                median, p99, median <= 0.5 && p99 <= 2 ? "met" : "missed", bareMedian,
                PercentileMs(allBare, 0.99), bareMedian <= 0.1 ? "met" : "missed");
    // A missed goal shows only in the printed text; the exit code is 1 just for a failed start,
    // load, Initialise or host request.
    return 0;
}
