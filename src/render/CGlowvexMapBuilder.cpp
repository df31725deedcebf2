/*
 * Builds environment maps on a background thread and hands each result to the install callback on
 * the object's own thread. Build copies the pixels into a waiting slot, Run swaps them out and
 * builds without the lock, and Deliver, queued through Qt, passes the result on. Both slots hold
 * one map, so a newer one replaces one not yet picked up.
 */
#include "render/CGlowvexMapBuilder.h"

#include "core/ThreadPriority.h"
#include "core/ThreadStart.h"
#include "glowvex/GlowvexEnvironment.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The mutex and condition sit in a shared block because a hold may be released after the builder
// is gone. The pool leaves one hardware thread out: 8 give 7 workers, and an unknown count of 0
// gives none.
CGlowvexMapBuilder::CGlowvexMapBuilder(Install install)
    : m_Install(std::move(install)),
      m_pSync(std::make_shared<Sync>()),
      m_Mutex(m_pSync->mutex),
      m_Wake(m_pSync->wake),
      m_Pool(std::max(1u, std::thread::hardware_concurrency()) - 1, &LowerThreadPriority)
{
}

// A build under way is finished before the join returns; a map still waiting is dropped.
CGlowvexMapBuilder::~CGlowvexMapBuilder()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

// True means the pixels, four floats each, are copied and may be freed, not that the map is built.
bool CGlowvexMapBuilder::Build(const float* pixels, int width, int height)
{
    std::string error;
    if (!m_Thread.joinable() && !StartThread(m_Thread, [this] { Run(); }, error)) {
        qCritical("No thread builds the render view's map of %d x %d pixels: %s", width, height,
                 error.c_str());
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        try {
            m_Waiting.resize(count);
        } catch (const std::bad_alloc&) {
            qWarning("No memory for the render view's map of %d x %d pixels", width, height);
            // The waiting flag and size are untouched, so a map queued earlier still gets its
            // turn.
            return false;
        }
        std::memcpy(m_Waiting.data(), pixels, count * sizeof(float));
        m_nWaitingWidth = width;
        m_nWaitingHeight = height;
        m_bWaiting = true;
    }
    m_Wake.notify_all();
    return true;
}

std::shared_ptr<void> CGlowvexMapBuilder::Hold(std::chrono::milliseconds cap)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const auto now = std::chrono::steady_clock::now();
    // Overlapping holds share one deadline: with a cap of 500 ms, a hold at 0 and another at 300
    // both end at 500.
    if (m_pSync->holds == 0 || now >= m_HoldUntil)
        m_HoldUntil = now + cap;
    ++m_pSync->holds;
    return std::shared_ptr<Sync>(m_pSync.get(), [sync = m_pSync](Sync*) {
        {
            const std::lock_guard<std::mutex> released(sync->mutex);
            --sync->holds;
        }
        sync->wake.notify_all();
    });
}

void CGlowvexMapBuilder::Run()
{
    LowerThreadPriority();
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bStop || m_bWaiting; });
        // Loops because a release or a new map also wakes it, and a later Hold may have moved the
        // deadline.
        while (!m_bStop && m_pSync->holds != 0 && std::chrono::steady_clock::now() < m_HoldUntil)
            m_Wake.wait_until(lock, m_HoldUntil);
        if (m_bStop)
            return;
        // Swapping frees the waiting slot, so Build can fill it while this map is being built.
        std::swap(m_Building, m_Waiting);
        const int width = m_nWaitingWidth;
        const int height = m_nWaitingHeight;
        m_bWaiting = false;
        lock.unlock();
        std::shared_ptr<const GlowvexEnvironment> built;
        try {
            built = std::make_shared<const GlowvexEnvironment>(m_Building.data(), width, height,
                                                               m_Pool);
        } catch (const std::bad_alloc&) {
            qWarning("No memory for the tables of the render view's map of %d x %d pixels: the "
                     "view keeps its map",
                     width, height);
        }
        lock.lock();
        if (!built)
            continue;
        m_pBuilt = std::move(built);
        // Called by name: the queued call carries nothing of this thread's making, and the map
        // itself passes under the lock.
        QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
    }
}

void CGlowvexMapBuilder::Deliver()
{
    std::shared_ptr<const GlowvexEnvironment> built;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        built = std::move(m_pBuilt);
    }
    // Called without the lock, so the callback may itself call Build. An earlier Deliver may have
    // taken the newest map already, leaving nothing here.
    if (built)
        m_Install(std::move(built));
}
