#include "hostlink/CSharedMemoryManagerThread.h"

#include "core/CZarimSharedMemoryReceiver.h"
#include "core/ThreadHandOff.h"
#include "hostlink/CZarimApiInterface.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The longest a request waits to be taken: a poll sleeps on the request channel's flags, which
// the requester's first page wakes, for up to this long.
constexpr unsigned kPollWaitUs = 10000;
constexpr std::chrono::microseconds kPollPeriod(kPollWaitUs);
constexpr auto kRequesterWatch = std::chrono::milliseconds(250);
constexpr auto kHostWatch = std::chrono::milliseconds(250);

} // namespace

void CSharedMemoryManagerThread::SetupObject(CZarimApiInterface* link,
                                             CZarimSharedMemoryReceiver* receiver)
{
    m_pLink = link;
    m_pReceiver = receiver;
}

void CSharedMemoryManagerThread::run()
{
    if (!m_pReceiver)
        return;
    bool running = m_pReceiver->MarkRunning();
    auto nextHostWatch = std::chrono::steady_clock::now();
    while (!m_bStop) {
        const auto polled = std::chrono::steady_clock::now();
        const unsigned asked = LooksAsked();
        if (running && m_pLink && (polled >= nextHostWatch || asked != 0)) {
            m_pLink->WatchHost(m_pReceiver->CheckRunning());
            nextHostWatch = polled + kHostWatch;
        }
        // Without the running lock no host can reach this program: nothing to look at.
        LookDone(asked);
        // A running lock still held when this end starts (a previous program closing) is
        // taken once it is let go: until then no host can reach this program.
        if (!running) {
            std::this_thread::sleep_until(polled + kPollPeriod);
            running = !m_bStop && m_pReceiver->MarkRunning();
            continue;
        }
        char* data = nullptr;
        unsigned size = 0;
        if (!m_pReceiver->GetData(&data, size, kPollWaitUs)) {
            // A poll that could not wait (no host connected) is paced as the wait would be.
            std::this_thread::sleep_until(polled + kPollPeriod);
            continue;
        }
        {
            const std::lock_guard<std::mutex> lock(m_requestMutex);
            m_pRequest.reset(data);
            m_nRequestSize = size;
            m_bAnswered = false;
        }
        if (m_pLink)
            m_pLink->RequestArrived();
        emit DataReceived();
        WaitForAnswer();
        // A request left untaken (the link shutting down) is released unanswered.
        const std::lock_guard<std::mutex> lock(m_requestMutex);
        m_pRequest.reset();
    }
    m_pReceiver->MarkNotRunning();
    // Joining a QThread synchronises inside Qt.
    ThreadHandOff::Send(this);
}

void CSharedMemoryManagerThread::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_requestMutex);
        m_bStop = true;
    }
    m_Answered.notify_all();
    m_Looked.notify_all();
}

void CSharedMemoryManagerThread::WaitForAnswer()
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    const auto over = [this] { return m_bAnswered || m_bStop || m_nLooksWanted > m_nLooksDone; };
    for (;;) {
        const bool woken = m_Answered.wait_for(lock, kRequesterWatch, over);
        if (m_bAnswered || m_bStop)
            return;
        const unsigned asked = m_nLooksWanted > m_nLooksDone ? m_nLooksWanted : 0;
        lock.unlock();
        if (m_pLink && asked != 0)
            m_pLink->WatchHost(m_pReceiver->CheckRunning());
        LookDone(asked);
        if (m_pLink && !woken)
            m_pLink->WatchRequester();
        lock.lock();
    }
}

bool CSharedMemoryManagerThread::LookForHost(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    if (m_bStop || !isRunning())
        return false;
    const unsigned wanted = ++m_nLooksWanted;
    m_Answered.notify_all();
    return m_Looked.wait_for(lock, timeout, [this, wanted] {
        return m_nLooksDone >= wanted || m_bStop;
    }) && !m_bStop;
}

unsigned CSharedMemoryManagerThread::LooksAsked()
{
    const std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_nLooksWanted > m_nLooksDone ? m_nLooksWanted : 0;
}

void CSharedMemoryManagerThread::LookDone(unsigned asked)
{
    if (asked == 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_requestMutex);
        m_nLooksDone = std::max(m_nLooksDone, asked);
    }
    m_Looked.notify_all();
}

std::unique_ptr<char[]> CSharedMemoryManagerThread::TakeRequest(unsigned& size)
{
    const std::lock_guard<std::mutex> lock(m_requestMutex);
    size = m_nRequestSize;
    return std::move(m_pRequest);
}

void CSharedMemoryManagerThread::RequestDone()
{
    {
        const std::lock_guard<std::mutex> lock(m_requestMutex);
        m_nRequestSize = 0;
        m_bAnswered = true;
    }
    m_Answered.notify_all();
}
