#pragma once

#include "hostlink/COutboundCommsThread.h"
#include "hostlink/CRawFrame.h"
#include "hostlink/CSharedMemoryManagerThread.h"
#include "hostlink/ZarimHostLinkTypes.h"
#include "scene/project/eZARIMLightImageDataFormat.h"
#include "scene/shading/eExportFileTypes.h"
#include "core/ILoggingRedirector.h"

#include <Imath/ImathVec.h>

#include <QObject>
#include <QQueue>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COutboundComms;
class IApiOutboundCommsCallbacks;
class IHostRequestCanceller;
class IGlobalDataController;
class IOutputFileConversion;
struct CCacheColour;
class CZarimSharedMemoryReceiver;
class CZarimSharedMemorySender;

// The program's end of the host link: opens the receiving end of the request channel and the
// sending end of the notification channel, polls for requests on its own thread, and decodes
// each request on the GUI thread into one signal whose handler sets the answer.
class CZarimApiInterface : public QObject, public ILoggingRedirector
{
    Q_OBJECT

public:
    static constexpr int kMinHostApiVersion = 7;
    static constexpr int kMaxHostApiVersion = 15;

    CZarimApiInterface(QObject* parent, IApiOutboundCommsCallbacks& callbacks,
                       IGlobalDataController& globalData, IOutputFileConversion& conversion);
    ~CZarimApiInterface() override;

    // Creates both channel ends (verbose when the log level is a non-zero number); in live
    // mode opens them and starts the polling thread.
    bool Startup();
    // Whether Startup failed because the system made no thread for the link (a process or
    // memory limit).
    bool WasRefusedAThread() const { return m_bRefusedAThread; }
    // Before Startup: told on the polling thread when the host of the request being answered
    // has gone.
    void SetRequestCanceller(IHostRequestCanceller* canceller) { m_pCanceller = canceller; }
    // The host of the request being answered has gone: true only while that request's handler
    // runs (DataReceived) and until its reply, never for work of the program's own while a
    // request waits to be taken (from any thread).
    bool IsRequesterGone() const;
    // For the polling thread: a request was collected and is handed over; and, while it waits
    // to be taken and for its answer, whether the request's host still waits for it (when not,
    // the canceller is told and signalZARIM_RequesterGone raised, once per request).
    void RequestArrived();
    void WatchRequester();
    // For the polling thread, now and then: whether a host holds the link. A program that a
    // host's library started, or that has had a host, raises signalZARIM_HostGone once no host
    // has held the link for a while (again after a host came and went again).
    void WatchHost(bool present);
    // On the GUI thread: no host holds the link now (the polling thread looks at once) and none
    // has for a while.
    bool HasHostGone();

    void OutputToLog(const char* text) const override;
    void OutputToLogVerbose(const char* text) const override;

    bool GetHostString(std::string& host) const;
    bool GetPluginVersion(std::string& version) const;
    bool GetHostVersion(unsigned& version) const;
    bool GetDLLVersion(unsigned& version) const;
    // Set by the first successful handshake; read by the outbound thread too.
    bool IsInitialised() const { return m_nHandshakes != 0; }
    // Successful handshakes so far: each is a host that has connected.
    unsigned GetHandshakeCount() const { return m_nHandshakes; }
    bool IsBinaryMode() const { return m_bBinaryMode; }

    // Decodes one whole frame and builds its reply (empty: no reply). The frame is the
    // caller's; the request signals are raised from here.
    std::vector<char> DecodeFrame(const char* frame, uint64_t size);

    // The outbound queue (its thread runs in live mode only).
    void AddMessageToQueue(COutboundComms& message);
    COutboundCommsThread& GetOutboundThread() { return m_outboundThread; }
    IGlobalDataController& GetGlobalDataController() const { return m_rGlobalData; }
    // Deletes every queued message.
    void PurgeMessageQueue();
    CZarimSharedMemorySender* GetNotificationSender() const { return m_pSender.get(); }
    // The channel ends' state in the log, then the error to the controller.
    void EmitListeningError(const std::string& text);

public slots:
    // Takes ownership of one complete request frame (new[]) and answers it.
    void DataReceived(char* pData, unsigned int nDataSize);
    eDllReturn slotZARIM_Pingback();

