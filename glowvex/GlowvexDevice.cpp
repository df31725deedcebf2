#include "GlowvexDevice.h"

#include "core/FewThreads.h"

#include <tbb/global_control.h>

#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
RTCDevice g_device = nullptr;
int g_threads = 0;
std::string g_failure;
tbb::global_control* g_pTaskThreads = nullptr;

// Embree's task library ends the process when it cannot make a thread it wants. Where few threads
// can be made it gets none of its own: scenes are built on the calling thread. The control is
// kept to the end: its release makes the library start threads.
void limitTaskThreads()
{
    static bool checked = false;
    if (!checked && FewThreadsToMake())
        g_pTaskThreads = new tbb::global_control(tbb::global_control::max_allowed_parallelism, 1);
    checked = true;
}

std::string errorText(RTCError error)
{
    switch (error) {
    case RTC_ERROR_NONE:
        return "no error";
    case RTC_ERROR_INVALID_ARGUMENT:
        return "an invalid argument";
    case RTC_ERROR_INVALID_OPERATION:
        return "an invalid operation";
    case RTC_ERROR_OUT_OF_MEMORY:
        return "out of memory";
    case RTC_ERROR_UNSUPPORTED_CPU:
        return "the processor is not supported";
    case RTC_ERROR_CANCELLED:
        return "cancelled";
    case RTC_ERROR_UNKNOWN:
        break;
    }
    return "an unknown error";
}

RTCDevice create(int threads)
{
    limitTaskThreads();
    const std::string config = threads > 0 ? "threads=" + std::to_string(threads) : std::string();
    RTCDevice device = rtcNewDevice(config.empty() ? nullptr : config.c_str());
    g_failure = device ? std::string()
                       : "the ray tracing library did not start (" +
                             errorText(rtcGetDeviceError(nullptr)) + ")";
    return device;
}

} // namespace

namespace GlowvexDevice {

bool initialise(int threads)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_threads = threads > 0 ? threads : 0;
    if (!g_device)
        g_device = create(g_threads);
    return g_device != nullptr;
}

void release()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_device)
        rtcReleaseDevice(g_device);
    g_device = nullptr;
}

RTCDevice device()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_device)
        g_device = create(g_threads);
    return g_device;
}

int threads()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_threads;
}

std::string failure()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_failure;
}

} // namespace GlowvexDevice
