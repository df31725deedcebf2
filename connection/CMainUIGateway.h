#pragma once

#include "CNotificationDispatcher.h"
#include "ZarimCallbacks.h"
#include "core/ILoggingRedirector.h"

#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLogSection;
class CZarimSharedMemoryReceiver;
class CZarimSharedMemorySender;

// The library's one link to the studio program: both channel ends, the host's callbacks, the
// listening thread that serves notifications, and every request. Requests from several host
// threads are taken one exchange at a time.
class CMainUIGateway : public ILoggingRedirector
{
public:
    CMainUIGateway();
    virtual ~CMainUIGateway();

    CMainUIGateway(const CMainUIGateway&) = delete;
    CMainUIGateway& operator=(const CMainUIGateway&) = delete;

    void OutputToLog(const char* text) const override;
    void OutputToLogVerbose(const char* text) const override;

    // Starts the listening thread.
    bool Startup();

    // Opens the link: channel ends, program found or started, handshake.
    eDllReturn MsgInit(PfnVersionQuery versionQuery, PfnHostQuery hostQuery);
    // Asks the program to quit and closes this side of the link.
    eDllReturn MsgExit();

    // Requests.
    eDllReturn MsgIsRunning(bool& running);
    eDllReturn MsgIsVisible(bool& visible);
    eDllReturn MsgShow();
    eDllReturn MsgHide();
    eDllReturn MsgEnable();
    eDllReturn MsgDisable();
    eDllReturn MsgForceRender();
    eDllReturn MsgLoadProject(const std::string& project);
    eDllReturn MsgSaveProject(std::string& project);
    eDllReturn MsgNewProject(eNewProjectOptions option, const std::string& imagePath);
    eDllReturn MsgSetSettings(const std::string& settingsXml);
    eDllReturn MsgUpdateBackground(const std::string& imagePath);
    eDllReturn MsgPositionLight(float u, float v);
    eDllReturn MsgSelectLight(float u, float v);
    eDllReturn MsgGetCurrentNodePosition(float& u, float& v);
    eDllReturn MsgSetHostRenderer(const std::string& host, const std::string& renderer);
    eDllReturn MsgGetHostRenderers(std::string& list);
    eDllReturn MsgSetHostRendererTransform(bool flipLongitude, float degrees);
    eDllReturn MsgGetHostRendererSettings(const std::string& host, const std::string& renderer,
                                          bool& flipLongitude, float& degrees);
    eDllReturn MsgToggleLightPaintMode(bool on);
    eDllReturn MsgLightPaint(const CZARIMLightPaint& paint);
    eDllReturn MsgLoadScene(const std::string& path, bool temporary);
    eDllReturn MsgSelectSceneFileCamera(const std::string& camera);
    eDllReturn MsgSetSceneFileZUp(bool zUp);
    eDllReturn MsgShowRenderDlg(std::string& fileName);
    eDllReturn MsgSetProxyFormat(eProxyFormat format);
    eDllReturn MsgFrameBufferAvailable(const CZARIMFrameBuffer& buffer);
    eDllReturn MsgFreeMemory(void* buffer);

    // Callback registrations (a null pointer empties the slot).
    void MsgSetCbRawFormat(PfnRawFormat callback);
    void MsgSetCbLiveUpdateRaw(PfnLiveUpdateRaw callback);
    void MsgSetCbLiveUpdateFile(PfnPath callback);
    void MsgSetCbEnvmapUpdate(PfnPath callback);
    void MsgSetCbHideClose(PfnNoArgs callback);
    void MsgSetCbLightCreated(PfnLightCreated callback);
    void MsgSetCbLightDeleted(PfnLightDeleted callback);
    void MsgSetCbLightTransformed(PfnLightTransformed callback);
    void MsgSetCbLightProperties(PfnLightProperties callback);
    void MsgSetCbLightLiveUpdateRaw(PfnLightLiveUpdateRaw callback);
    void MsgSetCbLightLiveUpdateFile(PfnLightUpdateFiles callback);
    void MsgSetCbLightProductionRenderUpdate(PfnLightUpdateFiles callback);
    void MsgSetCbLoadComplete(PfnNoArgs callback);
    void MsgSetCbThumbnail(PfnThumbnail callback);
    void MsgSetCbLightPaintRequest(PfnLightPaintRequest callback);

    // Where the program is: ../bin/Lumerin5 from this library's own folder.
    static std::string ProgramPath();