    // Notifications: each builds its message and queues it. Pixels are only lent for the call:
    // they stay their caller's and are read before it returns. A raw live update sends frame,
    // shared with its message, when given, else a copy of the pixels; a file live update writes
    // the file at once and answers ZARIM_FAILED, queueing nothing, when it cannot.
    eDllReturn slotZARIM_NOTIF_LIVEUPDATE(const CCacheColour* pixels, const unsigned int width,
                                          const unsigned int height, bool sendAsRawData,
                                          eExportFileTypes fileType, const eRawFormat format,
                                          const std::string& path,
                                          std::shared_ptr<const CRawFrame> frame = nullptr);
    eDllReturn slotZARIM_NOTIF_ENVMAP_UPDATE(const std::string& path);
    eDllReturn slotZARIM_NOTIF_HIDE_CLOSE();
    eDllReturn slotZARIM_NOTIF_LIGHT_CREATED(const unsigned int lightId,
                                             const eZARIMLightType type,
                                             const Imath::V3f& position,
                                             const Imath::V3f& rotation, const Imath::V2f& size,
                                             const bool active, const bool visibleToCamera,
                                             const eZARIMLightFalloff falloff,
                                             const std::string& name);
    eDllReturn slotZARIM_NOTIF_LIGHT_DELETED(const unsigned int lightId);
    eDllReturn slotZARIM_NOTIF_LIGHT_TRANSFORMED(const unsigned int lightId,
                                                 const Imath::V3f& position,
                                                 const Imath::V3f& rotation,
                                                 const Imath::V2f& size);
    eDllReturn slotZARIM_NOTIF_LIGHT_PROPERTIES(const unsigned int lightId,
                                                const eZARIMLightType type, const bool active,
                                                const bool visibleToCamera,
                                                const eZARIMLightFalloff falloff,
                                                const std::string& name);
    eDllReturn slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(const unsigned int lightId,
                                                    const CCacheColour* pixels,
                                                    const unsigned int width,
                                                    const unsigned int height);
    // Writes the card's files before it returns (the pixels live only during the call).
    eDllReturn slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(const unsigned int lightId,
                                                     const CCacheColour* pixels,
                                                     const unsigned int width,
                                                     const unsigned int height);
    eDllReturn slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(
        const std::string& firstFile, const std::string& secondFile,
        const eZARIMLightImageDataFormat dataFormat, const unsigned int lightId);
    eDllReturn slotZARIM_NOTIF_LOAD_COMPLETE();
    eDllReturn slotZARIM_NOTIF_THUMBNAIL(const unsigned int lightId,
                                         const eZARIMThumbnailType type,
                                         const std::string& path);
    eDllReturn slotZARIM_NOTIF_LIGHTPAINT_REQUEST(const float u, const float v,
                                                  const eZARIMLightPaintOperation op);

signals:
    void signalBroadcastError(const std::string& text);
    void signalListeningError(const std::string& text);
    void signalZARIM_MSG_INIT(RETVAL_PTR, const unsigned int uVersion, std::string strHost);
    void signalZARIM_MSG_INIT_EX(RETVAL_PTR, const unsigned int uHostApiVersion,
                                 const unsigned int uDLLApiVersion, std::string strHost,
                                 std::string strPluginVersion);
    void signalZARIM_MSG_SET_SETTINGS(RETVAL_PTR, const STDSTR_PTR);
    void signalZARIM_MSG_ISRUNNING(RETVAL_PTR, BOOL_PTR);
    void signalZARIM_MSG_SHOW(RETVAL_PTR);
    void signalZARIM_MSG_HIDE(RETVAL_PTR);
    void signalZARIM_MSG_LOAD_PROJECT(RETVAL_PTR, const STDSTR_PTR);
    void signalZARIM_MSG_SAVE_PROJECT(RETVAL_PTR, STDSTR_PTR);
    void signalZARIM_MSG_ENABLE(RETVAL_PTR);
    void signalZARIM_MSG_DISABLE(RETVAL_PTR);
    void signalZARIM_MSG_EXIT(RETVAL_PTR);
    void signalZARIM_MSG_FORCE_RENDER(RETVAL_PTR);
    void signalZARIM_MSG_UPDATE_BACKGROUND(RETVAL_PTR, const STDSTR_PTR);
    void signalZARIM_MSG_POSITION_LIGHT(RETVAL_PTR, const float fU, const float fV);
    void signalZARIM_MSG_SELECT_LIGHT(RETVAL_PTR, const float fU, const float fV);
    void signalZARIM_MSG_SET_HOSTANDRENDERER(RETVAL_PTR, const STDSTR_PTR host,
                                             const STDSTR_PTR renderer);
    void signalZARIM_MSG_GET_HOSTRENDERERS(RETVAL_PTR, STDSTR_PTR);
    void signalZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(RETVAL_PTR, const bool bFlip,
                                                    const float fRotation);
    void signalZARIM_MSG_ISVISIBLE(RETVAL_PTR, BOOL_PTR);
    void signalZARIM_MSG_TOGGLE_LIGHTPAINT(RETVAL_PTR, const bool);
    void signalZARIM_MSG_LOAD_SCENE_FILE(RETVAL_PTR, const STDSTR_PTR pstrSceneFile,
                                         const bool bTempFile);
    void signalZARIM_MSG_SHOW_RENDER_DIALOG(RETVAL_PTR, STDSTR_PTR);
    void signalZARIM_RawUpdateFailed();
    // Raised at most once per request, on the polling thread while the request is handled,
    // when its host has gone or no longer waits for the answer.
    void signalZARIM_RequesterGone();
    // Raised on the polling thread (see WatchHost).
    void signalZARIM_HostGone();
    void signalZARIM_MSG_GET_CURRENT_NODE_POSITION(RETVAL_PTR, FLOAT_PTR pfU, FLOAT_PTR pfV);
    void signalZARIM_MSG_GET_HOSTRENDERER_SETTINGS(RETVAL_PTR, const STDSTR_PTR host,
                                                   const STDSTR_PTR renderer, BOOL_PTR pbFlip,
                                                   FLOAT_PTR pfRotation);
    void signalZARIM_MSG_SELECT_SCENE_FILE_CAMERA(RETVAL_PTR, const STDSTR_PTR);
    void signalZARIM_MSG_SET_SCENE_FILE_ZUP(RETVAL_PTR, const bool);
    void signalZARIM_MSG_SET_PROXY_FORMAT(RETVAL_PTR, const eProxyFormat);
    void signalZARIM_MSG_NEW_PROJECT(RETVAL_PTR, const eNewProjectOptions, const STDSTR_PTR);
    void signalZARIM_MSG_LIGHTPAINT(RETVAL_PTR, const CZARIMLightPaint*);
    void signalZARIM_MSG_FRAMEBUFFER_AVAILABLE(RETVAL_PTR, const CZARIMFrameBuffer*);

private:
    class Decoder;

