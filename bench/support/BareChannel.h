#pragma once

// A bare shared-memory channel for benchmarks: the reference a host-link figure is set against.

#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline int64_t NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The sample at the given fraction (0 to 1) of the sorted samples, in milliseconds.
inline double PercentileMs(std::vector<int64_t> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, size_t(double(samples.size()) * fraction));
    return double(samples[at]) / 1e6;
}

// Both ends of a channel named after this process; the answering end polls on its own thread
// like the peer (pollUs between polls), answers {8, 0} and records when each whole message
// arrived.
class BareChannel
{
public:
    explicit BareChannel(int pollUs)
        : m_pSender(End<CZarimSharedMemorySender>(true))
        , m_pReceiver(End<CZarimSharedMemoryReceiver>(false))
    {
        m_pSender->Initialise();
        m_pReceiver->Initialise();
        m_pSender->MarkRunning();
        m_pReceiver->MarkRunning();
        m_thread = std::thread([this, pollUs]() {
            uint32_t reply[2] = {8, 0};
            while (!m_bStop) {
                char* data = nullptr;
                unsigned size = 0;
                if (m_pReceiver->GetData(&data, size)) {
                    m_nArrived = NowNs();
                    delete[] data;
                    m_pReceiver->SendResponse(reinterpret_cast<char*>(reply), 8);
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(pollUs));
                }
            }
        });
    }

    ~BareChannel()
    {
        m_bStop = true;
        m_thread.join();
        m_pSender->Shutdown();
        m_pReceiver->Shutdown();
    }

    BareChannel(const BareChannel&) = delete;
    BareChannel& operator=(const BareChannel&) = delete;

    // Nanoseconds from the send to the message's arrival, or to the end of the round trip.
    int64_t Exchange(std::vector<char>& message, bool toArrival)
    {
        char* reply = nullptr;
        unsigned size = 0;
        const int64_t start = NowNs();
        m_pSender->SendData(message.data(), unsigned(message.size()), &reply, size);
        const int64_t end = NowNs();
        delete[] reply;
        m_pSender->ResponseReceived();
        return (toArrival ? m_nArrived.load() : end) - start;
    }

private:
    template <typename E>
    static std::unique_ptr<E> End(bool sender)
    {
        const std::string base = "BenchBare" + std::to_string(getpid());
        const std::string shm = base + "Memory", safety = base + "Safe",
                          control = base + "Control", s = base + "RunS", r = base + "RunR";
        return std::make_unique<E>(shm.c_str(), safety.c_str(), control.c_str(),
                                   sender ? s.c_str() : r.c_str(), sender ? r.c_str() : s.c_str(),
                                   nullptr, false);
    }

    std::unique_ptr<CZarimSharedMemorySender> m_pSender;
    std::unique_ptr<CZarimSharedMemoryReceiver> m_pReceiver;
    std::atomic<bool> m_bStop{false};
    std::atomic<int64_t> m_nArrived{0};
    std::thread m_thread;
};
