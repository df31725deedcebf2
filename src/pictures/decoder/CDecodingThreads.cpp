/*
 * Parks threads on a condition variable until Run publishes a work pointer or the destructor sets
 * the let-go flag, both under one mutex so that no wakeup is missed.
 */
#include "pictures/decoder/CDecodingThreads.h"

#include <new>
#include <system_error>

CDecodingThreads::~CDecodingThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bLetGo = true;
    }
    m_Started.notify_all();
    for (std::thread& thread : m_vecThreads)
        thread.join();
}

int CDecodingThreads::Make(int count)
{
    // A failure keeps the threads already made: asked for 7 with the fourth refused, it returns 3.
    try {
        m_vecThreads.reserve(static_cast<size_t>(count > 0 ? count : 0));
        while (static_cast<int>(m_vecThreads.size()) < count) {
            const int worker = static_cast<int>(m_vecThreads.size()) + 1;
            m_vecThreads.emplace_back([this, worker] { Wait(worker); });
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return static_cast<int>(m_vecThreads.size());
}

void CDecodingThreads::Run(const std::function<void(int worker)>& work)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_pWork = &work;
    }
    m_Started.notify_all();
    work(0);
    // The threads hold only a pointer to work, so they must end before it goes.
    for (std::thread& thread : m_vecThreads)
        thread.join();
    m_vecThreads.clear();
}

void CDecodingThreads::Wait(int worker)
{
    const std::function<void(int)>* work = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Started.wait(lock, [this] { return m_pWork != nullptr || m_bLetGo; });
        work = m_pWork;
    }
    // Null when let go without work.
    if (work)
        (*work)(worker);
}
