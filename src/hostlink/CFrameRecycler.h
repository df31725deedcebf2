#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

// Keeps the last frame a message gave back so that the next message of the same size is built
// in pages already mapped: a stream of large live updates then allocates nothing. Safe to call
// from any thread.
class CFrameRecycler
{
public:
    // The spare frame when it has exactly size bytes, else a new one (advised as huge pages);
    // null when memory cannot be had.
    std::unique_ptr<char[]> Take(size_t size);
    // Keeps frame (of size bytes) as the spare; the spare it replaces is freed.
    void Give(std::unique_ptr<char[]> frame, size_t size);

private:
    std::mutex m_mutex;
    std::unique_ptr<char[]> m_pSpare;
    size_t m_nSpareSize = 0;
};
