// Prints the display pipeline's throughput on a 2048x1024 RGBA float image with one thread and
// with all threads, next to OpenColorIO's CPU processor applied to the whole image in one call
// (one thread): the one-thread pair compares like with like, the all-thread line shows the gain.
#include "render/CColorIoControl.h"
#include "render/CRowBandRule.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

constexpr unsigned scWidth = 2048;
constexpr unsigned scHeight = 1024;

// Returns the rate of the fastest of seven runs, so a run slowed by other work on the machine does
// not count. The callback changes image in place, so image must be filled from source again before
// each run, or the exposure would pile up.
double BestMpxPerSecond(std::vector<CCacheColour>& image, const std::vector<CCacheColour>& source,
                        const std::function<void()>& run)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int repeat = 0; repeat < 7; ++repeat) {
        // The copy stays outside the timed span. The first copy also gives the empty image its
        // size, which the callbacks rely on when they take its address.
        image = source;
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The product is 2,097,152 pixels, so a best time of 0.01 s gives about 209.7 Mpx/s.
    return scWidth * scHeight / best / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    OCIO::SetCurrentConfig(OCIO::Config::CreateFromFile(LUMERIN_OCIO_CONFIG));
    CColorIoControl::ProcessorPtr processor;
    int mask[4];
    CColorIoControl::SetChannels(eCH_PremultipliedRGBA, mask);
    CColorIoControl::UpdateColourSpaceTransform(processor, "sRGB", "sRGB", nullptr, 1.5f, mask);

    std::vector<CCacheColour> source(static_cast<size_t>(scWidth) * scHeight);
    // A fixed seed gives the same pixels on each start, and values up to 4 cover colours brighter
    // than 1.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 4.0f);
    for (CCacheColour& pixel : source)
        pixel = {value(random), value(random), value(random), 1.0f};
    std::vector<CCacheColour> image;

    const OCIO::ConstCPUProcessorRcPtr cpu = processor->getDefaultCPUProcessor();
    const double whole = BestMpxPerSecond(image, source, [&] {
        // The descriptor only wraps the pixels, so apply overwrites image itself. It is built
        // inside the callback because image is still empty out here.
        OCIO::PackedImageDesc desc(&image[0].r, scWidth, scHeight, 4);
        cpu->apply(desc);
    });

    const int threads = QThread::idealThreadCount();
    auto pipeline = [&](int threadCount) {
        // The band rule and the pool get the same count, so the image is not split for more
        // threads than may run.
        CRowBandRule::SetIdealThreadCount(threadCount);
        QThreadPool::globalInstance()->setMaxThreadCount(threadCount);
        return BestMpxPerSecond(image, source, [&] {
            CColorIoControl::PerformTransform(processor, image.data(), scWidth, scHeight);
        });
    };
    const double one = pipeline(1);
    // This call must come last: the band count printed below is read from the rule as this call
    // leaves it.
    const double all = pipeline(threads);

    std::printf("display pipeline, %ux%u RGBA float, exposure + sRGB view\n", scWidth, scHeight);
    std::printf("  OCIO CPU processor, one call      %8.1f Mpx/s\n", whole);
    std::printf("  row bands, 1 thread               %8.1f Mpx/s  (%.2fx the one call)\n", one,
                one / whole);
    std::printf("  row bands, %2d threads (%d bands)  %8.1f Mpx/s  (%.2fx the one call)\n",
                threads, CRowBandRule::ForHeight(scHeight).m_nBandCount, all, all / whole);
    return 0;
}
