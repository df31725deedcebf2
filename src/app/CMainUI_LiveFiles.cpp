// Temporary live-update files: named in the proxy image directory's "ZarimBuckets" folder,
// remembered, and deleted at shut-down.
#include "app/CMainUI.h"

#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDir>
#include <QFileInfo>

#include <string>

std::string CMainUI::GetRawFileFolder() const
{
    std::string proxy;
    QueryProxyImageDirectory(proxy);
    return proxy.empty() ? std::string() : RUZOrAvaruziVazoridu::GetRawLiveTempDir(proxy);
}

void CMainUI::GetNewRawFilename(std::string& path, eExportFileTypes type, bool card)
{
    std::string proxy;
    QueryProxyImageDirectory(proxy);
    if (proxy.empty() || (type != eEFT_OpenEXR && type != eEFT_RadianceHDR))
        return;
    std::string folder;
    std::string file;
    if (!m_core.GetProjectSettings().GetNewRawLiveTempFile(
            proxy, std::string(1, QDir::separator().toLatin1()), folder, file, type, card))
        return;
    if (!QDir().mkpath(QString::fromLocal8Bit(folder.c_str())))
        return;
    {
        const std::lock_guard<std::mutex> lock(m_rawFilesMutex);
        m_setRawFiles.insert(file);
    }
    path = file;
}

void CMainUI::GetNewRawFilenames(std::string& first, std::string& second, eExportFileTypes type,
                                 bool card)
{
    GetNewRawFilename(first, type, card);
    GetNewRawFilename(second, type, card);
}

void CMainUI::PurgeRawTempFiles()
{
    const std::string folder = GetRawFileFolder();
    std::set<std::string> files;
    {
        const std::lock_guard<std::mutex> lock(m_rawFilesMutex);
        files.swap(m_setRawFiles);
    }
    if (folder.empty())
        return;
    // Only the names this program handed out, and only where they are still plain files: a
    // link or a file someone else put there stays.
    for (const std::string& file : files)
    {
        const QFileInfo info(QString::fromLocal8Bit(file.c_str()));
        if (info.isFile() && !info.isSymLink())
            QFile::remove(info.filePath());
    }
    QDir().rmdir(QString::fromLocal8Bit(folder.c_str()));
}
