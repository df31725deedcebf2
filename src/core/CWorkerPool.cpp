#include "core/CWorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

CWorkerPool::CWorkerPool(unsigned threads, std::function<void()> threadStart)
    : m_ThreadStart(std::move(threadStart))
{
    SetThreadCount(threads);
}

CWorkerPool::~CWorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStopping = true;
    }
    m_Queued.notify_all();
    for (std::thread& thread : m_vecThreads)
        thread.join();
}

CWorkerPool& CWorkerPool::Shared()
{
    // Never destroyed: work may still be handed in while other statics are torn down. Its
    // threads are named, so that a profiler or the system's process list tells them apart.
    static CWorkerPool* const pool =
        new CWorkerPool(std::max(1u, std::thread::hardware_concurrency()),
                        [] { pthread_setname_np(pthread_self(), "Shared worker"); });
    return *pool;
}

void CWorkerPool::SetThreadCount(unsigned threads)
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // A thread the system will not make (a process or memory limit) leaves the pool with
        // those it has; the next call tries again.
        try {
            m_vecThreads.reserve(threads);
            for (auto index = static_cast<unsigned>(m_vecThreads.size()); index < threads; ++index)
                m_vecThreads.emplace_back([this, index] { Work(index); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        m_nThreadCount = std::min(threads, static_cast<unsigned>(m_vecThreads.size()));
    }
    m_Queued.notify_all();
}

unsigned CWorkerPool::GetThreadCount()
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nThreadCount;
}

void CWorkerPool::Run(Batch& batch)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (batch.m_nCount > 1 && m_nThreadCount > 0) {
        m_Queue.push_back(&batch);
        m_Queued.notify_all();
    }
    while (batch.m_nNext < batch.m_nCount)
        RunItem(batch, lock);
    m_Finished.wait(lock, [&batch] { return batch.m_nDone == batch.m_nCount; });
}

void CWorkerPool::Work(unsigned index)
{
    if (m_ThreadStart)
        m_ThreadStart();
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Queued.wait(lock, [this, index] {
            return m_bStopping || (index < m_nThreadCount && !m_Queue.empty());
        });
        if (m_bStopping)
            return;
        RunItem(*m_Queue.front(), lock);
    }
}

void CWorkerPool::RunItem(Batch& batch, std::unique_lock<std::mutex>& lock)
{
    const size_t item = batch.m_nNext++;
    if (batch.m_nNext == batch.m_nCount) {
        const auto queued = std::find(m_Queue.begin(), m_Queue.end(), &batch);
        if (queued != m_Queue.end())
            m_Queue.erase(queued);
    }
    lock.unlock();
    batch.m_pItem(batch.m_pContext, item);
    lock.lock();
    // The batch's own thread may return from Run, and the batch go, once the mutex is free.
    if (++batch.m_nDone == batch.m_nCount)
        m_Finished.notify_all();
}
