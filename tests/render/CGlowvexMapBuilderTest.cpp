// The render view's maps are built away from the GUI thread, newest first.
#include "glowvex/GlowvexEnvironment.h"
#include "render/CGlowvexMapBuilder.h"

#include "ThreadLimit.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<float> UniformMap(int width, int height, float value)
{
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4, value);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 1.0f;
    return pixels;
}

TEST(GlowvexMapBuilder, OnlyTheNewestMapIsInstalledAndMapsArriveInOrder)
{
    QThread* const owner = QThread::currentThread();
    std::vector<float> installed;
    bool elsewhere = false;
    CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment> map) {
        elsewhere |= QThread::currentThread() != owner;
        installed.push_back(map->radianceOf(0).x);
    });
    constexpr int kMaps = 20;
    for (int i = 1; i <= kMaps; ++i) {
        const std::vector<float> pixels = UniformMap(256, 128, static_cast<float>(i));
        ASSERT_TRUE(builder.Build(pixels.data(), 256, 128));
    }
    // Maps reach the owner's thread through its events only.
    EXPECT_TRUE(installed.empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !installed.empty() && installed.back() == static_cast<float>(kMaps); },
        20000));
    // Of the twenty, at most the map finished while this thread was busy, the one then in
    // progress and the newest.
    EXPECT_LE(installed.size(), 3u);
    EXPECT_EQ(std::adjacent_find(installed.begin(), installed.end(), std::greater_equal<float>()),
              installed.end());
    EXPECT_FALSE(elsewhere);
}

TEST(GlowvexMapBuilder, NothingIsInstalledOnceTheBuilderIsGone)
{
    int installs = 0;
    {
        CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment>) { ++installs; });
        const std::vector<float> pixels = UniformMap(1024, 512, 1.0f);
        ASSERT_TRUE(builder.Build(pixels.data(), 1024, 512));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(installs, 0);
}

TEST(GlowvexMapBuilder, AHeldBuildStartsOnceEveryHoldIsGone)
{
    int installs = 0;
    CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment>) { ++installs; });
    std::shared_ptr<void> first = builder.Hold(std::chrono::minutes(10));
    std::shared_ptr<void> second = builder.Hold(std::chrono::minutes(10));
    std::shared_ptr<void> copy = second;
    const std::vector<float> pixels = UniformMap(64, 32, 1.0f);
    ASSERT_TRUE(builder.Build(pixels.data(), 64, 32));
    QTest::qWait(200);
    EXPECT_EQ(installs, 0);
    first.reset();
    second.reset();
    QTest::qWait(200);
    EXPECT_EQ(installs, 0);
    copy.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return installs == 1; }, 20000));
}

TEST(GlowvexMapBuilder, AHoldNeverLiftedHoldsTheBuildsForItsCapOnly)
{
    // Both holds outlive the builder.
    std::shared_ptr<void> first, second;
    int installs = 0;
    CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment>) { ++installs; });
    const auto start = std::chrono::steady_clock::now();
    first = builder.Hold(std::chrono::milliseconds(300));
    // Taken while the first is in force: the first's time limit stands.
    second = builder.Hold(std::chrono::minutes(10));
    const std::vector<float> pixels = UniformMap(64, 32, 1.0f);
    ASSERT_TRUE(builder.Build(pixels.data(), 64, 32));
    ASSERT_TRUE(QTest::qWaitFor([&] { return installs == 1; }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // Past the limit, the holds still alive no longer hold anything.
    ASSERT_TRUE(builder.Build(pixels.data(), 64, 32));
    EXPECT_TRUE(QTest::qWaitFor([&] { return installs == 2; }, 20000));
}

// Where the system makes no thread (a process limit) the builder refuses the map, saying why,
// and the view keeps its own; once a thread can be made the next map is built on it alone.
TEST(GlowvexMapBuilderLimit, NoThreadRefusesTheMapUntilOneCanBeMade)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run as a user of its own under a process limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!LeaveRoomForThreads(0) || !BecomeAUserOfItsOwn())
                std::_Exit(3);
            float installed = 0.0f;
            CGlowvexMapBuilder builder([&](std::shared_ptr<const GlowvexEnvironment> map) {
                installed = map->radianceOf(0).x;
            });
            const std::vector<float> first = UniformMap(64, 32, 1.0f);
            const bool refused = !builder.Build(first.data(), 64, 32);
            const std::vector<float> second = UniformMap(64, 32, 2.0f);
            const bool taken = LeaveRoomForThreads(1) && builder.Build(second.data(), 64, 32);
            const bool built = QTest::qWaitFor([&] { return installed == 2.0f; }, 20000);
            std::fprintf(stderr, "refused %d, taken %d, built %d\n", refused, taken, built);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "No thread builds the render view's map of 64 x 32 pixels: the system made no thread: "
        ".*refused 1, taken 1, built 1");
}

} // namespace
