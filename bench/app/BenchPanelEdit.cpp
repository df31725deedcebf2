// Measures one edit of the current light end to end with the real connection library and the
// studio program (10 lights, renderer map 646 x 323): a drag of the Brightness row in the light
// properties panel, from the slider's release to the host callback of the raw live update
// (canvas re-render, host map, channel), next to the same light moved on the canvas and
// to a bare channel message of the same size, all in the same rounds; every edit starts once the
// renders of the one before are done, previews and thumbnails included. Run it on an idle machine,
// also on 2 cores (taskset -c 0,1):
// bench_panel_edit [rounds]

#include "StudioSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Print(const char* what, const std::vector<int64_t>& samples)
{
    std::printf("  %-58s median %7.2f ms  p90 %7.2f ms\n", what, PercentileMs(samples, 0.5),
                PercentileMs(samples, 0.9));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StudioSession studio(STUDIO_LIBRARY, "bench-panel-edit");
    if (!studio.Started())
        return 1;
    using S = StudioSession;
    bool failed = false;
    // An area light whose moves mark the end of every earlier live update, and 10 lights of
    // which the last is current and edited.
    failed |= studio.Change("light", S::eCreated) < 0;
    failed |= studio.Change("lights 10", S::eLiveUpdate) < 0;
    failed |= studio.Change("settle", S::eTransform) < 0;
    failed |= studio.Change("live 646", S::eLiveUpdate) < 0;
    failed |= studio.Change("settle", S::eTransform) < 0;
    if (failed) {
        std::fprintf(stderr, "the studio did not set up its lights\n");
        return 1;
    }

    BareChannel bare(1000);
    // The live-update message: frame header, size, format and the pixels.
    std::vector<char> message(32 + size_t(646) * 323 * 16, 1);
    std::vector<int64_t> panel, canvas, channel;
    const auto measure = [&](const char* command, std::vector<int64_t>& samples) {
        const int64_t latency = studio.Change(command, S::eLiveUpdate);
        failed |= latency < 0;
        samples.push_back(std::max<int64_t>(latency, 0));
        failed |= studio.Change("settle", S::eTransform) < 0;
    };
    for (int round = 0; round < rounds; ++round) {
        // The press and drag settle before the timed release.
        failed |= !studio.Send("brightness press");
        failed |= studio.Change("settle", S::eTransform) < 0;
        measure("brightness release", panel);
        measure("edit", canvas);
        channel.push_back(bare.Exchange(message, true));
    }
    std::printf("one edit of the current light, 10 lights, 646x323 (%.1f MB message), %d rounds\n",
                double(message.size()) / 1e6, rounds);
    Print("panel Brightness slider release to host callback", panel);
    Print("canvas move of the light to host callback", canvas);
    Print("bare channel message of the same size", channel);
    const double medianRatio = PercentileMs(panel, 0.5) / PercentileMs(canvas, 0.5);
    const double p90Ratio = PercentileMs(panel, 0.9) / PercentileMs(canvas, 0.9);
    const bool met = medianRatio <= 1.2 && p90Ratio <= 1.2;
    std::printf("  goal: panel / canvas median %.2f, p90 %.2f <= 1.20: %s\n", medianRatio,
                p90Ratio, met ? "met" : "NOT met");
    if (failed)
        std::fprintf(stderr, "some edits never reached the host\n");
    return failed ? 1 : 0;
}
