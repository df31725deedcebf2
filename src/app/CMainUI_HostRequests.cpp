// The host's requests of the start-up and window family, and what the host link asks of the
// controller.
#include "app/CMainUI.h"

#include "app/CMainApplication.h"
#include "kit/CErrorDialog.h"

#include <QCoreApplication>
#include <QWidget>

void CMainUI::slotListeningError(const std::string& text)
{
    CErrorDialog::ShowError(m_pMainWindow, "Connection Error: " + text, CErrorDialog::EDF_CENTRE);
}

void CMainUI::slotBroadcastError(const std::string& text)
{
    CErrorDialog::ShowError(m_pMainWindow, "Connection Error: " + text, CErrorDialog::EDF_CENTRE);
}

void CMainUI::slotZARIM_MSG_INIT(RETVAL_PTR result, const unsigned int version, std::string host)
{
    m_uHostApiVersion = version;
    qDebug("Host initialised: %s", host.c_str());
    UpdateTitleText();
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_INIT_EX(RETVAL_PTR result, const unsigned int hostApiVersion,
                                    const unsigned int dllApiVersion, std::string host,
                                    std::string pluginVersion)
{
    m_uHostApiVersion = hostApiVersion;
    m_uDllApiVersion = dllApiVersion;
    m_strPluginName = host;
    m_strPluginVersion = pluginVersion;
    UpdateTitleText();
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_ISRUNNING(RETVAL_PTR result, BOOL_PTR running)
{
    *running = true;
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_SHOW(RETVAL_PTR result)
{
    if (!m_pMainWindow)
    {
        *result = ZARIM_CANNOT_DO_FUNCTION_NOW;
        return;
    }
    if (!m_bGuiStarted)
        StartupGui();
    else
        ShowWindow(true);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_HIDE(RETVAL_PTR result)
{
    ShowWindow(false);
    *result = m_pMainWindow ? ZARIM_OK : ZARIM_CANNOT_DO_FUNCTION_NOW;
}

void CMainUI::slotZARIM_MSG_ISVISIBLE(RETVAL_PTR result, BOOL_PTR visible)
{
    *visible = m_pMainWindow && m_pMainWindow->isVisible();
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_ENABLE(RETVAL_PTR result)
{
    EnableGUI(true);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_DISABLE(RETVAL_PTR result)
{
    EnableGUI(false);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_EXIT(RETVAL_PTR result)
{
    *result = ZARIM_OK;
}

void CMainUI::SetLiveDoesNotSupportRawUpdates()
{
    m_bRawUpdatesSupported = false;
}

unsigned int CMainUI::GetNewLiveUpdateCounter()
{
    return ++m_uLiveUpdateCounter;
}

unsigned int CMainUI::GetLastLiveUpdateCounter()
{
    return m_uLiveUpdateCounter;
}

bool CMainUI::DoesLiveSupportRawUpdates()
{
    return m_bRawUpdatesSupported;
}

bool CMainUI::ShouldThisRawUpdateMemoryBeDeleted(const CCacheColour*)
{
    return false;
}

bool CMainUI::IsInLiveMode()
{
    return m_eStartUpMode == eSUM_Live || m_eStartUpMode == eSUM_Slave;
}

void CMainUI::NotifyAreaLightCreated(CLightNodeBase&, eZARIMLightType, bool) {}
void CMainUI::NotifyAreaLightDeleted(CLightNodeBase&) {}
void CMainUI::CheckForAreaLightNotifyLightTransformed(CLightNodeBase&) {}
void CMainUI::CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase&) {}
void CMainUI::UpdateAreaLightVisibility() {}

bool CMainUI::ExportRawDataToHdr(int, int, const CCacheColour*, const std::string& path,
                                 eRawFileFormatFlags)
{
    qDebug("Raw export not available yet: %s", path.c_str());
    return false;
}

std::string CMainUI::GetApplicationName()
{
    return gstrApplicationName;
}

std::string CMainUI::GetVersion(bool longForm)
{
    return longForm ? gstrVersion : gstrVersionShort;
}
