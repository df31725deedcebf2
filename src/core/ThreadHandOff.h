#pragma once

// Hand-overs between threads that Qt makes (a thread pool starting a task, a finished task's
// signal reaching the GUI thread, a blocking map) synchronise inside the Qt libraries, which
// ThreadSanitizer does not instrument; these calls tell it. They compile to nothing in other
// builds.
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

} // namespace ThreadHandOff
