/*
 * Answers a host program's requests over one shared-memory channel and queues notifications to it
 * on another. The polling thread collects a request and waits; a queued call brings it to the GUI
 * thread, where it is decoded, handled through a signal, answered, and the poller let go.
 * Notifications become message objects in a queue that the outbound thread empties. The two
 * threads meet at the receiving end and the request flags under m_answerMutex, and at the queue
 * under m_queueMutex. Startup must run before either channel is used, and an exit request is
 * finished only after its reply was sent.
 */
#include "hostlink/CZarimApiInterface.h"

#include "hostlink/CCommsNotifications.h"
#include "hostlink/IHostRequestCanceller.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/shading/IGlobalDataController.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimFrame.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/ThreadHandOff.h"
#include "core/ThreadStart.h"
#include "kit/CErrorDialog.h"
#include "kit/CHostRequestHold.h"
#include "kit/CPersonsWait.h"

#include <QCoreApplication>
#include <QDebug>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How long the program may take to shut down once the host has asked it to exit.
constexpr auto kExitGrace = std::chrono::seconds(10);
// How long no host holds the link before the program counts its host as gone.
constexpr auto kHostGoneAfter = std::chrono::seconds(2);
// How often a request held by work looks whether it may be answered: a person's wait may have
// opened, or the hold's deadline passed.
constexpr auto kHeldRequestWatch = std::chrono::milliseconds(50);
// Set by the connection library in the environment of a program it starts.
const char* const kStartedByHostVariable = "ZARIM_STARTED_BY_HOST";

// Both ends take the same constructor arguments, so one template serves sender and receiver; which
// channel an end belongs to lies only in the set of names passed.
template <typename End>
std::unique_ptr<End> MakeEnd(const CZarimChannelNames& names, ILoggingRedirector* log,
                             bool verbose)
{
    return std::make_unique<End>(names.m_pszSharedMemory, names.m_pszSafetyMutex,
                                 names.m_pszControlMutex, names.m_pszRunningMutex,
                                 names.m_pszOtherRunningMutex, log, verbose);
}

} // namespace

// Opens nothing and starts no thread: the channel ends stay null until Startup, which is why other
// methods test them before use.
CZarimApiInterface::CZarimApiInterface(QObject* parent, IApiOutboundCommsCallbacks& callbacks,
                                       IGlobalDataController& globalData,
                                       IOutputFileConversion& conversion)
    : QObject(parent), m_rCallbacks(callbacks), m_rGlobalData(globalData),
      m_rConversion(conversion)
{
    // Only the interval is set here. AnswerWaitingRequest starts the timer when it holds a request
    // back and stops it once it takes that request.
    m_heldRequestWatch.setInterval(kHeldRequestWatch);
    connect(&m_heldRequestWatch, &QTimer::timeout, this, [this] { AnswerWaitingRequest(); });
}

// The order matters: stop both threads, join them, empty the queue, and only then free the ends
// that the threads work with.
CZarimApiInterface::~CZarimApiInterface()
{
    // The poller may be waiting to hand over a frame: that hand-over is given up (the frame is
    // released unanswered) so that neither thread waits for the other.
    m_bShuttingDown = true;
    if (m_outboundThread.isRunning()) {
        // Ends a wait of the thread for its running lock or for the host at once.
        if (m_pSender)
            m_pSender->FlagExit();
        m_outboundThread.Stop();
    }
    if (m_pollingThread.isRunning()) {
        m_pollingThread.Stop();
        if (m_pReceiver)
            m_pReceiver->FlagExit();
    }
    // Also a thread that has already ended (stopped at the host's exit) is joined: what it did
    // to the ends happened before they are freed below.
    m_outboundThread.wait();
    ThreadHandOff::Receive(&m_outboundThread);
    // Joins in slices of 10 ms and delivers this object's queued calls in between. A poller
    // blocked on a request it has handed over goes on when the queued AnswerWaitingRequest reaches
    // RequestDone; a plain wait would never deliver that call. Restricting this to MetaCall leaves
    // other posted events alone.
    while (!m_pollingThread.wait(10))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    ThreadHandOff::Receive(&m_pollingThread);
    // After the posted calls above: a notification they queue is never sent, and freed here.
    PurgeMessageQueue();
    // The polling thread was given a plain pointer to the receiver, so the ends may go only now
    // that both threads are joined.
    m_pSender.reset();
    m_pReceiver.reset();
}

