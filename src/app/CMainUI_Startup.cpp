// Start-up and shut-down of the controller: texture system, render managers, the main window
// with its docks and menus, the splash and the host link.
#include "app/CMainUI.h"

#include "core/CLiveSettings.h"
#include "hostlink/CZarimApiInterface.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "render/CGlowvexController.h"
#include "render/CRenderManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightPaintController.h"
#include "kit/CZarimMainWindow.h"
#include "render/CColorIoControl.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "views/CRenderSettingsView.h"

#include <OpenImageIO/texture.h>

#include <QAction>
#include <QApplication>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

// Brings the controller up in stages and takes it down again. Startup builds the core, render
// managers, window, host interface and docks in that order; StartupGui then shows the window and
// opens a project, and needs a Startup that succeeded because it uses the window without a test.
// The destructor calls Cleanup, as does Startup when a dock fails, so Cleanup must stand being run
// twice. Pointers to this object or its members are handed to CLiveSettings, CPictureDecoder and
// the topmost handler, and have to be withdrawn before the object goes.
Q_DECLARE_METATYPE(std::string)

namespace
{
// Both waits are sleeps on the calling thread: with a splash, ShowSplash and CloseSplash together
// hold StartupGui for at least 500 + 2000 = 2500 ms.
const int kSplashShowMs = 500;
const int kSplashHoldMs = 2000;

// Every type the host link's queued signals carry.
void RegisterHostLinkTypes()
{
    // A queued signal copies its arguments into an event, and Qt can do that only for types
    // registered under the name used in the signal's signature. A new argument type has to be
    // added here, or its queued delivery fails.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<STDSTR_PTR>("STDSTR_PTR");
    qRegisterMetaType<BOOL_PTR>("BOOL_PTR");
    qRegisterMetaType<RETVAL_PTR>("RETVAL_PTR");
    qRegisterMetaType<eRawFormat>("eRawFormat");
    qRegisterMetaType<eProxyFormat>("eProxyFormat");
    qRegisterMetaType<eZARIMLightType>("eZARIMLightType");
    qRegisterMetaType<eZARIMLightFalloff>("eZARIMLightFalloff");
    qRegisterMetaType<eExportFileTypes>("eExportFileTypes");
    qRegisterMetaType<eLightPaintMode>("eLightPaintMode");
    qRegisterMetaType<eZARIMLightImageDataFormat>("eZARIMLightImageDataFormat");
    qRegisterMetaType<eZARIMThumbnailType>("eZARIMThumbnailType");
    qRegisterMetaType<eZARIMLightPaintOperation>("eZARIMLightPaintOperation");
    qRegisterMetaType<Imath::V2f>("Imath::V2f");
    qRegisterMetaType<Imath::V3f>("Imath::V3f");
    qRegisterMetaType<const CCacheColour*>("const CCacheColour*");
}

void LogTextureStats(OIIO::TextureSystem* textures)
{
    if (textures)
        qWarning("%s", textures->getstats(5, true).c_str());
}
} // namespace

CMainUI::~CMainUI()
{
    // The project's nodes go with the members below; the host hears nothing of that. The host
    // link goes first: its blocks are released even if a worker below never ends.
    m_bClosing = true;
    delete m_pApiInterface;
    // Cleared because the test installed by InitialiseTextureSystem can still read it until
    // ShutdownTextureSystem withdraws the observer.
    m_pApiInterface = nullptr;
    LogTextureStats(CSharedTextureSystem::AccessTextureCache());
    if (m_pGlowvexController)
        m_pGlowvexController->Shutdown();
    // Render work stops before the window and the texture system go, and the statistics above are
    // read while the texture system still exists.
    ShutdownRenderManagers();
    Cleanup();
    ShutdownTextureSystem();
    // Withdrawn only if it is still this object, so a registration made by another stays in place.
    if (CLiveSettings::sm_cSettings.m_pCallbacks == this)
        CLiveSettings::sm_cSettings.m_pCallbacks = nullptr;
    if (gpMainApplication == this)
    {
        gpMainApplication = nullptr;
        gpGlobalData = nullptr;
        SetApplicationTopmostHandler(nullptr);
    }
}

