#include "hostlink/CSharedMemoryManagerThread.h"

#include "core/CZarimSharedMemoryReceiver.h"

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
        // A start that found the running lock or the block unavailable tries again, or no host
        // could ever reach this end.
        if (!running && !m_bStop)
            running = m_pReceiver->MarkRunning();
        char* data = nullptr;
        unsigned size = 0;
        if (!m_bStop && m_pReceiver->GetData(&data, size))
            emit DataReceived(data, size);
    }
    m_pReceiver->MarkNotRunning();
}
