// The real-time renderer when the system gives one of its threads no memory: each allocation
// that a few passes make on a thread other than the test's fails in turn, in a program whose
// operator new fails on request.
#include "GlowvexHarness.h"
#include "../support/FailingOperatorNew.h"

#include "glowvex/GlowvexTypes.h"

#include <QtGlobal>

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Allocations on other threads that still succeed before one fails; negative: none fails.
std::atomic<long> g_nBeforeFailure{-1};
thread_local bool tbNeverFails = false;
// Whether the first failure leaves no memory at all: every later allocation on other threads
// fails as well, until the test gives memory back.
std::atomic<bool> g_bNoneLeftAfter{false};
std::atomic<bool> g_bNoneLeft{false};

bool FailsNow()
{
    if (tbNeverFails)
        return false;
    if (g_bNoneLeft)
        return true;
    long left = g_nBeforeFailure.load();
    while (left >= 0 && !g_nBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0 && g_bNoneLeftAfter)
        g_bNoneLeft = true;
    return left == 0;
}

// The critical messages, from any thread.
std::mutex g_Mutex;
QStringList g_Critical;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_Mutex);
    if (type == QtCriticalMsg)
        g_Critical << text;
}

bool Logged(const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Critical.contains(text);
}

} // namespace

// With no memory left, the C library's allocations on other threads fail as well (Qt's own go
// there).
extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size)
{
    if (g_bNoneLeft && !tbNeverFails)
        return nullptr;
    return __libc_malloc(size);
}

bool AllocationFailsNow(std::size_t)
{
    return FailsNow();
}

// Every failed allocation either leaves the passes to end as asked (one the renderer can do
// without) or stops the renderer with the reason in the log; started again, it renders. Never
// does the program end.
TEST(GlowvexMemory, AnAllocationThatFailsOnARenderThreadStopsTheRendererWithAReason)
{
    tbNeverFails = true;
#if defined(__SANITIZE_ADDRESS__)
    // A queued signal whose event cannot be allocated keeps a reference to its connection's
    // slot object for good (Qt's own emit): what the test's connections allocate is not a leak
    // of the renderer's.
    __lsan_disable();
#endif
    const QtMessageHandler previous = qInstallMessageHandler(&Collect);
    const QString reason = "The real-time renderer stopped: no memory for an image of 64 x 32 pixels";
    int stops = 0;
    for (long before = 0;; ++before) {
        SCOPED_TRACE(before);
        GlowvexHarness harness(64, 32);
        ASSERT_TRUE(harness.load(GLOWVEX_UNIT_SPHERE));
        ASSERT_TRUE(harness.setMap(16, 8, [](int column, int) { return 0.1f * column; }));
        ASSERT_TRUE(harness.lookDownZ(4.0f, 36.0f, 50.0f));
        harness.object.setMaxPasses(3);
        {
            const std::lock_guard<std::mutex> lock(g_Mutex);
            g_Critical.clear();
        }
        g_nBeforeFailure = before;
        harness.object.startRendering();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return harness.completes > 0 ||
                       harness.object.getStatus() == eGlowvexStatus_Stopped;
            },
            60000));
        if (g_nBeforeFailure.exchange(-1) >= 0)
            break; // every allocation of the passes has failed once
        if (harness.completes > 0)
            continue;
        ++stops;
        EXPECT_TRUE(QTest::qWaitFor([&] { return Logged(reason); }, 10000));
        harness.object.startRendering();
        EXPECT_TRUE(QTest::qWaitFor([&] { return harness.completes > 0; }, 60000));
    }
    qInstallMessageHandler(previous);
    EXPECT_GT(stops, 0);
}

// With no memory left after a render thread's first failed allocation, the renderer still stops
// (it allocates nothing to tell it) and says why on stderr; with memory back it renders again.
TEST(GlowvexMemory, WithNoMemoryLeftTheRendererStopsAndSaysWhyOnStandardError)
{
    tbNeverFails = true;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    GlowvexHarness harness(64, 32);
    ASSERT_TRUE(harness.load(GLOWVEX_UNIT_SPHERE));
    ASSERT_TRUE(harness.setMap(16, 8, [](int column, int) { return 0.1f * column; }));
    ASSERT_TRUE(harness.lookDownZ(4.0f, 36.0f, 50.0f));
    harness.object.setMaxPasses(3);
    // Standard error into a pipe that never blocks its writers.
    int told[2] = {-1, -1};
    ASSERT_EQ(pipe2(told, O_CLOEXEC | O_NONBLOCK), 0);
    const int usual = dup(STDERR_FILENO);
    ASSERT_GE(usual, 0);
    ASSERT_EQ(dup2(told[1], STDERR_FILENO), STDERR_FILENO);
    g_bNoneLeftAfter = true;
    g_nBeforeFailure = 0;
    harness.object.startRendering();
    const QByteArray reason =
        "The real-time renderer stopped: no memory for an image of 64 x 32 pixels\n";
    QByteArray error;
    const bool stopped = QTest::qWaitFor(
        [&] {
            char chunk[4096];
            for (ssize_t got; (got = read(told[0], chunk, sizeof chunk)) > 0;)
                error.append(chunk, static_cast<int>(got));
            return error.contains(reason);
        },
        60000);
    dup2(usual, STDERR_FILENO);
    close(usual);
    close(told[0]);
    close(told[1]);
    g_bNoneLeftAfter = false;
    g_nBeforeFailure = -1;
    g_bNoneLeft = false;
    ASSERT_TRUE(stopped) << error.constData();
    EXPECT_EQ(harness.object.getStatus(), eGlowvexStatus_Stopped);
    harness.object.startRendering();
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.completes > 0; }, 60000));
}
