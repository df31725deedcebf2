#include "app/CMainUI.h"

#include "app/CInternetUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

CMainUI::CMainUI(QObject* parent)
    : QObject(parent)
    , m_pSettings(nullptr)
    , m_pInternetUpdater(nullptr)
    , m_bCheckForUpdates(true)
    , m_eStartUpMode(eSUM_Standalone)
    , m_pMainWindow(nullptr)
{
    QCoreApplication::setOrganizationName("Tessmoor");
    QCoreApplication::setOrganizationDomain("tessmoor.example");
    QCoreApplication::setApplicationName("LumerinV5");
    m_pSettings = new QSettings(this);

    if (!GetSetting("UpdateServer", m_strUpdateServer))
        m_strUpdateServer = "https://updates.tessmoor.example";
    m_pInternetUpdater = new CInternetUpdater(m_strUpdateServer + "/version-check-v5.php",
                                              m_strUpdateServer + "/version-feature-v5.php");
    m_pInternetUpdater->setParent(this);
}

CMainUI::~CMainUI() = default;

void CMainUI::GetApplicationDirectory(std::string& folder) const
{
    folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/")
                 .toLocal8Bit()
                 .toStdString();
}
