// The main window as a whole: show, hide, enable, title, About texts and stay-on-top.
#include "app/CMainUI.h"

#include "hostlink/CZarimApiInterface.h"
#include "render/CGlowvexController.h"
#include "kit/CZarimDlg.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimMainWindow.h"
#include "kit/CZarimShortcut.h"
#include "kit/CZarimToolbar.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>

// Does nothing without a main window. Hiding stores the position that the next showing reads back,
// and it is taken while the window is still on screen.
void CMainUI::ShowWindow(bool show)
{
    if (!m_pZarimMainWindow)
        return;
    if (show)
    {
        UpdateTitleText();
        QPoint position;
        // QPoint starts as (0, 0), so moving without a stored position would send the window to
        // the corner of the screen.
        if (m_pZarimMainWindow->ReadSettings(position))
            m_pZarimMainWindow->move(position);
        m_pZarimMainWindow->show();
        m_pZarimMainWindow->raise();
        // Passes the remembered flag back in, which brings toolbars, shortcuts and the menu bar in
        // line with it.
        EnableGUI(m_bGuiEnabled);
    }
    else
    {
        m_pZarimMainWindow->WriteSettings(m_pZarimMainWindow->pos());
        m_pZarimMainWindow->hide();
    }
}

// The flag is kept even while there is no main window. A call made that early reaches the menu bar
// later, when ShowWindow passes the flag in again.
void CMainUI::EnableGUI(bool enable)
{
    m_bGuiEnabled = enable;
    if (CZarimDockingWidget::m_bDockingWindowsEnabled != enable)
        CZarimDockingWidget::EnableDockingWindows(enable);
    CZarimToolbar::EnableAll(enable);
    CZarimShortcut::EnableAll(enable);
    if (m_pZarimMainWindow)
    {
        if (QMenuBar* bar = m_pZarimMainWindow->menuBar())
            bar->setEnabled(enable);
        if (enable)
        {
            CanvasUpdateOverlay(true, true, true);
            m_pZarimMainWindow->repaint();
        }
    }
}

void CMainUI::RefreshGui()
{
    if (m_pZarimMainWindow)
        m_pZarimMainWindow->repaint();
}

void CMainUI::slotMinimiseMainWindow()
{
    CZarimDlg::HideAll();
}

void CMainUI::slotRestoreMainWindow()
{
    CZarimDlg::RestoreAll();
}

// In live mode the host has to answer first: without an interface or an answer the text is empty,
// even if the project settings hold a name. Once it answers, the settings text wins and the host's
// own string is the fallback.
std::string CMainUI::GetHostTitleText()
{
    const std::string hostAndRenderer = m_core.GetProjectSettings().GetCurrentHostAndRenderer();
    if (m_eStartUpMode != eSUM_Live)
        return hostAndRenderer;
    std::string host;
    if (!m_pApiInterface || !m_pApiInterface->GetHostString(host))
        return std::string();
    return hostAndRenderer.empty() ? host : hostAndRenderer;
}

// Version 0 means unknown: it reads as unavailable outside live and slave mode, and as not yet
// opened within them. Version 5 in live mode with settings text "H" gives "Render View: v5 [H]".
std::string CMainUI::GetGlowvexTitleText()
{
    const bool hosted = m_eStartUpMode == eSUM_Live || m_eStartUpMode == eSUM_Slave;
    if (!m_pGlowvexController)
        return m_eStartUpMode == eSUM_Live ? GetHostTitleText() : "Render View Unavailable ";
    const unsigned version = m_pGlowvexController->GetGlowvexVersion();
    if (version == 0 && !hosted)
        return "Render View Unavailable ";
    std::string text = version != 0 ? "Render View: v" + std::to_string(version) + " "
                                    : "Render View: <Version Unknown Until Opened> ";
    const std::string hostAndRenderer = m_core.GetProjectSettings().GetCurrentHostAndRenderer();
    if (hosted && !hostAndRenderer.empty())
        text += "[" + hostAndRenderer + "]";
    return text;
}

// Hands back the path through fullPath and returns the bare file name: "/work/demo.txt" gives
// "demo.txt". Both are empty when no project file is set.
std::string CMainUI::GetCurrentQmbTitleText(std::string& fullPath) const
{
    fullPath = m_strProjectFile;
    if (fullPath.empty())
        return std::string();
    return QFileInfo(QString::fromStdString(fullPath)).fileName().toStdString();
}

// The log line is built before host and project are added to title, and is written even without a
// window. With "App", host "H" and project "p" the window shows "App [H] - p".
void CMainUI::UpdateTitleText()
{
    std::string title;
    m_core.GetBasicAppTitleText(title, false);
    const std::string glowvex = GetGlowvexTitleText();
    std::string fullPath;
    const std::string project = GetCurrentQmbTitleText(fullPath);
    std::string details = "Version & Connection Details: " + title + "- " + glowvex;
    if (!project.empty())
        details += "- " + project;
    qDebug("%s", details.c_str());

    const std::string host = GetHostTitleText();
    if (!host.empty())
        title += " [" + host + "]";
    if (!project.empty())
        title += " - " + project;
    if (m_pZarimMainWindow)
        m_pZarimMainWindow->setWindowTitle(QString::fromStdString(title));
}

// Fills five entries in a fixed order. Missing values still take their place, as "N/A" or an empty
// path, so an index keeps its meaning.
void CMainUI::GetAboutTexts(std::vector<std::string>& texts)
{
    texts.clear();
    std::string title;
    m_core.GetBasicAppTitleText(title, true);
    texts.push_back(title);
    texts.push_back(m_strPluginVersion.empty()
                        ? std::string("Current Plugin Version: N/A")
                        : "Current Plugin: " + m_strPluginName + " - v" + m_strPluginVersion);
    texts.push_back(GetGlowvexTitleText());
    std::string fullPath;
    GetCurrentQmbTitleText(fullPath);
    texts.push_back(fullPath);
    if (m_uDllApiVersion != 0 && m_uHostApiVersion != 0)
        texts.push_back("API Versions: " + std::to_string(kMainAppApiVersion) + " [MainApp] - " +
                        std::to_string(m_uDllApiVersion) + " [DLL] - " +
                        std::to_string(m_uHostApiVersion) + " [Host]");
    else
        texts.push_back("API Version: N/A");
}

// Returns the state before the call, not the new one: switching from off to on returns false.
bool CMainUI::SetApplicationTopmost(bool topmost)
{
    if (!m_pZarimMainWindow)
        return false;
    const bool current = m_pZarimMainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (topmost == current)
        return current;
    qDebug("Setting app to be:%s", topmost ? "topmost" : "not topmost");
    m_pZarimMainWindow->WriteSettings(m_pZarimMainWindow->pos());
    // Qt hides a visible window when its flags change, so the position is saved first and the
    // window is moved back and shown afterwards.
    m_pZarimMainWindow->hide();
    m_pZarimMainWindow->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    QPoint position;
    if (m_pZarimMainWindow->ReadSettings(position))
        m_pZarimMainWindow->move(position);
    m_pZarimMainWindow->show();
    CZarimDlg::SetAllTopmost(topmost);
    m_bAlwaysOnTop = topmost;
    // Standalone mode has its own key, so its choice does not overwrite that of the other modes.
    SetSetting(m_eStartUpMode == eSUM_Standalone ? "GlOnTop" : "GlOnTopLive",
               topmost ? 1u : 0u);
    return current;
}

void CMainUI::slotMenuProjectToggleAlwaysOnTop()
{
    if (m_pActionAlwaysOnTop)
        SetApplicationTopmost(m_pActionAlwaysOnTop->isChecked());
}
