// Measures the studio program's peak memory while it takes one large host request: the real
// connection library starts the studio (tests/app's studio program) and sends, one at a time, a
// frame buffer, a project text and two settings texts (one refused, one kept) of about 250 MiB.
// For each it prints the studio's resident memory before and its peak while the request was
// answered (the peak is reset before each request). Every copy of the payload adds about 262 MB.
// Another build's connection library (with its studio beside it) can be measured the same way.
// bench_request_memory [MiB [LIBRARY]]

#include "StudioProcess.h"
#include "StudioSession.h"

#include "core/ZarimApiRecords.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Starts a new peak: the high-water mark becomes the present resident size.
bool ResetPeak(pid_t pid)
{
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

} // namespace

int main(int argc, char** argv)
{
    const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250;
    const size_t bytes = mib << 20;
    StudioSession session(argc > 2 ? argv[2] : STUDIO_LIBRARY, "bench_request_memory");
    const pid_t studio = StudioProcess();
    if (!session.Started() || studio == 0) {
        std::fprintf(stderr, "the studio did not start\n");
        return 1;
    }
    using Text = const std::string&;
    const auto load = session.Entry<eDllReturn (*)(Text)>("LoadProject");
    const auto settings = session.Entry<eDllReturn (*)(Text)>("SetSettings");
    const auto frameBuffer =
        session.Entry<eDllReturn (*)(const CZARIMFrameBuffer&)>("FrameBufferAvailable");
    const auto name = session.Entry<const char* (*)(eDllReturn)>(
        "_Z22GetDllReturnCodeString10eDllReturn");
    if (!load || !settings || !frameBuffer || !name) {
        std::fprintf(stderr, "the library lacks an entry\n");
        return 1;
    }
    const std::string declaration = "<?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>";
    const std::string closing = "</ZARIMSetting></ZARIMSettings>";
    const std::vector<std::pair<const char*, std::function<eDllReturn()>>> requests = {
        {"FRAMEBUFFER_AVAILABLE",
         [&] {
             CZARIMFrameBuffer buffer{};
             buffer.Width = 4096;
             buffer.Height = static_cast<uint32_t>(bytes / (4096 * 16));
             std::vector<float> pixels(size_t(buffer.Width) * buffer.Height * 4, 0.5f);
             buffer.pPixels = pixels.data();
             return frameBuffer(buffer);
         }},
        {"LOAD_PROJECT (not a project)", [&] { return load(std::string(bytes, 'x')); }},
        {"SET_SETTINGS (refused)", [&] { return settings(std::string(bytes, 'x')); }},
        {"SET_SETTINGS (one large setting)",
         [&] {
             return settings(declaration + "bench_value," +
                             std::string(bytes - declaration.size() - closing.size() - 12, 'x') +
                             closing);
         }},
    };
    std::printf("studio %d, requests of %zu MiB (%.0f MB)\n", int(studio), mib, bytes / 1e6);
    for (const auto& request : requests) {
        const double before = StatusMB(studio, "VmRSS:");
        if (!ResetPeak(studio)) {
            std::fprintf(stderr, "cannot reset the studio's peak\n");
            return 1;
        }
        const eDllReturn code = request.second();
        std::printf("%-34s %-22s resident before %6.0f MB, peak %6.0f MB (+%.2f payloads)\n",
                    request.first, name(code), before, StatusMB(studio, "VmHWM:"),
                    (StatusMB(studio, "VmHWM:") - before) / (bytes / 1e6));
    }
    return 0;
}
