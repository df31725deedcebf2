#include "GlowvexDevice.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
RTCDevice g_device = nullptr;
int g_threads = 0;

RTCDevice create(int threads)
{
    const std::string config = threads > 0 ? "threads=" + std::to_string(threads) : std::string();
    return rtcNewDevice(config.empty() ? nullptr : config.c_str());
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

} // namespace GlowvexDevice
