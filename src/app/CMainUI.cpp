#include "app/CMainUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

CMainUI::CMainUI(QObject* parent)
    : QObject(parent)
    , m_pSettings(nullptr)
{
    QCoreApplication::setOrganizationName("Tessmoor");
    QCoreApplication::setOrganizationDomain("tessmoor.example");
    QCoreApplication::setApplicationName("LumerinV5");
    m_pSettings = new QSettings(this);
}

CMainUI::~CMainUI() = default;

void CMainUI::GetApplicationDirectory(std::string& folder) const
{
    folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/")
                 .toLocal8Bit()
                 .toStdString();
}
