/*
 * Implements the exported functions as thin calls onto one gateway object, which is created when
 * the library loads and deleted when it unloads. Initialise stores the host's version and name in
 * globals and passes the gateway two query functions that read them back during the handshake. The
 * other forwarded calls look up the gateway and answer ZARIM_NOT_INTIALISED when there is none.
 * Logging starts before the gateway and ends after it. In a forked child the start and stop steps
 * do nothing.
 */
#include "Lumerin5Connection.h"

#include "CLoggingFile.h"
#include "CMainUIGateway.h"
#include "COldToNewApiTranslator.h"
#include "core/CZarimMutexPosix.h"

#include <pthread.h>

#include <mutex>

// Order matters: the translator and the texts exist before the load step runs.
COldToNewApiTranslator gQtTranslator;
std::string g_strHost;
// Set by InitialiseEx only, so it stays empty for a host that calls nothing but Initialise.
std::string g_strPluginVersion;
unsigned g_nApiVersion = 0;
// Owned here: StartUpLive creates the object and ShutDownLive deletes it. Null before, after and
// in a forked child.
CMainUIGateway* g_pMainApplication = nullptr;

namespace {

// Guards the gateway pointer against start-up and shut-down racing each other.
std::mutex gLifeCycleLock;
// Set in a child that the host forked without exec: the link stays the parent's.
bool gbForkedChild = false;

// The object lives until ShutDownLive deletes it, so a host call that uses this pointer must have
// returned before that runs.
CMainUIGateway* Gateway()
{
    return g_pMainApplication;
}

// A pthread_atfork child handler. The child shares the lock files' open descriptions with the
// host, so the locks would hold the link for a host that died while the child lives on: the
// child closes its copies and forgets the gateway and the log, whose locks another thread of
// the host may have held at the fork. The child's calls answer ZARIM_NOT_INTIALISED.
void LetGoInForkedChild()
{
    // Stays set for the child's whole life. StartUpLive and ShutDownLive test it before they take
    // gLifeCycleLock, which another host thread may have held at the fork and which nobody in the
    // child would release.
    gbForkedChild = true;
    CZarimMutexPosix::LetGoInForkedChild();
    if (g_pMainApplication)
        g_pMainApplication->LetGoInForkedChild();
    g_pMainApplication = nullptr;
    gpLog = nullptr;
    gbNoLog = true;
}

// The library's load and unload steps.
struct LibraryLifeCycle
{
    LibraryLifeCycle()
    {
        // Registered before the gateway exists, so a fork at any later point finds the handler in
        // place. Nothing needs doing in the parent, hence the two null arguments.
        pthread_atfork(nullptr, nullptr, &LetGoInForkedChild);
        InitialiseLogging();
        StartUpLive();
    }
    ~LibraryLifeCycle()
    {
        // Static objects of one source file are destroyed in reverse order of their definition.
        // This object is defined last, so the lock and the host texts above still exist here, and
        // the log is still open while the gateway is torn down.
        ShutDownLive();
        ShutDownLogging();
    }
} gLibraryLifeCycle;

} // namespace

void StartUpLive()
{
    if (gbForkedChild)
        return;
    const std::lock_guard<std::mutex> lock(gLifeCycleLock);
    // A gateway that exists is kept, so a host that calls Startup after the load step gets no
    // second one.
    if (g_pMainApplication)
        return;
    // The pointer is set before Startup runs, so calls that arrive meanwhile already find the
    // gateway, while a second StartUpLive waits for the lock.
    g_pMainApplication = new CMainUIGateway();
    g_pMainApplication->Startup();
}

void ShutDownLive()
{
    if (gbForkedChild)
        return;
    const std::lock_guard<std::mutex> lock(gLifeCycleLock);
    // Deleting null does nothing, so the unload step may follow a host's own Shutdown call.
    delete g_pMainApplication;
    g_pMainApplication = nullptr;
}

void Startup()
{
    InitialiseLogging();
    StartUpLive();
}

// Ends the gateway but leaves logging on, which the unload step closes.
void Shutdown()
{
    ShutDownLive();
}