QWidget* CMainUI::GetMainWindow() const
{
    return m_pZarimMainWindow;
}

void CMainUI::InitialiseTextureSystem()
{
    CSharedTextureSystem::InitialiseTextureSystem();
    ApplyPictureDecodeLimits();
    // A picture the request being answered asked for is given up when that request's host
    // goes, unless a project is read: its load completes whole.
    m_PictureWait.GiveUpWhen([this] {
        // Evaluated at each check, so the host interface may be made later, in StartupApi; until
        // then the answer is false and this test gives up no wait.
        return !m_bReadingProject && m_pApiInterface && m_pApiInterface->IsRequesterGone();
    });
    CPictureDecoder::SetWaitObserver(&m_PictureWait);
}

void CMainUI::ShutdownTextureSystem()
{
    // Comes first because the decoder was given the address of a member of this object.
    CPictureDecoder::SetWaitObserver(nullptr);
    qDebug("Shutting down texture system");
    CSharedTextureSystem::ShutdownTextureSystem();
}

void CMainUI::DumpTextureSystemState()
{
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    if (!textures)
        return;
    const std::string dashes(50, '-');
    qWarning("Texture cache settings:");
    qWarning("%s", dashes.c_str());
    for (const char* name : {"max_open_files", "searchpath", "max_memory_MB", "autotile",
                             "autoscanline", "automip", "forcefloat", "substitute_image"})
    {
        const std::string key(name);
        // These two attributes hold strings and the others are read as int, so a string attribute
        // added to the list has to be named here as well. The pointer received belongs to
        // OpenImageIO and is not freed.
        if (key == "searchpath" || key == "substitute_image")
        {
            char* value = nullptr;
            textures->getattribute(key, OIIO::TypeDesc::STRING, &value);
            qWarning(" -%s: %s", name, value ? value : "");
        }
        else
        {
            int value = 0;
            textures->getattribute(key, value);
            qWarning(" -%s: %d", name, value);
        }
    }
    qWarning("%s", "");
    LogTextureStats(textures);
    qWarning("%s", dashes.c_str());
}

void CMainUI::InitialiseRenderManagers()
{
    qDebug("Initialising Render Managers");
    for (CRenderManager* manager :
         {&m_mainRenderManager, &m_canvasRenderManager, &m_liveRenderManager})
    {
        manager->SetColourProcessorBuilder(&CColorIoControl::UpdateColourSpaceTransform);
        manager->Startup();
        // Queued, so nodes are freed from this object's event loop and not inside the manager's
        // own emit.
        connect(manager, &CRenderManager::signalQueueEmpty, this, &CMainUI::FreeUnreachableNodes,
                Qt::QueuedConnection);
    }
    // Connected after the loop above, so for these two managers the nodes are freed before the
    // previews are refreshed. The main manager triggers no refresh here.
    for (CRenderManager* manager : {&m_canvasRenderManager, &m_liveRenderManager})
        connect(manager, &CRenderManager::signalQueueEmpty, this, &CMainUI::RefreshHeldPreviews,
                Qt::QueuedConnection);
    m_bRenderManagersStarted = true;
}

void CMainUI::ShutdownRenderManagers()
{
    qDebug("Shutting down Render Managers");
    // Managers never started hold no job; without an application object (after
    // "removesettings") there is no thread pool to wait for either.
    if (!m_bRenderManagersStarted)
        return;
    // Cleared first, so a second call returns at the test above.
    m_bRenderManagersStarted = false;
    m_mainRenderManager.Shutdown();
    m_liveRenderManager.Shutdown();
    m_canvasRenderManager.Shutdown();
}