// Returns true outside live mode with both ends created but unopened and no thread running. In
// live mode false means that an end did not open, a thread was not made or the request signal was
// not connected.
bool CZarimApiInterface::Startup()
{
    std::string level;
    m_rGlobalData.QueryLogLevel(level);
    // An empty level, "0" or a word such as "debug" (atoi gives 0) stays quiet; "2" or "-1" turns
    // verbose on.
    const bool verbose = !level.empty() && std::atoi(level.c_str()) != 0;
    m_pSender = MakeEnd<CZarimSharedMemorySender>(g_zarimNotificationSenderNames, this, verbose);
    m_pReceiver =
        MakeEnd<CZarimSharedMemoryReceiver>(g_zarimRequestReceiverNames, this, verbose);
    if (!m_rCallbacks.IsInLiveMode())
        return true;
    if (!m_pSender->Initialise() || !m_pReceiver->Initialise())
        return false;
    // Set before the polling thread starts, because WatchHost reads it there without a lock.
    m_bStartedByHost = qEnvironmentVariableIsSet(kStartedByHostVariable);
    // The queued connection moves the work to the GUI thread, so m_bRequestWaiting is touched on
    // that thread alone and needs no lock. It is made before the poller starts, so that the first
    // request is not missed.
    const bool connected = connect(
        &m_pollingThread, &CSharedMemoryManagerThread::DataReceived, this,
        [this] {
            m_bRequestWaiting = true;
            AnswerWaitingRequest();
        },
        Qt::QueuedConnection);
    // The end of a hold answers the waiting request at once instead of at the next tick of the
    // watch.
    CHostRequestHold::CallWhenReleased(this, [this] { AnswerWaitingRequest(); });
    m_outboundThread.start(QThread::InheritPriority);
    // The thread needs its receiver before it runs, so this comes ahead of start.
    m_pollingThread.SetupObject(this, m_pReceiver.get());
    m_pollingThread.start(QThread::InheritPriority);
    // A thread the system did not make leaves a link that would never answer.
    if (!m_outboundThread.isRunning() || !m_pollingThread.isRunning()) {
        qCritical("The host link cannot start: the system made no thread for it");
        // One of the two threads may be running all the same; the destructor stops and joins it.
        m_bRefusedAThread = true;
        return false;
    }
    return static_cast<bool>(connected);
}

// Also called from the polling thread, by WatchRequester and WatchHost, so it must not touch the
// state of the GUI thread.
void CZarimApiInterface::OutputToLog(const char* text) const
{
    if (text)
        qDebug().noquote() << text;
}

void CZarimApiInterface::OutputToLogVerbose(const char* text) const
{
    if (text)
        qWarning().noquote() << text;
}

// A version of -1 means that no host has given its details yet; the caller's string is then left
// as it was. The two getters below use the same test.
bool CZarimApiInterface::GetHostString(std::string& host) const
{
    if (m_nHostApiVersion == -1)
        return false;
    host = m_strHost;
    return true;
}

bool CZarimApiInterface::GetPluginVersion(std::string& version) const
{
    if (m_nHostApiVersion == -1)
        return false;
    version = m_strPluginVersion;
    return true;
}

bool CZarimApiInterface::GetHostVersion(unsigned& version) const
{
    if (m_nHostApiVersion == -1)
        return false;
    version = static_cast<unsigned>(m_nHostApiVersion);
    return true;
}

// Tests its own field: the plain init message carries no DLL version, so a known host version does
// not prove that this one is known.
bool CZarimApiInterface::GetDLLVersion(unsigned& version) const
{
    if (m_nDllApiVersion == -1)
        return false;
    version = static_cast<unsigned>(m_nDllApiVersion);
    return true;
}

// Outside binary mode the answer is ZARIM_OK without a look at the channel. In binary mode a
// sender not yet created counts as a communication error.
eDllReturn CZarimApiInterface::slotZARIM_Pingback()
{
    qDebug().noquote() << "[AD]slotZARIM_Pingback";
    if (!m_bBinaryMode)
        return ZARIM_OK;
    return m_pSender && m_pSender->CheckRunning() ? ZARIM_OK : ZARIM_COMMS_ERROR;
}

