/*
 * Renders the image of the current settings progressively on one worker thread. A settings change
 * made under m_mutex raises m_generation and wakes run(), which has addPass() copy the frame,
 * render without the lock into m_next and then swap that buffer with the published sum in m_sum.
 * image() turns the sum into the caller's averaged copy. The rows of a pass in flight compare
 * m_generation and m_stops with the values the pass began with, so a change or a stop is noticed
 * within a row or so instead of after a whole pass.
 */
#include "GlowvexRenderer.h"

#include "GlowvexTracer.h"

#include "core/ThreadPriority.h"
#include "core/ThreadStart.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include <unistd.h>

// The passes give way to the studio's interactive work: every thread that renders them runs at a
// lowered priority.
GlowvexRenderer::GlowvexRenderer(int threads, std::function<void()> passLimitReached)
    : m_passLimitReached(std::move(passLimitReached)),
      m_pool(std::make_unique<CWorkerPool>(
          static_cast<unsigned>(threads > 0 ? threads
                                            : std::max(1u, std::thread::hardware_concurrency())) -
              1,
          &LowerThreadPriority))
{
}

GlowvexRenderer::~GlowvexRenderer()
{
    {
        // The flag changes under the lock so that the worker cannot test its wait condition before
        // the change and fall asleep after the notification. Raising m_stops makes the rows of a
        // pass in flight give up early, which keeps the join short.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        ++m_stops;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void GlowvexRenderer::update(const std::function<void(GlowvexFrame&)>& change)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The change runs with the mutex held, and the mutex is not recursive: calling another
        // method of this renderer from it would deadlock. The image starts again even when the
        // change left every value as it was.
        change(m_frame);
        ++m_generation;
        m_passLimitSignalled = false;
    }
    m_wake.notify_all();
}

void GlowvexRenderer::read(const std::function<void(const GlowvexFrame&)>& reader) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The reader also runs under the lock, so it should be brief and must not call back into the
    // renderer.
    reader(m_frame);
}

GlowvexFrame GlowvexRenderer::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame;
}

void GlowvexRenderer::setRunning(bool running)
{
    std::string error;
    // The order of the tests matters: a stop creates no thread, and a worker that exists is used
    // again. If the thread cannot be made, m_running keeps its old value.
    if (running && !m_worker.joinable() && !StartThread(m_worker, [this] { run(); }, error)) {
        qCritical("The real-time renderer does not render: %s", error.c_str());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = running;
        // Only the unfinished pass is lost. The sum and m_passes stay, so running again goes on
        // with the same pass number.
        if (!running)
            ++m_stops;
    }
    m_wake.notify_all();
}

void GlowvexRenderer::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = paused;
        if (paused)
            ++m_stops;
    }
    m_wake.notify_all();
}

void GlowvexRenderer::setLoading(bool loading)
{
    // The flag is only reported by status() and isLoading(); the worker's wait does not look at
    // it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loading = loading;
}

bool GlowvexRenderer::isLoading() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loading;
}

void GlowvexRenderer::setMaxPasses(unsigned passes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Raising the limit from 256 to 512 lets a finished image go on from pass 256. The
        // callback is made only at the end of a pass, so a limit lowered below the passes already
        // done does not cause one here.
        m_maxPasses = passes;
        m_passLimitSignalled = false;
    }
    m_wake.notify_all();
}

unsigned GlowvexRenderer::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_loading)
        return eGlowvexStatus_Loading;
    if (m_frame.width <= 0 || m_frame.height <= 0)
        return eGlowvexStatus_Idle;
    if (!m_running)
        return eGlowvexStatus_Stopped;
    // A paused renderer reports the same status as one that has reached its pass limit.
    if (m_paused || !wantsPass())
        return eGlowvexStatus_Finished;
    return eGlowvexStatus_Rendering;
}

bool GlowvexRenderer::wantsPass() const
{
    // The caller holds m_mutex, as status() and the wait in run() do.
    if (m_frame.width <= 0 || m_frame.height <= 0)
        return false;
    // A restart asks for a pass whatever the limit is, so even a limit of 0 yields one pass for
    // new settings.
    const bool restart = m_sumGeneration != m_generation || m_sumWidth != m_frame.width ||
                         m_sumHeight != m_frame.height;
    return restart || m_passes < m_maxPasses;
}

