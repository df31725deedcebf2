// Help > About and the preferences command, with what the program does after the preferences'
// OK.
#include "app/CMainUI.h"

#include "dialogs/CAboutDlg.h"
#include "dialogs/CApplicationProperties.h"
#include "kit/CErrorDialog.h"
#include "kit/CZarimMainWindow.h"
#include "render/CColorIoControl.h"
#include "render/CRenderManager.h"
#include "views/CCanvasView.h"

// Index 4 is read unconditionally, so GetAboutTexts has to supply at least five entries. Entry 3
// is not used: the current project's title is passed in that position.
void CMainUI::slotMenuHelpAbout()
{
    std::vector<std::string> texts;
    GetAboutTexts(texts);
    std::string fullPath;
    const std::string projectName = GetCurrentQmbTitleText(fullPath);
    CAboutDlg about("MW", m_pZarimMainWindow, *this);
    if (!about.Startup(texts[0], texts[1], texts[2], projectName, texts[4])) {
        qWarning("The About box could not be built");
        return;
    }
    about.exec();
}

void CMainUI::slotMenuProjectPreferences()
{
    CApplicationProperties preferences("MW", m_pZarimMainWindow, *this, *this, *this);
    if (!preferences.Startup()) {
        CErrorDialog::ShowError(m_pZarimMainWindow,
                                "Critical Internal Error: Failed to initialise preferences "
                                "panel.\n\nPlease contact support.",
                                CErrorDialog::EDF_NONE);
        return;
    }
    // A result of 1 is Qt's accepted code; any other result skips ApplyPreferences.
    if (preferences.exec() == 1)
        ApplyPreferences();
}

void CMainUI::ApplyPreferences()
{
    // All three managers are paused before the texture cache size, decode limits and colour setup
    // change, and resume only once the canvas and area lights have been updated. A return added in
    // between would leave them paused.
    m_mainRenderManager.PauseJobManager();
    m_canvasRenderManager.PauseJobManager();
    m_liveRenderManager.PauseJobManager();
    CSharedTextureSystem::UpdateOIIOTextureCacheSize(*this);
    ApplyPictureDecodeLimits();
    m_core.UpdateOCIOConfig();
    CColorIoControl::UpdateColourTransforms();
    unsigned resolution = 0;
    // The canvas gets half the proxy resolution, so 2048 becomes 1024. If the query fails, gives
    // zero, or there is no canvas view, a plain canvas update is made instead.
    if (QueryProxyImageResolution(resolution) != eST_Failed && resolution != 0 &&
        m_NodeViews.m_pCanvas)
        m_NodeViews.m_pCanvas->UpdateLiveResolution(resolution / 2);
    else
        UpdateCanvas(false, false);
    UpdateAreaLightVisibility();
    m_mainRenderManager.UnpauseRenderManager();
    m_canvasRenderManager.UnpauseRenderManager();
    m_liveRenderManager.UnpauseRenderManager();
    SetToPotentialInvalidViewState();
}