// The code starts as an error, so a signal that no handler answers fails the handshake. The
// handler writes through a pointer to this local, so it must be connected to run before emit
// returns. Only ZARIM_OK counts as a handshake, and the first one makes IsInitialised true.
eDllReturn CZarimApiInterface::EmitInit(unsigned int version, std::string host)
{
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    emit signalZARIM_MSG_INIT(&code, version, host);
    if (code == ZARIM_OK)
        ++m_nHandshakes;
    return code;
}

eDllReturn CZarimApiInterface::EmitInitEx(unsigned int hostApiVersion,
                                          unsigned int dllApiVersion, std::string host,
                                          std::string plugin)
{
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    emit signalZARIM_MSG_INIT_EX(&code, hostApiVersion, dllApiVersion, host, plugin);
    if (code == ZARIM_OK)
        ++m_nHandshakes;
    return code;
}

// EmitInitEx has already counted the handshake, so it is not counted again here. If the second
// signal fails, its error is returned although the handshake stays counted.
eDllReturn CZarimApiInterface::EmitInitExV4(unsigned int hostApiVersion,
                                            unsigned int dllApiVersion, std::string host,
                                            std::string plugin)
{
    eDllReturn code = EmitInitEx(hostApiVersion, dllApiVersion, host, plugin);
    // rfind with position 0 can match only at the start, so this is a case-sensitive prefix test:
    // the word further along in the name does not match. Such a host is passed on as its own
    // renderer too.
    if (code == ZARIM_OK && host.rfind("VRed", 0) == 0) {
        std::string renderer = host;
        // Reset, so that the ZARIM_OK of the first signal cannot stand in for an answer to the
        // second.
        code = ZARIM_CRITICAL_INTERNAL_ERR;
        emit signalZARIM_MSG_SET_HOSTANDRENDERER(&code, &host, &renderer);
    }
    return code;
}

void CZarimApiInterface::EmitListeningError(const std::string& text)
{
    if (m_pReceiver)
        m_pReceiver->DumpInfo();
    if (m_pSender)
        m_pSender->DumpInfo();
    emit signalListeningError(text);
}

bool CZarimApiInterface::IsRequesterGone() const
{
    const std::lock_guard<std::mutex> lock(m_answerMutex);
    // The gone flag alone is not enough: it may be set while the request still waits to be taken,
    // and it stays set after the reply until the next request arrives.
    return m_bAnswering && m_bRequesterGone;
}

// Clearing the gone flag here is what lets WatchRequester report once for each request.
void CZarimApiInterface::RequestArrived()
{
    const std::lock_guard<std::mutex> lock(m_answerMutex);
    m_bAwaitingAnswer = true;
    m_bRequesterGone = false;
}

// The lock covers only the test and the flag. The canceller and slots run after it is released,
// since one that calls IsRequesterGone on this thread would lock the same non-recursive mutex
// twice.
void CZarimApiInterface::WatchRequester()
{
    {
        const std::lock_guard<std::mutex> lock(m_answerMutex);
        // SendReply clears m_bAwaitingAnswer under this same lock, so a requester that stopped
        // waiting because it got its answer is not taken for one that has gone.
        if (!m_bAwaitingAnswer || m_bRequesterGone || !m_pReceiver ||
            m_pReceiver->IsRequesterWaiting())
            return;
        m_bRequesterGone = true;
    }
    OutputToLog("The host that sent the request being answered has gone");
    if (m_pCanceller)
        m_pCanceller->CancelHostRequest();
    emit signalZARIM_RequesterGone();
}

// Example for a program started by a host: a first look at 0 s finds none and starts the clock, a
// look at 1.5 s returns early, and one at 2 s raises the signal. Later looks return at m_bHostGone
// until a host is seen again. A program that was not started by a host and never had one raises
// nothing.
void CZarimApiInterface::WatchHost(bool present)
{
    const auto now = std::chrono::steady_clock::now();
    if (present || m_lastHostSeen == std::chrono::steady_clock::time_point{}) {
        // The first look comes through here even with no host present, so the flag takes over
        // present instead of being set to true.
        m_bHostSeen = m_bHostSeen || present;
        m_lastHostSeen = now;
        m_bHostGone = false;
        return;
    }
    if (m_bHostGone || !(m_bHostSeen || m_bStartedByHost) || now - m_lastHostSeen < kHostGoneAfter)
        return;
    m_bHostGone = true;
    OutputToLog("No host has held the link for two seconds: the host has gone");
    emit signalZARIM_HostGone();
}