extern "C" {

eDllReturn Initialise(unsigned apiVersion, const std::string& host)
{
    // Both values must be stored before MsgInit, because the query functions passed to it answer
    // from these globals.
    g_nApiVersion = apiVersion;
    g_strHost = host;
    CMainUIGateway* gateway = Gateway();
    if (!gateway)
        return ZARIM_NOT_INTIALISED;
    const eDllReturn code = gateway->MsgInit(&internal_ApiReqInfoVersion, &internal_ApiReqInfoHost);
    // A failed handshake is wound up at once. The host gets the handshake's code, and the result
    // of MsgExit is dropped.
    if (code != ZARIM_OK)
        gateway->MsgExit();
    return code;
}

eDllReturn InitialiseEx(unsigned apiVersion, const std::string& host,
                        const std::string& pluginVersion)
{
    // Stored first, because Initialise runs the handshake that may ask for it.
    g_strPluginVersion = pluginVersion;
    return Initialise(apiVersion, host);
}

bool IsInitialised()
{
    // True as soon as Initialise has stored a nonzero version, which it does before the handshake.
    return g_nApiVersion != 0;
}

// Has the form of PfnVersionQuery, so that the gateway can ask this library as it would ask a host
// callback.
eDllReturn internal_ApiReqInfoVersion(unsigned& version, std::string& pluginVersion)
{
    version = g_nApiVersion;
    pluginVersion = g_strPluginVersion;
    return ZARIM_OK;
}

eDllReturn internal_ApiReqInfoHost(std::string& host)
{
    host = g_strHost;
    return ZARIM_OK;
}

// The gateway object outlives this call, so a later Initialise still finds it.
eDllReturn Exit()
{
    CMainUIGateway* gateway = Gateway();
    return gateway ? gateway->MsgExit() : ZARIM_NOT_INTIALISED;
}

// Params and Args come with their own parentheses, so that commas inside them do not split the
// macro's arguments. ZARIM_FORWARD(SetSceneFileZUp, MsgSetSceneFileZUp, (bool zUp), (zUp)) becomes
// SetSceneFileZUp(bool zUp), which returns gateway->MsgSetSceneFileZUp(zUp).
#define ZARIM_FORWARD(Function, Operation, Params, Args)                                        \
    eDllReturn Function Params                                                                  \
    {                                                                                           \
        CMainUIGateway* gateway = Gateway();                                                    \
        return gateway ? gateway->Operation Args : ZARIM_NOT_INTIALISED;                        \
    }

ZARIM_FORWARD(IsRunning, MsgIsRunning, (bool& running), (running))
ZARIM_FORWARD(IsVisible, MsgIsVisible, (bool& visible), (visible))
ZARIM_FORWARD(ShowMainInterface, MsgShow, (), ())
ZARIM_FORWARD(HideMainInterface, MsgHide, (), ())
ZARIM_FORWARD(EnableMainInterface, MsgEnable, (), ())
ZARIM_FORWARD(DisableMainInterface, MsgDisable, (), ())
ZARIM_FORWARD(ForceRender, MsgForceRender, (), ())
ZARIM_FORWARD(LoadProject, MsgLoadProject, (const std::string& project), (project))
ZARIM_FORWARD(SaveProject, MsgSaveProject, (std::string& project), (project))
ZARIM_FORWARD(NewProject, MsgNewProject, (eNewProjectOptions option, const std::string& path),
              (option, path))
ZARIM_FORWARD(SetSettings, MsgSetSettings, (const std::string& settingsXml), (settingsXml))
ZARIM_FORWARD(UpdateBackgroundHdrImage, MsgUpdateBackground, (const std::string& imagePath),
              (imagePath))
ZARIM_FORWARD(PositionCurrentlySelectedNode, MsgPositionLight, (float u, float v), (u, v))
ZARIM_FORWARD(SelectNodeViaEnvMapUV, MsgSelectLight, (float u, float v), (u, v))
ZARIM_FORWARD(GetCurrentNodePosition, MsgGetCurrentNodePosition, (float& u, float& v), (u, v))
ZARIM_FORWARD(SetHostRenderer, MsgSetHostRenderer,
              (const std::string& host, const std::string& renderer), (host, renderer))
ZARIM_FORWARD(GetHostRenderers, MsgGetHostRenderers, (std::string& list), (list))
ZARIM_FORWARD(SetHostRendererTransform, MsgSetHostRendererTransform,
              (bool flipLongitude, float degrees), (flipLongitude, degrees))
ZARIM_FORWARD(GetHostRendererSettings, MsgGetHostRendererSettings,
              (const std::string& host, const std::string& renderer, bool& flipLongitude,
               float& degrees),
              (host, renderer, flipLongitude, degrees))
ZARIM_FORWARD(ToggleLightPaintMode, MsgToggleLightPaintMode, (bool on), (on))
ZARIM_FORWARD(LightPaint, MsgLightPaint, (const CZARIMLightPaint& paint), (paint))
ZARIM_FORWARD(LoadScene, MsgLoadScene, (const std::string& path, bool temporary),
              (path, temporary))
ZARIM_FORWARD(SelectSceneFileCamera, MsgSelectSceneFileCamera, (const std::string& camera),
              (camera))
ZARIM_FORWARD(SetSceneFileZUp, MsgSetSceneFileZUp, (bool zUp), (zUp))
ZARIM_FORWARD(ShowRenderDialog, MsgShowRenderDlg, (std::string& fileName), (fileName))
ZARIM_FORWARD(SetProxyFormat, MsgSetProxyFormat, (eProxyFormat format), (format))
ZARIM_FORWARD(FrameBufferAvailable, MsgFrameBufferAvailable, (const CZARIMFrameBuffer& buffer),
              (buffer))
ZARIM_FORWARD(FreeMemory, MsgFreeMemory, (void* buffer), (buffer))
#undef ZARIM_FORWARD

#define ZARIM_REGISTER(Function, Type)                                                          \
    void SetCb##Function(Type callback)                                                         \
    {                                                                                           \
        if (CMainUIGateway* gateway = Gateway())                                                \
            gateway->MsgSetCb##Function(callback);                                              \
    }

ZARIM_REGISTER(RawFormat, PfnRawFormat)
ZARIM_REGISTER(LiveUpdateRaw, PfnLiveUpdateRaw)
ZARIM_REGISTER(LiveUpdateFile, PfnPath)
ZARIM_REGISTER(EnvmapUpdate, PfnPath)
ZARIM_REGISTER(HideClose, PfnNoArgs)
ZARIM_REGISTER(LightCreated, PfnLightCreated)
ZARIM_REGISTER(LightDeleted, PfnLightDeleted)
ZARIM_REGISTER(LightTransformed, PfnLightTransformed)
ZARIM_REGISTER(LightProperties, PfnLightProperties)
ZARIM_REGISTER(LightLiveUpdateRaw, PfnLightLiveUpdateRaw)
ZARIM_REGISTER(LightLiveUpdateFile, PfnLightUpdateFiles)
ZARIM_REGISTER(LightProductionRenderUpdate, PfnLightUpdateFiles)
ZARIM_REGISTER(LoadComplete, PfnNoArgs)
ZARIM_REGISTER(Thumbnail, PfnThumbnail)
ZARIM_REGISTER(LightPaintRequest, PfnLightPaintRequest)
#undef ZARIM_REGISTER

void SetCbCurrentNodeMoved(void*) {}

} // extern "C"
