/*
 * Replaces the global operator new and delete so that a test can make chosen allocations fail.
 * Each form of new ends in the plain or the aligned one, which ask AllocationFailsNow before
 * taking memory from malloc or aligned_alloc. Each delete calls free, which accepts memory from
 * both, so the two families must stay replaced together.
 */
#include "FailingOperatorNew.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    // Asked before any memory is taken, so a forced failure has nothing to release. An answer that
    // itself allocates with new comes back here and asks again.
    if (AllocationFailsNow(size))
        throw std::bad_alloc();
    // malloc may answer null for zero bytes, which would look like a failure; new must give a real
    // pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// The forms that answer null: a sanitizer serves them itself unless they are replaced too, and
// its memory must not reach the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The function is noexcept: an exception that left it would end the program.
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

// The aligned forms, for types aligned beyond what malloc gives.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (AllocationFailsNow(size))
        throw std::bad_alloc();
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment.
    const std::size_t rounded = (size == 0 ? 1 : size) + align - 1;
    // Rounds up to the next multiple: 20 bytes aligned to 16 give 35, less the remainder 3, so 32.
    // An exact 32 gives 47 - 15, still 32.
    if (void* memory = std::aligned_alloc(align, rounded - rounded % align))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