bool CZarimApiInterface::HasHostGone()
{
    // What the last watch saw may be seconds old: a host may have taken the link since.
    constexpr auto kLookTimeout = std::chrono::seconds(2);
    // Blocks the GUI thread for up to two seconds. A fresh look that finds no host does not
    // suffice by itself: m_bHostGone also needs the full time of absence that WatchHost measures.
    if (!m_pollingThread.LookForHost(kLookTimeout))
        OutputToLog("The polling thread did not look for the host: deciding on its last look");
    return m_bHostGone;
}

// There are three outcomes: sent, requester gone (only logged), or a failure that is raised as a
// listening error. Without a receiver it is the last, as requesterGone stays false.
void CZarimApiInterface::SendReply(uint32_t id, const std::vector<char>& reply)
{
    // A requester that has gone gets no answer; its request is cleared all the same.
    bool requesterGone = false;
    bool sent = false;
    {
        // Held across the send as well, because the polling thread's watch uses the same receiver.
        // Flags and request are thus cleared as one step for the watch.
        const std::lock_guard<std::mutex> lock(m_answerMutex);
        m_bAwaitingAnswer = false;
        m_bAnswering = false;
        sent = m_pReceiver && m_pReceiver->SendResponse(const_cast<char*>(reply.data()),
                                                        static_cast<unsigned>(reply.size()),
                                                        &requesterGone);
    }
    if (sent)
        return;
    if (requesterGone)
        OutputToLog(("The host has gone: no answer to message [" + std::to_string(id) + "]")
                        .c_str());
    else
        EmitListeningError("Failed to send response back to host for message [" +
                           std::to_string(id) + "]");
}

// Reached from the queued hand-over, the 50 ms watch and the end of a hold, so it may be called
// with nothing waiting or several times for one request.
void CZarimApiInterface::AnswerWaitingRequest()
{
    // The polling thread hands over one request at a time and waits for its answer.
    if (!m_bRequestWaiting)
        return;
    // A held request keeps m_bRequestWaiting set and RequestDone uncalled, so the polling thread
    // goes on waiting while the timer brings the GUI thread back here.
    if (!CPersonsWait::IsOpen() && CHostRequestHold::KeepsRequestsWaiting()) {
        if (!m_heldRequestWatch.isActive())
            m_heldRequestWatch.start();
        return;
    }
    m_heldRequestWatch.stop();
    // Cleared before the request is handled: if a handler lets events run, a nested call of this
    // method finds nothing waiting and returns.
    m_bRequestWaiting = false;
    unsigned size = 0;
    std::unique_ptr<char[]> request = m_pollingThread.TakeRequest(size);
    if (request && IsRequesterWaiting()) {
        DataReceived(request.release(), size);
    } else if (request) {
        // Carried out for no one: it changes nothing. The reply clears the request's block.
        uint32_t id = 0;
        CZarimFrame::ReadU32(request.get(), size, CZarimFrame::kIdOffset, id);
        OutputToLog(("The host that sent message [" + std::to_string(id) +
                     "] has gone before it was answered: not carried out")
                        .c_str());
        std::vector<char> reply;
        // Two 32-bit fields, 4 + 4 = 8 bytes, which is also the least that DataReceived accepts as
        // a reply.
        AppendU32(reply, 8);
        AppendU32(reply, ZARIM_COMMS_ERROR);
        SendReply(id, reply);
    }
    // Reached on every path that took the request, even when TakeRequest gave none; without it the
    // polling thread would stay waiting.
    m_pollingThread.RequestDone();
}

// The answer holds only for the moment of the look, as the lock is released on return. A host that
// leaves later is noticed by WatchRequester or by SendReply.
bool CZarimApiInterface::IsRequesterWaiting() const
{
    const std::lock_guard<std::mutex> lock(m_answerMutex);
    return m_pReceiver && m_pReceiver->IsRequesterWaiting();
}

