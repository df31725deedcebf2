#pragma once

// Hand-overs between threads that libraries make (a Qt thread pool starting a task, a finished
// task's signal reaching the GUI thread, a task scheduler running loop bodies) synchronise inside
// libraries that ThreadSanitizer does not instrument; these calls tell it. They compile to
// nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define LUMERIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMERIN_THREAD_SANITIZER 1
#endif
#endif

#ifdef LUMERIN_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOff {

// What the calling thread wrote so far is seen by any thread after its Receive of the same key.
inline void Send([[maybe_unused]] const void* key)
{
#ifdef LUMERIN_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void Receive([[maybe_unused]] const void* key)
{
#ifdef LUMERIN_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#endif
}

// A piece of work handed to another thread and waited for: receives when it starts and sends
// when it ends, however it returns. The handing thread sends before and receives after.
class Task
{
public:
    explicit Task(const void* key) : m_pKey(key) { Receive(key); }
    ~Task() { Send(m_pKey); }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

private:
    const void* m_pKey;
};

} // namespace ThreadHandOff
