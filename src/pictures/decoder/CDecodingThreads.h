#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads of a decoding, made before its work is known to fit: each waits until Run hands it its
// part or the threads are let go. A thread the system does not give is one fewer, never an
// abort.
class CDecodingThreads
{
public:
    CDecodingThreads() = default;
    ~CDecodingThreads();
    CDecodingThreads(const CDecodingThreads&) = delete;
    CDecodingThreads& operator=(const CDecodingThreads&) = delete;

    // Makes up to count threads; the number made.
    int Make(int count);
    // Runs work(0) on the calling thread and work(1) to work(n) on the n threads made, and
    // returns when all have returned. Once only; work must not throw.
    void Run(const std::function<void(int worker)>& work);

private:
    void Wait(int worker);

    std::vector<std::thread> m_vecThreads;
    std::mutex m_Mutex;
    std::condition_variable m_Started;
    const std::function<void(int)>* m_pWork = nullptr;
    bool m_bLetGo = false;
};