const float* GlowvexRenderer::image(int& width, int& height, int* pass, unsigned* counter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The conversion is done once for each published image. The counters differ from the start
    // (~0u against 0), so a call before the first pass comes through here with size 0 x 0 and
    // leaves m_client empty.
    if (m_clientCounter != m_imageCounter) {
        // The mean of the published sum, bottom row first.
        m_clientWidth = m_publishedWidth;
        m_clientHeight = m_publishedHeight;
        m_clientPasses = m_publishedPasses;
        m_clientCounter = m_imageCounter;
        m_client.resize(static_cast<size_t>(m_clientWidth) * m_clientHeight * 4);
        // After 3 passes a pixel holds 1 + 2 * 2 = 5 samples, so its sum is scaled by 0.2. The
        // lower bound of 1 avoids a division by zero before the first pass.
        const float scale = 1.0f / static_cast<float>(std::max(1u, samplesIn(m_clientPasses)));
        for (int y = 0; y < m_clientHeight; ++y) {
            const float* from = &m_sum[static_cast<size_t>(y) * m_clientWidth * 3];
            float* to = &m_client[static_cast<size_t>(m_clientHeight - 1 - y) * m_clientWidth * 4];
            for (int x = 0; x < m_clientWidth; ++x) {
                to[x * 4] = from[x * 3] * scale;
                to[x * 4 + 1] = from[x * 3 + 1] * scale;
                to[x * 4 + 2] = from[x * 3 + 2] * scale;
                to[x * 4 + 3] = 1.0f;
            }
        }
    }
    width = m_clientWidth;
    height = m_clientHeight;
    if (pass)
        *pass = static_cast<int>(m_clientPasses);
    if (counter)
        *counter = m_imageCounter;
    return m_client.empty() ? nullptr : m_client.data();
}

void GlowvexRenderer::run()
{
    LowerThreadPriority();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The condition is tested under the lock after each wake, so a pass begins only while
        // running, unpaused and short of the limit.
        m_wake.wait(lock, [this] { return m_quit || (m_running && !m_paused && wantsPass()); });
        if (m_quit)
            return;
        try {
            addPass(lock);
        } catch (const std::bad_alloc&) {
            // The image is given up and rendering stops; started again, it renders the image
            // anew.
            if (!lock.owns_lock())
                lock.lock();
            m_running = false;
            ++m_stops;
            // No count of changes reaches this value in practice, so the next pass finds a
            // mismatch and begins again at pass 0.
            m_sumGeneration = ~uint64_t(0);
            m_passLimitSignalled = false;
            // The size is copied because other threads may change m_frame once the lock is
            // released for the message.
            const int width = m_frame.width;
            const int height = m_frame.height;
            lock.unlock();
            tellStopped(width, height);
            lock.lock();
        }
    }
}

void GlowvexRenderer::tellStopped(int width, int height)
{
    // Built in the preallocated buffer, a byte kept for the line end, and told on stderr
    // without an allocation; the log then gets it if there is memory for the line.
    const int length = std::snprintf(m_stopReason, sizeof m_stopReason - 1,
                                     "The real-time renderer stopped: no memory for an image of "
                                     "%d x %d pixels",
                                     width, height);
    if (length > 0) {
        // snprintf returns the length the full text would have had, so it is capped. A text of 200
        // characters gives end = 126: the line end replaces the terminator there, 127 bytes are
        // written, and the terminator is then put back.
        const size_t end = std::min(static_cast<size_t>(length), sizeof m_stopReason - 2);
        m_stopReason[end] = '\n';
        static_cast<void>(::write(STDERR_FILENO, m_stopReason, end + 1));
        m_stopReason[end] = '\0';
    }
    try {
        qCritical("%s", m_stopReason);
    } catch (const std::bad_alloc&) {
    }
}