    // In a child the host forked without exec, where this copy of the gateway is never used
    // again: a listening thread that forked from a callback stops serving. Takes no lock.
    void LetGoInForkedChild();

private:
    // Connection (CMainUIGateway.cpp).
    bool StartupSharedMemoryManagers(eDllReturn& code);
    bool EnsureZarimProcessIsRunning(eDllReturn& code);
    // Starts the program, handing it the studio lock held as studioLock.
    bool StartProcess(const char* path, const char* directory, int studioLock, int& error);
    // Collects the started program's exit status, waiting up to waitMs; the program is not
    // waited for through SIGCHLD, which belongs to the host. Host threads and the listening
    // thread (which looks now and then, so a program killed by anyone leaves no zombie) call it.
    bool ReapProgram(int waitMs);
    // Ends the started program, which was never told to exit, and reaps it.
    void EndProgram(const CLogSection& section);
    // On unload: a started program still running with its window hidden is told to exit,
    // given 2 s, then ended, and reaped; one whose window is shown stays for its user.
    void EndStartedProgram(const CLogSection& section);
    // A program is still there: a studio holds the studio lock, or ProgramProcessThere.
    bool ProgramStillThere();
    // The one this library started and has not reaped, one that holds its end of either
    // channel (still closing, or still starting), or a process of the program in a host-linked
    // mode with this lock folder (one the user has just started takes no lock before its
    // libraries have loaded).
    bool ProgramProcessThere();
    void FlagSharedMemoryManagerExit();
    void ShutdownSendingSharedMemoryManager();
    void ShutdownReceivingSharedMemoryManager();
    bool WaitForSuspended(bool suspended);
    // The state of the channel ends, then "Error: " + text. The listening thread leaves out the
    // sending end, which host threads own.
    void LogChannelError(const std::string& text, bool withSender = true) const;
    bool Verbose() const;

    // Requests (CMainUIGateway_Requests.cpp).
    bool CreateBinaryMsgWithHeader(uint64_t payloadLength, eDllMsg id, std::vector<char>& frame,
                                   eDllReturn& code);
    bool SendMessageToZARIM(const std::vector<char>& frame, std::vector<char>& payload,
                            unsigned expectedSize, std::string& errorText);
    eDllReturn DoInitialisedChecks(const CLogSection& section, bool log) const;
    eDllReturn VersionCheck(const CLogSection& section, unsigned& version);
    // DoInitialisedChecks, then VersionCheck.
    eDllReturn ReadyChecks(const CLogSection& section, unsigned& version);
    eDllReturn Exchange(eDllMsg id, const std::vector<char>& payload, unsigned expectedSize,
                        std::vector<char>& reply);
    eDllReturn SendBasicMessage(eDllMsg id, bool force);
    eDllReturn SendUnsignedIntMessage(eDllMsg id, unsigned value);
    eDllReturn SendFloatPairMessage(eDllMsg id, float first, float second);
    eDllReturn SendUnsignedFloatMessage(eDllMsg id, unsigned first, float second);
    eDllReturn SendStringMessage(eDllMsg id, const std::string& text);
    eDllReturn SendTextReplyMessage(const char* sectionName, eDllMsg id, std::string& text);
    eDllReturn SendFlagMessage(const char* sectionName, eDllMsg id, bool& flag);
    eDllReturn Finish(const CLogSection& section, eDllReturn code, const char* prefix = "   ");
    // DoInitialisedChecks, then the sending and Finish.
    template <typename Send>
    eDllReturn CheckedSend(const CLogSection& section, Send send)
    {
        const eDllReturn check = DoInitialisedChecks(section, true);
        return check != ZARIM_OK ? check : Finish(section, send());
    }

    // Listening thread (CMainUIGateway_Listening.cpp).
    bool InitialiseListeningThread();
    static void* ListeningProc(void* gateway);
    void ListeningLoop();
    void HandleMessage(CZarimSharedMemoryReceiver* receiver, const char* data, unsigned size);
    void LogLifecycle(const char* text) const;

    PfnVersionQuery m_pfVersionQuery = nullptr;
    PfnHostQuery m_pfHostQuery = nullptr;
    CZarimCallbackSlots m_callbacks;
    CNotificationDispatcher m_dispatcher;

    // Held for each exchange and while the link opens or closes.
    std::recursive_mutex m_exchangeLock;
    std::unique_ptr<CZarimSharedMemorySender> m_pSender;
    // Created by host threads while the listening thread is suspended, deleted by that thread.
    mutable std::mutex m_receiverLock;
    std::unique_ptr<CZarimSharedMemoryReceiver> m_pReceiver;

    pthread_t m_listeningThread{};
    bool m_bHaveThread = false;
    std::atomic<bool> m_bThreadRunning{false};
    std::atomic<bool> m_bQuit{false};
    std::atomic<bool> m_bThreadEnded{false};
    std::atomic<bool> m_bSuspended{true};
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bLetGo{false};

    // The program this library started and has not reaped yet; a pid is only signalled under
    // the lock, before it is reaped, so that it is never one the system gave out again.
    std::mutex m_childLock;
    pid_t m_childPid = 0;
    // The started program was told to exit and ends on its own.
    bool m_bChildToldToExit = false;
    std::atomic<unsigned> m_nHostApiVersion{0};
    std::string m_strHost;
    std::string m_strPluginVersion;
};
