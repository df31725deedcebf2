#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class CZarimApiInterface;
class CZarimSharedMemoryReceiver;

// Takes the request end's running lock, trying again until it is free, then waits on the request
// channel for requests (a request wakes it; it looks at least every 10 ms) and hands each
// complete request to the host link object on the GUI thread, waiting until it has been
// answered; meanwhile it has the link look every 250 ms whether the request's host still waits,
// which no work of the GUI thread can delay. Between requests it has the link look every 250 ms
// whether a host holds the link, and at once when another thread asks (LookForHost), also while
// a request waits for its answer. The request goes over under a mutex, not as an argument of the
// signal.
class CSharedMemoryManagerThread : public QThread
{
    Q_OBJECT

public:
    explicit CSharedMemoryManagerThread(QObject* parent = nullptr) : QThread(parent) {}

    void SetupObject(CZarimApiInterface* link, CZarimSharedMemoryReceiver* receiver);
    void Stop();
    // For the receiver of DataReceived: the request collected last (null when none waits).
    std::unique_ptr<char[]> TakeRequest(unsigned& size);
    // For the receiver of DataReceived, once the request is answered: what it did with the
    // channel is seen by this thread's next poll.
    void RequestDone();
    // From another thread: has the link look whether a host holds it now and waits for that
    // look (a few milliseconds); false when the thread does not run or did not look in time.
    bool LookForHost(std::chrono::milliseconds timeout);

signals:
    // A request waits to be taken (TakeRequest); the thread waits until the receiver calls
    // RequestDone.
    void DataReceived();

protected:
    void run() override;

private:
    // Until RequestDone or Stop, watching the requester.
    void WaitForAnswer();
    // The looks asked for and not yet done (the count of the last asked; 0 for none), and a
    // look done for those.
    unsigned LooksAsked();
    void LookDone(unsigned asked);

    std::atomic<bool> m_bStop{false};
    CZarimApiInterface* m_pLink = nullptr;
    CZarimSharedMemoryReceiver* m_pReceiver = nullptr;
    std::mutex m_requestMutex;
    std::unique_ptr<char[]> m_pRequest;
    unsigned m_nRequestSize = 0;
    bool m_bAnswered = true;
    std::condition_variable m_Answered;
    unsigned m_nLooksWanted = 0;
    unsigned m_nLooksDone = 0;
    std::condition_variable m_Looked;
};
