/*
 * Accepts a project path until the GUI has started, then loads it ahead of the parked project.
 */
#include "app/CMainUI.h"

void CMainUI::SetStartupProject(std::string path)
{
    if (!m_bGuiStarted)
        m_strStartupProject = std::move(path);
}

void CMainUI::LoadStartupProjects()
{
    if (!m_strStartupProject.empty())
        LoadProject(m_strStartupProject);
    LoadParkedProject();
}
