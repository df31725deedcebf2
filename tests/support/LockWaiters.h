#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

// The waiter count in the head of a lock file (its second word), which a waiter for the lock
// raises while it waits: a test learns from it that another thread or process waits for the
// lock, however slowly that one runs.
class LockWaiters
{
public:
    explicit LockWaiters(const std::string& path)
    {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return;
        void* head = mmap(nullptr, kHeadSize, PROT_READ, MAP_SHARED, file, 0);
        close(file);
        if (head != MAP_FAILED)
            m_pHead = static_cast<const uint32_t*>(head);
    }
    ~LockWaiters()
    {
        if (m_pHead)
            munmap(const_cast<uint32_t*>(m_pHead), kHeadSize);
    }
    LockWaiters(const LockWaiters&) = delete;
    LockWaiters& operator=(const LockWaiters&) = delete;

    bool IsMapped() const { return m_pHead != nullptr; }

    bool HasAWaiter() const
    {
        return m_pHead && __atomic_load_n(m_pHead + 1, __ATOMIC_ACQUIRE) != 0;
    }

    // Until someone waits for the lock, or until stop() is true; false when nobody waited.
    template <typename Stop>
    bool WaitForAWaiter(Stop stop) const
    {
        while (m_pHead && !stop()) {
            if (HasAWaiter())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    static constexpr size_t kHeadSize = 2 * sizeof(uint32_t);
    const uint32_t* m_pHead = nullptr;
};
