#pragma once

#include <cstddef>
#include <memory>

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with huge pages,
// where it allows that: fresh 4 KiB pages of a large array cost more to fault in than the copy
// into them.
void AdviseHugePages(void* data, size_t size);

// An allocator for large arrays filled once, such as a message's copy of a picture: each
// allocation is advised as huge pages before it is filled.
template <typename T>
struct CHugePageAllocator
{
    using value_type = T;

    CHugePageAllocator() = default;
    template <typename U>
    CHugePageAllocator(const CHugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        T* data = std::allocator<T>().allocate(count);
        AdviseHugePages(data, count * sizeof(T));
        return data;
    }
    void deallocate(T* data, size_t count) noexcept { std::allocator<T>().deallocate(data, count); }

    template <typename U>
    bool operator==(const CHugePageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const CHugePageAllocator<U>&) const noexcept
    {
        return false;
    }
};
