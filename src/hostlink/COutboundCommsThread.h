#pragma once

#include "hostlink/IApiOutboundControllerCallback.h"

#include <QQueue>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class COutboundComms;
class CZarimApiInterface;

// Sends queued notifications one at a time, skipping unchanged content, and hands the
// library's answer to the message. After a failed send to a host that has gone, nothing more is
// sent until a host connects again. A queued message wakes the thread at once; an idle thread
// looks at the queue once a turn all the same.
class COutboundCommsThread : public QThread, public IApiOutboundControllerCallback
{
    Q_OBJECT

public:
    COutboundCommsThread(CZarimApiInterface* link, QQueue<COutboundComms*>& queue,
                         std::mutex& mutex);

    // Replaces a queued message that the new one matches, else queues it at the tail (or the
    // head with inject). Refused once the exit flag is set.
    void AddMessage(COutboundComms* message, bool inject) override;
    void Stop();
    // No further message is accepted.
    void SetExit() { m_bExit = true; }
    void ProcessMessage(COutboundComms* message);

protected:
    void run() override;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bExit{false};
    CZarimApiInterface* m_pLink;
    QQueue<COutboundComms*>& m_rQueue;
    std::mutex& m_rMutex;
    // Signalled under m_rMutex when a message is queued or the thread is stopped.
    std::condition_variable m_wake;
    // Frames are built here unless the message brings its own, so that a large one reuses the
    // pages of the one before.
    std::vector<char> m_frame;
    // The handshake whose host was found gone by a failed send (0: none); sending resumes with
    // the next host's handshake.
    unsigned m_nGoneHandshake = 0;
};