bool CMainUI::Startup(eStartUpMode mode)
{
    m_eStartUpMode = mode;
    m_core.Startup();
    DumpTextureSystemState();
    m_core.GetProjectSettings().SetLiveMode(mode);
    CLiveSettings::sm_cSettings.m_pCallbacks = this;
    InitialiseRenderManagers();
    InitialiseProductionRender();

    m_pZarimMainWindow = new CZarimMainWindow(nullptr, "MW", *this);
    m_pMainWindow = m_pZarimMainWindow;
    if (!connect(m_pZarimMainWindow, &CZarimMainWindow::itemCloseEventRaised, this,
                 &CMainUI::slotMenuProjectExit) ||
        !connect(m_pZarimMainWindow, &CZarimMainWindow::itemHideEventRaised, this,
                 &CMainUI::slotMinimiseMainWindow) ||
        !connect(m_pZarimMainWindow, &CZarimMainWindow::itemShowEventRaised, this,
                 &CMainUI::slotRestoreMainWindow))
        return false;
    if (gpMainApplication == this)
        SetApplicationTopmostHandler(this);

    m_pSplash = new QSplashScreen(QPixmap(":/res/splash.png"), Qt::WindowStaysOnTopHint);

    // A failure here does not stop the start: the window and docks are still built, and the answer
    // is returned at the very end.
    const bool apiStarted = StartupApi(mode == eSUM_Live || mode == eSUM_Slave);
    LoadPresets();

    m_pZarimMainWindow->setDockOptions(m_pZarimMainWindow->dockOptions() |
                                       QMainWindow::AllowNestedDocks);
    m_pZarimMainWindow->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);

    // The chain runs in order and stops at the first failure, leaving the later parts unbuilt;
    // Cleanup then deletes the window.
    if (!InitToolBar() || !InitColourPicker() || !InitLuminosityPicker() ||
        !InitColourGradientPicker() || !InitCustomFalloffPicker() || !InitialiseDockingPresets() ||
        !InitialiseGlowvex() || !InitialiseDockingLightList() ||
        !InitialiseDockingLightProperties() || !InitialiseDockingCanvas() ||
        !InitialiseDockingLightControls() || !InitialiseDockingNodePreview() ||
        !InitNonMenuAppicationShortcuts() || !InitMainMenu())
    {
        Cleanup();
        return false;
    }
    LoadHostRendererPresetData();

    const bool hosted = mode == eSUM_Live || mode == eSUM_Slave;
    m_bAlwaysOnTop = hosted;
    unsigned value = 0;
    // Hosted and standalone runs keep separate keys. With nothing stored a hosted run is on top
    // and a standalone one is not; a stored 0 turns it off, any other number on.
    if (GetSetting(hosted ? "GlOnTopLive" : "GlOnTop", value))
        m_bAlwaysOnTop = value != 0;
    if (GetSetting("GlCheckForUpdates", value))
        m_bCheckForUpdates = value != 0;
    return apiStarted;
}

bool CMainUI::StartupGui()
{
    ShowSplash();
    CloseSplash();
    // Done before ShowWindow, so that the window first appears in its saved place.
    m_pZarimMainWindow->RestoreSavedGeometryAndState();
    ShowWindow(true);
    StartupGlowvex();
    UpdateTitleText();
    // Read before LoadStartupProjects, so that a change made there to these two strings cannot
    // bring in the gradient project on top of a loaded one.
    const bool projectWaiting = !m_strStartupProject.empty() || !m_strParkedProjectFile.empty();
    LoadStartupProjects();
    m_bGuiStarted = true;
    m_core.SetForceRenderState(true);
    if (m_pActionAlwaysOnTop)
        m_pActionAlwaysOnTop->setChecked(m_bAlwaysOnTop);
    SyncCanvasMenuChecks();
    if (m_bAlwaysOnTop)
        SetApplicationTopmost(true);
    InitialiseOnlineUpdater();
    CheckOCIOValid();
    ApplyPictureDecodeLimits();
    if (!projectWaiting)
        NewGradientProject();
    if (m_bCheckForUpdates)
        SendStatsPresetStatus();
    return true;
}

void CMainUI::ShowSplash()
{
    if (!m_pSplash)
        return;
    m_pSplash->show();
    // The sleep that follows blocks the event loop, so the splash has to be painted now.
    QCoreApplication::processEvents();
    QThread::msleep(kSplashShowMs);
}