    eDllReturn EmitInit(unsigned int version, std::string host);
    eDllReturn EmitInitEx(unsigned int hostApiVersion, unsigned int dllApiVersion,
                          std::string host, std::string plugin);
    eDllReturn EmitInitExV4(unsigned int hostApiVersion, unsigned int dllApiVersion,
                            std::string host, std::string plugin);
    void SendReply(uint32_t id, const std::vector<char>& reply);
    void FinishExit();
    // Answers the request the polling thread handed over. Work that holds (CHostRequestHold)
    // keeps it waiting until the hold ends or its deadline passes; a person's wait
    // (CPersonsWait) never does. A request whose requester no longer waits is dropped unanswered.
    void AnswerWaitingRequest();
    // The requester of the request collected last still waits for its answer.
    bool IsRequesterWaiting() const;

    IApiOutboundCommsCallbacks& m_rCallbacks;
    IGlobalDataController& m_rGlobalData;
    IOutputFileConversion& m_rConversion;
    bool m_bBinaryMode = true;
    std::atomic<unsigned> m_nHandshakes{0};
    bool m_bShuttingDown = false;
    bool m_bExitRequested = false;
    bool m_bRefusedAThread = false;
    // The polling thread handed over a request not yet answered.
    bool m_bRequestWaiting = false;
    // While a request waits for held work: looks again whether it may be answered.
    QTimer m_heldRequestWatch;
    std::string m_strHost;
    int m_nHostApiVersion = -1;
    std::string m_strPluginVersion;
    int m_nDllApiVersion = -1;

    QQueue<COutboundComms*> m_queue;
    std::mutex m_queueMutex;
    COutboundCommsThread m_outboundThread{this, m_queue, m_queueMutex};
    std::unique_ptr<CZarimSharedMemorySender> m_pSender;
    std::unique_ptr<CZarimSharedMemoryReceiver> m_pReceiver;
    CSharedMemoryManagerThread m_pollingThread;
    IHostRequestCanceller* m_pCanceller = nullptr;
    // Guards the receiving end between the answer on the GUI thread and the polling thread's
    // watch, and the request's state below.
    mutable std::mutex m_answerMutex;
    bool m_bAwaitingAnswer = false;
    bool m_bRequesterGone = false;
    // DataReceived runs the request's handler and has not yet replied.
    bool m_bAnswering = false;
    // The host watch, on the polling thread.
    bool m_bStartedByHost = false;
    bool m_bHostSeen = false;
    std::chrono::steady_clock::time_point m_lastHostSeen{};
    std::atomic<bool> m_bHostGone{false};
};
