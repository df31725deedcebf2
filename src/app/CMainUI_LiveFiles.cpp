#include "app/CMainUI.h"

#include <QDir>

#include <cstdlib>
#include <string>

void CMainUI::GetNewRawFilename(std::string& path, eExportFileTypes type, bool card)
{
    std::string proxy;
    QueryProxyImageDirectory(proxy);
    if (proxy.empty() || (type != eEFT_OpenEXR && type != eEFT_RadianceHDR))
        return;
    const QString folder = QString::fromLocal8Bit((proxy + "ZarimBuckets").c_str());
    if (!QDir().mkpath(folder))
        return;
    const std::string name = std::string(card ? "ZarimTempRawCardFile" : "ZarimTempRawFile") +
                             std::to_string(std::rand()) +
                             (type == eEFT_RadianceHDR ? ".hdr" : ".exr");
    path = QDir::toNativeSeparators(folder).toLocal8Bit().toStdString() +
           QDir::separator().toLatin1() + name;
}

void CMainUI::GetNewRawFilenames(std::string& first, std::string& second, eExportFileTypes type,
                                 bool card)
{
    GetNewRawFilename(first, type, card);
    GetNewRawFilename(second, type, card);
}