void CMainUI::UpdateSplash(QPixmap& picture)
{
    if (!m_pSplash)
        return;
    m_pSplash->setPixmap(picture);
    m_pSplash->show();
    QCoreApplication::processEvents();
    QThread::msleep(kSplashHoldMs);
}

void CMainUI::CloseSplash()
{
    if (!m_pSplash)
        return;
    QThread::msleep(kSplashHoldMs);
    // With a null window, finish closes the splash without waiting for a window to appear; the
    // object itself lives until Cleanup.
    m_pSplash->finish(nullptr);
}

void CMainUI::Cleanup()
{
    PurgeRawTempFiles();
    if (!m_strParkedProjectFile.empty())
    {
        std::remove(m_strParkedProjectFile.c_str());
        // Cleared so that a second run of Cleanup does not try to remove the file again.
        m_strParkedProjectFile.clear();
    }
    delete m_pSplash;
    m_pSplash = nullptr;
    if (m_pZarimMainWindow)
    {
        SetApplicationTopmostHandler(nullptr);
        delete m_pZarimMainWindow;
        m_pZarimMainWindow = nullptr;
        m_pMainWindow = nullptr;
        // Deleting the window deletes its child widgets, so the pointers kept to them have to be
        // dropped as well.
        ForgetMainWindowChildren();
    }
}

bool CMainUI::StartupApi(bool connectApi)
{
    RegisterHostLinkTypes();
    if (!m_pApiInterface)
    {
        m_pApiInterface = new CZarimApiInterface(this, *this, *this, *this);
        m_pApiInterface->SetRequestCanceller(this);
    }
    // Without a host to follow, the interface is still started, but none of the connections below
    // are made.
    if (!connectApi)
        return m_pApiInterface->Startup();

    CZarimApiInterface* api = m_pApiInterface;
    // From here on a failed connect returns false before the interface's own Startup, so it starts
    // only with every connection in place. Connections already made stay until the interface is
    // deleted.
    if (!connect(this, &CMainUI::signalZARIM_Pingback, api,
                 &CZarimApiInterface::slotZARIM_Pingback) ||
        !ConnectHostNotifications(*api))
    {
        qDebug("Failed to connect API signals - phase 1");
        return false;
    }
    // Queued, so the error slots run from the event loop and not inside the interface code that
    // raised the error.
    if (!connect(api, &CZarimApiInterface::signalListeningError, this,
                 &CMainUI::slotListeningError, Qt::QueuedConnection) ||
        !connect(api, &CZarimApiInterface::signalBroadcastError, this,
                 &CMainUI::slotBroadcastError, Qt::QueuedConnection))
    {
        qDebug("Failed to connect API signals - phase 2");
        return false;
    }
    if (!connect(api, &CZarimApiInterface::signalZARIM_MSG_INIT, this,
                 &CMainUI::slotZARIM_MSG_INIT) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_INIT_EX, this,
                 &CMainUI::slotZARIM_MSG_INIT_EX) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_ISRUNNING, this,
                 &CMainUI::slotZARIM_MSG_ISRUNNING) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_SHOW, this,
                 &CMainUI::slotZARIM_MSG_SHOW) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_HIDE, this,
                 &CMainUI::slotZARIM_MSG_HIDE) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_ISVISIBLE, this,
                 &CMainUI::slotZARIM_MSG_ISVISIBLE) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_ENABLE, this,
                 &CMainUI::slotZARIM_MSG_ENABLE) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_DISABLE, this,
                 &CMainUI::slotZARIM_MSG_DISABLE) ||
        !connect(api, &CZarimApiInterface::signalZARIM_MSG_EXIT, this,
                 &CMainUI::slotZARIM_MSG_EXIT))
    {
        qDebug("Failed to connect API signals - phase 3");
        return false;
    }
    if (!ConnectProductionRenderRequests(*api) || !ConnectHostRequests(*api))
    {
        qDebug("Failed to connect API signals - phase 3");
        return false;
    }
    return m_pApiInterface->Startup();
}