void CZarimApiInterface::DataReceived(char* pData, unsigned int nDataSize)
{
    // Owned from the first line, so the early return below frees the frame too.
    const std::unique_ptr<char[]> frame(pData);
    if (m_bShuttingDown)
        return;
    // Cleared for each frame, so that a request left over from before cannot end the program after
    // this one.
    m_bExitRequested = false;
    {
        // The handlers' message boxes wait for the reply.
        const CErrorDialog::CDeferScope boxesAfterReply;
        {
            // The lock is released before decoding: a handler may ask IsRequesterGone, and the
            // polling thread must be able to watch the requester during a long one.
            const std::lock_guard<std::mutex> lock(m_answerMutex);
            m_bAnswering = true;
        }
        const std::vector<char> reply = DecodeFrame(frame.get(), nDataSize);
        // A shorter reply, the empty one included, means that none is sent.
        if (reply.size() >= 8) {
            uint32_t id = 0;
            CZarimFrame::ReadU32(frame.get(), nDataSize, CZarimFrame::kIdOffset, id);
            SendReply(id, reply);
        }
        // Needed when no reply was sent, as SendReply has otherwise cleared both flags. Being
        // declared after boxesAfterReply, the lock is released before that scope ends.
        const std::lock_guard<std::mutex> lock(m_answerMutex);
        m_bAwaitingAnswer = false;
        m_bAnswering = false;
    }
    // Comes last, because FinishExit stops the link and the host must have its reply first.
    if (m_bExitRequested)
        FinishExit();
}

void CZarimApiInterface::FinishExit()
{
    // No notification goes out after the exit; one under way ends without an error.
    m_outboundThread.Stop();
    if (m_pReceiver)
        m_pReceiver->FlagExit();
    if (m_pSender)
        m_pSender->FlagExit();
    m_pollingThread.Stop();
    // Only asks the event loop to end; the lines below still run.
    QCoreApplication::quit();
    // The host was told the program ends, so it does, whatever its workers are doing: a
    // shut-down still under way after the grace time (a render job stuck in a read) is cut
    // short. The controller lets go of the host link first, so no block is left behind.
    std::thread backstop;
    std::string refused;
    if (StartThread(
            backstop,
            [] {
                std::this_thread::sleep_for(kExitGrace);
                std::fputs("Shut-down did not end in time after the host's exit: ending now\n",
                           stderr);
                // Runs no destructors or exit handlers, which could wait for the very worker that
                // is stuck. The lambda captures nothing, so it may outlive this object.
                std::_Exit(0);
            },
            refused))
        backstop.detach();
    else
        qWarning("No backstop for the shut-down after the host's exit: %s", refused.c_str());
}

// Despite the reference, the queue takes ownership: PurgeMessageQueue deletes what it finds, so
// the message must come from new and the caller must not free it.
void CZarimApiInterface::AddMessageToQueue(COutboundComms& message)
{
    m_outboundThread.AddMessage(&message, false);
}

// Reaches only messages still in the queue, not one that has already been taken out.
void CZarimApiInterface::PurgeMessageQueue()
{
    const std::lock_guard<std::mutex> lock(m_queueMutex);
    while (!m_queue.isEmpty())
        delete m_queue.dequeue();
}

// With raw data, fileType and path are not used, and the pixels are not read when a frame is
// given. The width and height still go out in the format message, so they must fit that frame.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIVEUPDATE(const CCacheColour* pixels,
                                                          const unsigned int width,
                                                          const unsigned int height,
                                                          bool sendAsRawData,
                                                          eExportFileTypes fileType,
                                                          const eRawFormat format,
                                                          const std::string& path,
                                                          std::shared_ptr<const CRawFrame> frame)
{
    if (sendAsRawData) {
        // Queued ahead of the pixels, so that the host learns size and format before the data they
        // describe.
        m_outboundThread.AddMessage(
            new CCommsNotifRawFormat(m_rCallbacks, width, height, format), false);
        m_outboundThread.AddMessage(
            frame ? new CCommsNotifRawUpdate(m_rCallbacks, m_outboundThread, m_rConversion,
                                             std::move(frame))
                  : new CCommsNotifRawUpdate(m_rCallbacks, m_outboundThread, m_rConversion,
                                             width, height, pixels),
            false);
        return ZARIM_OK;
    }
    auto file = std::make_unique<CCommsNotifRawFile>(m_rCallbacks, m_rConversion, pixels, width,
                                                     height, fileType, path);
    // The message writes its file while it is constructed, and an empty path marks a failed write.
    // The unique_ptr then frees the message; on success release hands it to the queue.
    if (file->GetPath().empty()) {
        qDebug().noquote() << QString::fromStdString(CCommsNotifRawFile::WriteFailureText(path));
        return ZARIM_FAILED;
    }
    m_outboundThread.AddMessage(file.release(), false);
    return ZARIM_OK;
}

