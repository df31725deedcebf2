// Temporary bodies of operations that other command families provide.
#include "app/CMainUI.h"

#include <QDockWidget>
#include <QSaveFile>

#include <memory>

bool CMainUI::SaveProject(const std::string& path)
{
    char* text = nullptr;
    unsigned size = 0;
    if (!m_core.SaveProject(&text, size))
        return false;
    const std::unique_ptr<char[]> buffer(text);
    QSaveFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(buffer.get(), size) == qint64(size) &&
           file.commit();
}

void CMainUI::ShowGlowvexDlg(bool show)
{
    if (QDockWidget* dock = GetDock("Render View"))
        dock->setVisible(show);
    UpdateTitleText();
}

eDllReturn CMainUI::UpdateLiveData(const CLiveRenderData&, const CLiveRenderData&)
{
    return ZARIM_OK;
}

void CMainUI::LiveCardUpdateComplete(CLiveRenderSettingsAreaLight&) {}
