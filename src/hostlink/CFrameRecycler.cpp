/*
 * Passes one spare frame between callers under a mutex: Give stores it with its size, and Take
 * moves it out on an exact size match or else allocates after releasing the lock.
 */
#include "hostlink/CFrameRecycler.h"

#include "core/CHugePageAllocator.h"

#include <new>
#include <utility>

std::unique_ptr<char[]> CFrameRecycler::Take(size_t size)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pSpare && m_nSpareSize == size) {
            m_nSpareSize = 0;
            return std::move(m_pSpare);
        }
    }
    std::unique_ptr<char[]> frame(new (std::nothrow) char[size]);
    if (frame)
        AdviseHugePages(frame.get(), size);
    return frame;
}

void CFrameRecycler::Give(std::unique_ptr<char[]> frame, size_t size)
{
    if (!frame)
        return;
    // Declared before the lock and so destroyed after it: the old spare is freed with the mutex
    // released.
    std::unique_ptr<char[]> freed;
    const std::lock_guard<std::mutex> lock(m_mutex);
    freed = std::move(m_pSpare);
    m_pSpare = std::move(frame);
    m_nSpareSize = size;
}
