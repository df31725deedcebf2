#include "hostlink/COutboundCommsThread.h"

#include "hostlink/COutboundComms.h"
#include "hostlink/CZarimApiInterface.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/ThreadHandOff.h"

#include <QDebug>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The longest an idle thread waits before it looks at the queue again.
constexpr std::chrono::milliseconds kTurn(5);

} // namespace

COutboundCommsThread::COutboundCommsThread(CZarimApiInterface* link,
                                           QQueue<COutboundComms*>& queue, std::mutex& mutex)
    : m_pLink(link), m_rQueue(queue), m_rMutex(mutex)
{
}

void COutboundCommsThread::AddMessage(COutboundComms* message, bool inject)
{
    if (!message)
        return;
    if (m_bExit) {
        delete message;
        return;
    }
    // Logged outside the queue's lock, so that a slow log write holds up neither thread; once
    // queued, the message belongs to the thread.
    const std::string name = message->GetName();
    qDebug().noquote() << QString::fromStdString(
        "COutboundCommsThread: Adding message to queue (injection): " + name);
    std::unique_ptr<COutboundComms> replaced;
    {
        const std::lock_guard<std::mutex> lock(m_rMutex);
        for (COutboundComms*& queued : m_rQueue) {
            if (queued->MatchForRemoval(*message)) {
                replaced.reset(queued);
                queued = message;
                break;
            }
        }
        if (!replaced) {
            if (inject)
                m_rQueue.prepend(message);
            else
                m_rQueue.enqueue(message);
            m_wake.notify_one();
        }
    }
    if (replaced)
        qDebug().noquote() << QString::fromStdString("  Found existing msg [" +
                                                     replaced->GetName() +
                                                     "] to replacing with new one [" +
                                                     name + "]");
}

void COutboundCommsThread::Stop()
{
    const std::lock_guard<std::mutex> lock(m_rMutex);
    m_bStop = true;
    m_wake.notify_one();
}

void COutboundCommsThread::run()
{
    CZarimSharedMemorySender* sender = m_pLink->GetNotificationSender();
    if (sender)
        sender->MarkRunning();
    while (!m_bStop) {
        std::unique_ptr<COutboundComms> message;
        {
            std::unique_lock<std::mutex> lock(m_rMutex);
            if (m_rQueue.isEmpty() && !m_bStop)
                m_wake.wait_for(lock, kTurn);
            if (!m_bStop && !m_rQueue.isEmpty())
                message.reset(m_rQueue.dequeue());
        }
        if (!message)
            continue;
        qDebug().noquote() << QString::fromStdString("[*AA*] " + message->GetName());
        ProcessMessage(message.get());
    }
    if (sender)
        sender->MarkNotRunning();
    // Joining a QThread synchronises inside Qt.
    ThreadHandOff::Send(this);
}

void COutboundCommsThread::ProcessMessage(COutboundComms* message)
{
    if (message->MatchesLastUsedCRC()) {
        qDebug().noquote() << QString::fromStdString("CRC Match - Skipping update " +
                                                     message->GetName());
        return;
    }
    // Before any host has connected (a slave-mode start) nobody listens: that is no failure.
    const unsigned handshake = m_pLink->GetHandshakeCount();
    if (handshake == 0) {
        qDebug().noquote() << QString::fromStdString("No host connected - not sent " +
                                                     message->GetName());
        return;
    }
    // The host has gone and was told so once: nothing more goes out until a host connects.
    if (handshake == m_nGoneHandshake) {
        qDebug().noquote() << QString::fromStdString("The host has gone - not sent " +
                                                     message->GetName());
        return;
    }
    CZarimSharedMemorySender* sender = m_pLink->GetNotificationSender();
    if (!sender) {
        m_pLink->EmitListeningError("Error getting SharedMemoryManager interface.");
        return;
    }
    // A running lock that was still held when the thread started (a previous program closing)
    // is tried again without waiting: the thread waited for it once, at its start.
    if (!sender->IsRunning())
        sender->MarkRunning(0);
    char* received = nullptr;
    unsigned int size = 0;
    std::string error;
    const eDllReturn written =
        message->WritePayloadToSocket(true, sender, &received, size, error, m_frame);
    const std::unique_ptr<char[]> reply(received);
    if (written != ZARIM_OK) {
        // A send cut short by the host's exit is no listening error.
        if (m_bStop)
            return;
        // No host holds the link any more: the one that made this handshake has gone.
        if (!sender->CheckRunning())
            m_nGoneHandshake = handshake;
        m_pLink->EmitListeningError(error);
        return;
    }
    // The content counts as sent only now.
    message->CommitCRC();
    uint32_t n = 0;
    if (size >= 4)
        std::memcpy(&n, reply.get(), 4);
    if (size >= 8 && n >= 4 && uint64_t(n) <= uint64_t(size) - 4) {
        uint32_t code = 0;
        std::memcpy(&code, reply.get() + 4, 4);
        const eDllReturn result = message->ProcessResponse(
            true, static_cast<eDllReturn>(code),
            reinterpret_cast<const unsigned char*>(reply.get() + 8), n - 4, error,
            m_pLink->GetGlobalDataController());
        if (result != ZARIM_OK)
            m_pLink->EmitListeningError(error);
    }
    sender->ResponseReceived();
}
