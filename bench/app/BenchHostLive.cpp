// Measures, end to end with the real connection library and the studio program (its real canvas
// driven through a pipe, 10 lights): the latency from an edit of the current light (its slices
// re-rendered and composited, the host map derived) to the host callback of the raw live update
// at 646, 1024 and 2048 wide, and of an area-light transform, each next to a bare channel
// message of the same size sent in the same run. Run it on an idle machine:
// bench_host_live [runs]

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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures
{
    double median, p90;
};

Figures Summarise(const std::vector<int64_t>& samples)
{
    return {PercentileMs(samples, 0.5), PercentileMs(samples, 0.9)};
}

// The callbacks a change waits for.
enum eCallback
{
    eLiveUpdate,
    eTransform,
    eCreated,
};
std::atomic<int64_t> gCallbackAt[3];

eDllReturn OnLiveUpdateRaw(const float*, unsigned, unsigned)
{
    gCallbackAt[eLiveUpdate] = NowNs();
    return ZARIM_OK;
}

eDllReturn OnLightTransformed(const CZARIMLightTransformed&)
{
    gCallbackAt[eTransform] = NowNs();
    return ZARIM_OK;
}

eDllReturn OnLightCreated(const CZARIMLightCreated&)
{
    gCallbackAt[eCreated] = NowNs();
    return ZARIM_OK;
}

std::string gControl;

// Sends one canvas command and waits for the next callback of that kind; the time between, or -1.
int64_t Change(const std::string& command, eCallback awaited)
{
    std::atomic<int64_t>& callbackAt = gCallbackAt[awaited];
    callbackAt = 0;
    const int fd = open(gControl.c_str(), O_WRONLY);
    const std::string line = command + "\n";
    const int64_t start = NowNs();
    if (fd < 0 || write(fd, line.data(), line.size()) != ssize_t(line.size()))
        return -1;
    close(fd);
    const int64_t deadline = start + int64_t(120) * 1000000000;
    while (callbackAt == 0 && NowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    return callbackAt == 0 ? -1 : callbackAt - start;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The run's folder goes under TMPDIR (else /tmp) and is removed at the end.
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/bench-host-live.XXXXXX";
    char* folder = mkdtemp(pattern.data());
    if (!folder) {
        std::fprintf(stderr, "cannot make a folder from %s\n", pattern.c_str());
        return 1;
    }
    const auto removeFolder = [&pattern]() {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    };
    gControl = std::string(folder) + "/canvas";
    mkfifo(gControl.c_str(), 0600);
    setenv("LUMERIN_CANVAS_CONTROL", gControl.c_str(), 1);
    setenv("ZARIM_TEMPRENDER_DIR", (std::string(folder) + "/").c_str(), 1);
    setenv("ZARIM_LOG_FILE", (std::string(folder) + "/program.log").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The studio's settings, data and channels stay in the run's own folder.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string path = std::string(folder) + "/" + variable;
        mkdir(path.c_str(), 0700);
        setenv(variable, path.c_str(), 1);
    }

    void* library = dlopen(STUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s\n", STUDIO_LIBRARY);
        removeFolder();
        return 1;
    }
    const auto initialise = reinterpret_cast<eDllReturn (*)(unsigned, const std::string&)>(
        dlsym(library, "Initialise"));
    const auto show = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "ShowMainInterface"));
    const auto exitLink = reinterpret_cast<eDllReturn (*)()>(dlsym(library, "Exit"));
    if (initialise(15, "bench") != ZARIM_OK || show() != ZARIM_OK) {
        std::fprintf(stderr, "the studio did not start\n");
        exitLink();
        dlclose(library);
        removeFolder();
        return 1;
    }
    reinterpret_cast<void (*)(PfnLiveUpdateRaw)>(dlsym(library, "SetCbLiveUpdateRaw"))(
        &OnLiveUpdateRaw);
    reinterpret_cast<void (*)(PfnLightTransformed)>(dlsym(library, "SetCbLightTransformed"))(
        &OnLightTransformed);
    reinterpret_cast<void (*)(PfnLightCreated)>(dlsym(library, "SetCbLightCreated"))(
        &OnLightCreated);

    BareChannel bare(1000);
    bool failed = false;
    // An area light whose moves mark the end of every earlier live update, and 10 lights of
    // which the last is edited.
    failed |= Change("light", eCreated) < 0;
    failed |= Change("lights 10", eLiveUpdate) < 0;
    failed |= Change("settle", eTransform) < 0;
    for (const int width : {646, 1024, 2048}) {
        const int height = width / 2;
        // The live-update message: frame header, size, format and the pixels.
        std::vector<char> message(32 + size_t(width) * height * 16, 1);
        std::vector<int64_t> studio, channel;
        failed |= Change("live " + std::to_string(width), eLiveUpdate) < 0;
        failed |= Change("settle", eTransform) < 0;
        for (int run = 0; run < runs; ++run) {
            const int64_t latency = Change("edit", eLiveUpdate);
            failed |= latency < 0;
            studio.push_back(latency < 0 ? 0 : latency);
            failed |= Change("settle", eTransform) < 0;
            channel.push_back(bare.Exchange(message, true));
        }
        const Figures s = Summarise(studio), c = Summarise(channel);
        std::printf("edit of the current light, 10 lights, %4dx%-4d (%5.1f MB), %d runs (ms): to "
                    "host callback median %6.2f p90 %6.2f | bare channel message median %6.2f "
                    "p90 %6.2f\n",
                    width, height, double(message.size()) / 1e6, runs, s.median, s.p90, c.median,
                    c.p90);
    }
    {
        std::vector<char> message(8 + 4 + 36, 1);
        std::vector<int64_t> studio, channel;
        for (int run = 0; run < runs; ++run) {
            const int64_t latency = Change("move", eTransform);
            failed |= latency < 0;
            studio.push_back(latency < 0 ? 0 : latency);
            channel.push_back(bare.Exchange(message, true));
        }
        const Figures s = Summarise(studio), c = Summarise(channel);
        std::printf("area-light transform (%zu bytes), %d runs (ms): canvas change to host "
                    "callback median %6.2f p90 %6.2f | bare channel message median %6.2f p90 "
                    "%6.2f\n",
                    message.size(), runs, s.median, s.p90, c.median, c.p90);
    }
    exitLink();
    dlclose(library);
    removeFolder();
    if (failed)
        std::fprintf(stderr, "some changes never reached the host\n");
    return failed ? 1 : 0;
}
