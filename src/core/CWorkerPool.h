#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads that run the items of batches beside the threads that hand the batches in.
// The handing thread takes items of its own batch too and waits only for items other threads
// have already started, so a batch handed in from inside an item (on a pool thread or any
// other) always finishes, however few threads the pool has: a pool that got no thread runs every
// item on the handing thread. Every hand-over is a std::mutex and condition variable, which
// ThreadSanitizer sees.
class CWorkerPool
{
public:
    // Every thread of the pool calls threadStart (when given) before it takes its first item.
    explicit CWorkerPool(unsigned threads, std::function<void()> threadStart = {});
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // The process's pool: one thread per core, made on first use and kept until exit.
    static CWorkerPool& Shared();

    // How many of the pool's threads take items from now on (more are started as needed); fewer
    // when the system makes no more threads.
    void SetThreadCount(unsigned threads);
    unsigned GetThreadCount();

    // Calls item(i) for every i below count and returns when all calls have returned. An item
    // that throws ends the process.
    template <typename Item> void Run(size_t count, Item& item)
    {
        Batch batch{count, &item, [](void* context, size_t i) noexcept {
                        (*static_cast<Item*>(context))(i);
                    }};
        Run(batch);
    }

private:
    struct Batch
    {
        size_t m_nCount;
        void* m_pContext;
        void (*m_pItem)(void*, size_t);
        size_t m_nNext = 0;
        size_t m_nDone = 0;
    };

    void Run(Batch& batch);
    // Thread number index runs items of queued batches while it is one of those counted.
    void Work(unsigned index);
    // Under the mutex: runs the batch's next item with the mutex released.
    void RunItem(Batch& batch, std::unique_lock<std::mutex>& lock);

    std::mutex m_Mutex;
    std::condition_variable m_Queued;
    std::condition_variable m_Finished;
    // Batches with items nobody has taken yet.
    std::deque<Batch*> m_Queue;
    unsigned m_nThreadCount = 0;
    bool m_bStopping = false;
    std::function<void()> m_ThreadStart;
    std::vector<std::thread> m_vecThreads;
};