// ZARIM_OK says here, as in the notifications below, that the message was queued, not that the
// host received it.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_ENVMAP_UPDATE(const std::string& path)
{
    m_outboundThread.AddMessage(new CCommsNotifEnvMap(m_rCallbacks, path), false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_HIDE_CLOSE()
{
    m_outboundThread.AddMessage(new CCommsNotifHideClose(m_rCallbacks), false);
    return ZARIM_OK;
}

// Carries the whole light: what the transformed message sends (position, rotation, size) plus what
// the properties message sends (the other five). A new light attribute therefore belongs here and
// in one of those two.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_CREATED(
    const unsigned int lightId, const eZARIMLightType type, const Imath::V3f& position,
    const Imath::V3f& rotation, const Imath::V2f& size, const bool active,
    const bool visibleToCamera, const eZARIMLightFalloff falloff, const std::string& name)
{
    m_outboundThread.AddMessage(new CCommsNotifLightCreated(m_rCallbacks, lightId, type, position,
                                                            rotation, size, active,
                                                            visibleToCamera, falloff, name),
                                false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_DELETED(const unsigned int lightId)
{
    m_outboundThread.AddMessage(new CCommsNotifLightDeleted(m_rCallbacks, lightId), false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_TRANSFORMED(const unsigned int lightId,
                                                                 const Imath::V3f& position,
                                                                 const Imath::V3f& rotation,
                                                                 const Imath::V2f& size)
{
    m_outboundThread.AddMessage(
        new CCommsNotifLightTransformed(m_rCallbacks, lightId, position, rotation, size), false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_PROPERTIES(
    const unsigned int lightId, const eZARIMLightType type, const bool active,
    const bool visibleToCamera, const eZARIMLightFalloff falloff, const std::string& name)
{
    m_outboundThread.AddMessage(new CCommsNotifLightProperties(m_rCallbacks, lightId, type,
                                                               active, visibleToCamera, falloff,
                                                               name),
                                false);
    return ZARIM_OK;
}

// Unlike the raw live update, this sends no format message first and cannot share a frame, so the
// pixels must be read before the call returns.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(const unsigned int lightId,
                                                                    const CCacheColour* pixels,
                                                                    const unsigned int width,
                                                                    const unsigned int height)
{
    m_outboundThread.AddMessage(new CCommsNotifLightLiveUpdateRaw(m_rCallbacks, m_outboundThread,
                                                                  m_rConversion, lightId, pixels,
                                                                  width, height),
                                false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(const unsigned int lightId,
                                                                     const CCacheColour* pixels,
                                                                     const unsigned int width,
                                                                     const unsigned int height)
{
    m_outboundThread.AddMessage(new CCommsNotifLightLiveUpdateFile(m_rCallbacks, m_rConversion,
                                                                   lightId, pixels, width,
                                                                   height),
                                false);
    return ZARIM_OK;
}

// Takes paths, not pixels. The message wants lightId ahead of the files, and the two paths have
// the same type, so swapping them would still compile.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(
    const std::string& firstFile, const std::string& secondFile,
    const eZARIMLightImageDataFormat dataFormat, const unsigned int lightId)
{
    m_outboundThread.AddMessage(new CCommsNotifLightProductionRenderUpdate(
                                    m_rCallbacks, lightId, firstFile, secondFile, dataFormat),
                                false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LOAD_COMPLETE()
{
    m_outboundThread.AddMessage(new CCommsNotifLoadComplete(m_rCallbacks), false);
    return ZARIM_OK;
}

eDllReturn CZarimApiInterface::slotZARIM_NOTIF_THUMBNAIL(const unsigned int lightId,
                                                         const eZARIMThumbnailType type,
                                                         const std::string& path)
{
    m_outboundThread.AddMessage(new CCommsNotifThumbnail(m_rCallbacks, lightId, type, path),
                                false);
    return ZARIM_OK;
}

// The coordinates are passed on as given, with no range check at this point.
eDllReturn CZarimApiInterface::slotZARIM_NOTIF_LIGHTPAINT_REQUEST(const float u, const float v,
                                                                  const eZARIMLightPaintOperation op)
{
    m_outboundThread.AddMessage(new CCommsNotifLightPaintRequest(m_rCallbacks, u, v, op), false);
    return ZARIM_OK;
}
