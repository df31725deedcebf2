/*
 * Runs the thread that takes incoming requests from shared memory and answers them. The loop reads
 * the flags m_bLetGo, m_bQuit and m_bConnected on each pass and reports back through
 * m_bThreadRunning, m_bSuspended and m_bThreadEnded. While connected, it polls the receiver, hands
 * each message to the dispatcher and sends the reply before polling again. The receiver's pointer
 * is guarded by m_receiverLock, and its deletion is left to this thread.
 */
#include "CMainUIGateway.h"

#include "CLoggingFile.h"
#include "core/CZarimSharedMemoryReceiver.h"

#include <sys/time.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kSuspendedStepMs = 200;
constexpr int kPollStepMs = 1;
constexpr auto kReapInterval = std::chrono::milliseconds(200);

} // namespace

// Returns false when a thread was already started as well as when creation fails. The flag is set
// only on success, so a failed attempt can be repeated.
bool CMainUIGateway::InitialiseListeningThread()
{
    if (m_bHaveThread)
        return false;
    const int error = pthread_create(&m_listeningThread, nullptr, &ListeningProc, this);
    if (error != 0) {
        LogChannelError("Could not create Listnening Thread. Err: " + std::to_string(error));
        return false;
    }
    m_bHaveThread = true;
    return true;
}

void CMainUIGateway::LogLifecycle(const char* text) const
{
    if (!gpLog)
        return;
    // The stamp keeps the low 32 bits of the epoch milliseconds, so it wraps and can be negative:
    // 1700000000000 is logged as -807049216. Use it for short differences, not as a date.
    timeval now;
    gettimeofday(&now, nullptr);
    const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
    gpLog->LogOut((std::to_string(static_cast<int32_t>(ms)) + " Msg: " + text).c_str());
}

void* CMainUIGateway::ListeningProc(void* gateway)
{
    static_cast<CMainUIGateway*>(gateway)->ListeningLoop();
    return nullptr;
}

void CMainUIGateway::ListeningLoop()
{
    LogLifecycle("Starting Listening Proc.");
    auto nextReap = std::chrono::steady_clock::now();
    for (;;) {
        // Being let go leaves at once, without touching the receiver or setting m_bThreadEnded;
        // only the quit path below does both.
        if (m_bLetGo)
            return;
        m_bThreadRunning = true;
        if (std::chrono::steady_clock::now() >= nextReap) {
            ReapProgram(0);
            nextReap = std::chrono::steady_clock::now() + kReapInterval;
        }
        if (m_bQuit) {
            const CLogSection section(gpLog, "   --> *** Listening Thread Quit Hit ***");
            const std::lock_guard<std::mutex> lock(m_receiverLock);
            if (m_pReceiver) {
                section.Log("   --> *** Suspending communications ***");
                m_pReceiver->MarkNotRunning();
                m_pReceiver.reset();
            }
            break;
        }
        if (!m_bConnected) {
            {
                const std::lock_guard<std::mutex> lock(m_receiverLock);
                // A receiver that is not running yet was put there by a host thread during
                // suspension, so it is kept for the reconnect.
                if (m_pReceiver && m_pReceiver->IsRunning()) {
                    const CLogSection section(gpLog, "   --> *** Listening Thread Suspend Hit ***");
                    section.Log("   --> *** Suspending communications ***");
                    m_pReceiver->MarkNotRunning();
                    m_pReceiver.reset();
                }
            }
            // Set only after the old receiver is gone, because host threads take it as leave to
            // create a new one.
            m_bSuspended = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kSuspendedStepMs));
            continue;
        }
        // Only this thread deletes the receiving end, and host threads create it only while
        // this thread is suspended: from here on it is used without the lock.
        CZarimSharedMemoryReceiver* receiver = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_receiverLock);
            receiver = m_pReceiver.get();
        }
        m_bSuspended = false;
        if (receiver && !receiver->IsRunning())
            receiver->MarkRunning();
        char* message = nullptr;
        unsigned size = 0;
        const auto polled = std::chrono::steady_clock::now();
        // The deadline counts from the start of the poll: a poll failing after 0.2 ms sleeps about
        // 0.8 ms, one that waited 5 ms does not sleep.
        if (!receiver || !receiver->GetData(&message, size)) {
            // A receive waits for a request itself: only one that gave up at once is paced.
            std::this_thread::sleep_until(polled + std::chrono::milliseconds(kPollStepMs));
            continue;
        }
        const std::unique_ptr<char[]> owned(message);
        const CLogSection section(gpLog, "[D->H]--ListeningProc: Processing Data");
        HandleMessage(receiver, owned.get(), size);
    }
    LogLifecycle("Setting QuitListeningThreadHandshake.");
    m_bThreadEnded = true;
}

void CMainUIGateway::HandleMessage(CZarimSharedMemoryReceiver* receiver, const char* data,
                                   unsigned size)
{
    CNotificationDispatcher::Result result;
    // Messages under 8 bytes reach the dispatcher even before initialisation.
    if (size >= 8 && !m_bInitialised) {
        result.code = ZARIM_NOT_INTIALISED;
        result.error = "Lumerin has not been initialised properly.";
        result.reply = CNotificationDispatcher::CodeReply(result.code);
    } else {
        result = m_dispatcher.Dispatch(data, size, m_nHostApiVersion, m_pfHostQuery);
    }
    // Dispatching can take time, so the flag is read again and the reply dropped if the gateway
    // was let go meanwhile.
    if (m_bLetGo)
        return;
    if (!result.delivered)
        LogChannelError(result.error, false);
    if (!receiver->SendResponse(result.reply.data(), static_cast<unsigned>(result.reply.size())))
        LogChannelError("Failed to send response back to Lumerin", false);
}