void GlowvexRenderer::addPass(std::unique_lock<std::mutex>& lock)
{
    // The copies taken under the lock give the whole pass one consistent set of settings, and the
    // two counts let the rows and the check below tell whether it is still wanted.
    const GlowvexFrame frame = m_frame;
    const uint64_t generation = m_generation;
    const uint64_t stops = m_stops;
    if (m_sumGeneration != generation || m_sumWidth != frame.width ||
        m_sumHeight != frame.height) {
        m_sumGeneration = generation;
        m_sumWidth = frame.width;
        m_sumHeight = frame.height;
        m_passes = 0;
        // Both were built from the old frame and would be wrong for the new one.
        m_backdrop.reset();
        m_coverage.reset();
    }
    m_next.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    const unsigned pass = m_passes;
    lock.unlock();
    const bool complete = renderPass(frame, generation, stops, pass);
    lock.lock();
    // A change can arrive after the last row made its check, so the generation is compared again
    // under the lock. A stop that comes so late does not matter: the finished pass is still
    // published.
    if (!complete || generation != m_generation)
        return;

    ++m_passes;
    // The swap and the sizes change under one lock, so image() sees a sum that fits its
    // dimensions. The old sum becomes the next pass's scratch buffer.
    m_sum.swap(m_next);
    m_publishedWidth = frame.width;
    m_publishedHeight = frame.height;
    m_publishedPasses = m_passes;
    ++m_imageCounter;
    if (m_passes >= m_maxPasses && !m_passLimitSignalled) {
        // Set before the lock is released, so the limit is signalled once until update() or
        // setMaxPasses() clears the flag. The callback runs without the lock and may therefore
        // call this renderer's methods.
        m_passLimitSignalled = true;
        lock.unlock();
        if (m_passLimitReached)
            m_passLimitReached();
        lock.lock();
    }
}

bool GlowvexRenderer::renderPass(const GlowvexFrame& frame, uint64_t generation, uint64_t stops,
                                 unsigned pass)
{
    // The first pass of an image comes without the wait for the backdrop and the coverage.
    if (pass == 1 && !m_coverage) {
        // Kept until the image restarts: a second pass that was dropped by a pause finds the
        // coverage here and does not build it again.
        m_coverage = std::make_unique<const GlowvexCoverage>(frame, *m_pool);
        if (!frame.solidBackground && !frame.backplate)
            m_backdrop = std::make_unique<const GlowvexBackdrop>(frame, *m_pool);
    }
    const GlowvexTracer tracer(frame, m_backdrop.get(), m_coverage.get());
    std::atomic<bool> dropped{false};
    const int width = frame.width;
    // Pass 0 takes sample 0, pass 1 samples 1 and 2, pass 2 samples 3 and 4, so no sample number
    // is repeated within an image.
    const unsigned firstSample = samplesIn(pass);
    const unsigned endSample = samplesIn(pass + 1);
    // Two rows an item.
    auto rows = [&](size_t item) {
        const int first = static_cast<int>(item) * 2;
        // With a height of 5 there are 3 items, and the last covers row 4 alone because the end is
        // cut to the height.
        for (int y = first; y != std::min(first + 2, frame.height); ++y) {
            if (dropped.load(std::memory_order_relaxed))
                return;
            // Relaxed loads are enough, since the counts are only compared and the rows work on
            // the pass's own copy of the frame.
            if (m_generation.load(std::memory_order_relaxed) != generation ||
                m_stops.load(std::memory_order_relaxed) != stops) {
                dropped = true;
                return;
            }
            // The sum so far plus this pass's samples; the first pass of an image starts from
            // zero.
            const size_t row = static_cast<size_t>(y) * width * 3;
            // Each row belongs to one item, so the threads write separate parts of m_next and need
            // no lock.
            float* out = &m_next[row];
            const float* before = pass == 0 ? nullptr : &m_sum[row];
            for (int run = 0; run < width; run += GlowvexTracer::kRunLength) {
                const int count = std::min(GlowvexTracer::kRunLength, width - run);
                Imath::V3f sum[GlowvexTracer::kRunLength];
                std::fill(sum, sum + count, Imath::V3f(0.0f));
                for (unsigned sample = firstSample; sample != endSample; ++sample) {
                    Imath::V3f samples[GlowvexTracer::kRunLength];
                    tracer.run(run, y, count, sample, samples);
                    for (int i = 0; i < count; ++i) {
                        // A single NaN or infinity would stay in the sum for the rest of the
                        // image. It is taken as black instead and still counts as a sample in the
                        // mean.
                        for (int k = 0; k < 3; ++k)
                            sum[i][k] += std::isfinite(samples[i][k]) ? samples[i][k] : 0.0f;
                    }
                }
                for (int i = 0; i < count; ++i) {
                    const int x = run + i;
                    for (int k = 0; k < 3; ++k)
                        out[x * 3 + k] = (before ? before[x * 3 + k] : 0.0f) + sum[i][k];
                }
            }
        }
    };
    // The lambda refers to this function's locals, so it depends on Run returning only after the
    // last item is done.
    m_pool->Run((static_cast<size_t>(frame.height) + 1) / 2, rows);
    if (dropped)
        return false;
    return true;
}
