#pragma once

#include "GlowvexBackdrop.h"
#include "GlowvexCoverage.h"
#include "GlowvexFrame.h"
#include "GlowvexTypes.h"

#include "core/CWorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>


// The progressive renderer: a worker thread adds passes of samples to every pixel of the image of
// the current frame settings until the pass limit is reached. Every change of the settings
// drops the pass in flight and starts the image again.
class GlowvexRenderer
{
public:
    // The samples a pixel has after that many passes: the first pass of an image takes one, for a
    // quick first look, and every later pass kSamplesPerPass.
    static constexpr unsigned kSamplesPerPass = 2;
    static constexpr unsigned samplesIn(unsigned passes)
    {
        return passes == 0 ? 0 : 1 + (passes - 1) * kSamplesPerPass;
    }

    // threads: the number of render threads, 0 for all.
    GlowvexRenderer(int threads, std::function<void()> passLimitReached);
    ~GlowvexRenderer();
    GlowvexRenderer(const GlowvexRenderer&) = delete;
    GlowvexRenderer& operator=(const GlowvexRenderer&) = delete;

    // Changes the settings under the lock; the image starts again.
    void update(const std::function<void(GlowvexFrame&)>& change);
    // Reads the settings under the lock.
    void read(const std::function<void(const GlowvexFrame&)>& reader) const;
    GlowvexFrame snapshot() const;

    // Running starts the worker thread when there is none; without one (the system makes no
    // thread) the renderer stays stopped.
    void setRunning(bool running);
    void setPaused(bool paused);
    void setLoading(bool loading);
    bool isLoading() const;
    void setMaxPasses(unsigned passes);
    unsigned status() const;

    // The latest image (RGBA floats, bottom row first), valid until the next call; null before
    // the first pass. pass and counter may be null.
    const float* image(int& width, int& height, int* pass, unsigned* counter);

private:
    // Renders passes until stopped; a pass the system gives no memory for stops rendering.
    void run();
    // With the lock held on entry and return: renders the next pass of the current image and
    // publishes it. Throws std::bad_alloc.
    void addPass(std::unique_lock<std::mutex>& lock);
    // Tells on stderr and in the log that a pass found no memory for an image of that size,
    // allocating nothing for stderr; nothing it does throws.
    void tellStopped(int width, int height);
    bool wantsPass() const;
    // Renders one pass into m_next, the published sum plus the pass; false when it was dropped.
    bool renderPass(const GlowvexFrame& frame, uint64_t generation, uint64_t stops,
                    unsigned pass);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    GlowvexFrame m_frame;
    std::atomic<uint64_t> m_generation{0}; // settings changes
    std::atomic<uint64_t> m_stops{0};      // stops of rendering
    bool m_running = false;
    bool m_paused = false;
    bool m_loading = false;
    bool m_quit = false;
    unsigned m_maxPasses = 256;

    // Owned by the worker between the locks.
    std::vector<float> m_next;
    // Of the current image, from its second pass.
    std::unique_ptr<const GlowvexBackdrop> m_backdrop;
    std::unique_ptr<const GlowvexCoverage> m_coverage;
    uint64_t m_sumGeneration = ~uint64_t(0);
    unsigned m_passes = 0;
    int m_sumWidth = 0;
    int m_sumHeight = 0;

    // Published under the lock: the sum of the samples so far, RGB rows top first. A whole pass
    // trades places with m_next; the worker reads it between the locks, as the caller does under
    // the lock, and nobody writes it.
    std::vector<float> m_sum;
    int m_publishedWidth = 0;
    int m_publishedHeight = 0;
    unsigned m_publishedPasses = 0;
    unsigned m_imageCounter = 0;
    bool m_passLimitSignalled = false;

    // The caller's copy.
    std::vector<float> m_client;
    unsigned m_clientCounter = ~0u;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    unsigned m_clientPasses = 0;

    // The worker's text for a stop, made without an allocation.
    char m_stopReason[128] = {};

    std::function<void()> m_passLimitReached;
    // The render threads but this object's own, which takes rows of every pass as well.
    std::unique_ptr<CWorkerPool> m_pool;
    std::thread m_worker; // the owner's, made by the first setRunning(true) that can make it
};
