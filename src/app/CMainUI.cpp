/*
 * Builds the application controller: the constructor ties the core, three render managers, the
 * settings store and the update client together, publishes the controller and its project settings
 * through globals, and finishes with the texture system. The steps depend on their order, as the
 * store must be open before settings are read.
 */
#include "app/CMainUI.h"

#include "app/CInternetUpdater.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "render/CGlowvexController.h"
#include "render/CRenderManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderSettingsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

CMainUI* gpMainApplication = nullptr;
RUZOrAvaruziVazoridu* g_pProjectSettings = nullptr;

// Members are built in the header's order, so m_core must stay declared above the render managers,
// which take its project settings.
CMainUI::CMainUI(QObject* parent)
    : QObject(parent)
    , m_pSettings(nullptr)
    , m_pInternetUpdater(nullptr)
    , m_bCheckForUpdates(true)
    , m_eStartUpMode(eSUM_Standalone)
    , m_pMainWindow(nullptr)
    , m_core(*this, *this, *this)
    , m_pMainRenderManager(
          std::make_unique<CRenderManager>(m_core.GetProjectSettings(), "Main Render Manager", *this))
    , m_pCanvasRenderManager(
          std::make_unique<CRenderManager>(m_core.GetProjectSettings(), "Canvas Render Manager", *this))
    , m_pLiveRenderManager(
          std::make_unique<CRenderManager>(m_core.GetProjectSettings(), "Live Render Manager", *this))
{
    g_pProjectSettings = &m_core.GetProjectSettings();
    RUZOrAvaruziVazoridu::SetCurrentProject(g_pProjectSettings);
    // The first controller keeps this role, whereas g_pProjectSettings above moves to each newly
    // built one.
    if (!gpMainApplication)
    {
        gpMainApplication = this;
        gpGlobalData = this;
    }
    QCoreApplication::setOrganizationName("Tessmoor");
    QCoreApplication::setOrganizationDomain("tessmoor.example");
    QCoreApplication::setApplicationName("LumerinV5");
    // QSettings picks its storage place from the organisation and application names, so these are
    // set first.
    m_pSettings = new QSettings(this);

    if (!GetSetting("UpdateServer", m_strUpdateServer))
        m_strUpdateServer = "https://updates.tessmoor.example";
    m_pInternetUpdater = new CInternetUpdater(m_strUpdateServer + "/version-check-v5.php",
                                              m_strUpdateServer + "/version-feature-v5.php");
    m_pInternetUpdater->setParent(this);

    std::string userFolder;
    QueryUserDirectory(userFolder);
    if (!userFolder.empty())
    {
        const std::string folder =
            QDir::toNativeSeparators(QString::fromStdString(userFolder) + QDir::separator())
                .toStdString();
        m_mainRenderManager.SetDebugOutputImagePath(folder);
        m_canvasRenderManager.SetDebugOutputImagePath(folder);
        m_liveRenderManager.SetDebugOutputImagePath(folder);
    }
    InitialiseTextureSystem();
}

void CMainUI::GetApplicationDirectory(std::string& folder) const
{
    // Encoded in the local 8-bit encoding, unlike the UTF-8 debug folder above; "/opt/app" becomes
    // "/opt/app/".
    folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/")
                 .toLocal8Bit()
                 .toStdString();
}
