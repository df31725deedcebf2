#include "hostlink/CSharedMemoryManagerThread.h"

#include "core/CZarimSharedMemoryReceiver.h"
#include "core/ThreadHandOff.h"

namespace {

constexpr unsigned long kPollMs = 10;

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
    while (!m_bStop) {
        msleep(kPollMs);
        // A running lock still held when this end starts (a previous program closing) is
        // taken once it is let go: until then no host can reach this program.
        if (!running) {
            running = !m_bStop && m_pReceiver->MarkRunning();
            continue;
        }
        char* data = nullptr;
        unsigned size = 0;
        if (!m_bStop && m_pReceiver->GetData(&data, size)) {
            // The blocking hand-over waits inside Qt, which the thread sanitizer does not see:
            // the frame and the receiver go to the GUI thread and come back when it returns.
            ThreadHandOff::Send(m_pReceiver);
            emit DataReceived(data, size);
            ThreadHandOff::Receive(m_pReceiver);
        }
    }
    m_pReceiver->MarkNotRunning();
}
