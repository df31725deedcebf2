// What keeping a command whole costs as the project grows, end to end with the real connection
// library and the studio program of tests/app: a light made from the Create menu and the host's
// IsVisible sent right after it, timed until IsVisible is answered, with 2 lights in the project
// and again with 200. Every round starts once the renders of the one before are done. The goal
// printed: the median at 200 lights within 1.5 times the median at 2. Run it on an idle machine:
// bench_command_safety [rounds] [studio library]

#include "StudioSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Print(int lights, const std::vector<int64_t>& samples)
{
    std::printf("  %3d lights: median %7.2f ms  p90 %7.2f ms\n", lights,
                PercentileMs(samples, 0.5), PercentileMs(samples, 0.9));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const char* library = argc > 2 ? argv[2] : STUDIO_LIBRARY;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StudioSession studio(library, "bench-command-safety");
    if (!studio.Started())
        return 1;
    const auto isVisible = studio.Entry<eDllReturn (*)(bool&)>("IsVisible");
    if (!isVisible)
        return 1;
    using S = StudioSession;
    bool failed = false;
    // An area light whose moves mark the end of every earlier render.
    failed |= studio.Change("light", S::eCreated) < 0;
    failed |= studio.Change("settle", S::eTransform) < 0;
    const auto measure = [&](std::vector<int64_t>& samples) {
        const int64_t start = NowNs();
        bool visible = false;
        failed |= !studio.Send("lights 1");
        failed |= isVisible(visible) != ZARIM_OK;
        samples.push_back(NowNs() - start);
        failed |= studio.Change("settle", S::eTransform) < 0;
        // Back to the same count: the light goes again.
        failed |= !studio.Send("undo");
        failed |= studio.Change("settle", S::eTransform) < 0;
    };
    std::vector<int64_t> few, many;
    // The studio's default background and the area light: 2 lights.
    for (int round = 0; round < rounds; ++round)
        measure(few);
    failed |= !studio.Send("lights 198");
    failed |= studio.Change("settle", S::eTransform) < 0;
    for (int round = 0; round < rounds; ++round)
        measure(many);
    std::printf("a light from the Create menu, answered (IsVisible right after it), %d rounds\n",
                rounds);
    Print(2, few);
    Print(200, many);
    const double ratio = PercentileMs(many, 0.5) / PercentileMs(few, 0.5);
    std::printf("  goal: 200 / 2 lights median %.2f <= 1.50: %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    if (failed)
        std::fprintf(stderr, "some commands never reached the studio or the host\n");
    return failed ? 1 : 0;
}
