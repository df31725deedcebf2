// The host's requests of the start-up and window family, and what the host link asks of the
// controller.
#include "app/CMainUI.h"

#include "app/CMainApplication.h"
#include "hostlink/CZarimApiInterface.h"
#include "kit/CErrorDialog.h"
#include "kit/CZarimDlg.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimMainWindow.h"
#include "render/CRenderManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace
{
// Both bounds are inclusive: a host that speaks version 5 or 15 is taken, 4 and 16 are answered
// with ZARIM_UNSUPPORTED_VERSION.
const unsigned kOldestHostApiVersion = 5;
const unsigned kNewestHostApiVersion = 15;
// Counted in bytes, not characters, and inclusive: a name of 256 bytes passes, one of 257 is a
// parameter error.
const size_t kLongestHostName = 256;
} // namespace

void CMainUI::slotListeningError(const std::string& text)
{
    ShowHostLinkError("Connection Error: " + text);
}

void CMainUI::slotBroadcastError(const std::string& text)
{
    ShowHostLinkError("Broadcast Error: " + text);
}

// The counter holds the whole state: 0 means no box is up or due, 1 means one box and nothing held
// back, and n means n - 1 messages were held back. Both error slots come through here, so a
// listening error also silences a broadcast error while its box is open.
void CMainUI::ShowHostLinkError(const std::string& message)
{
    // While one link error is shown or waits to be, further ones are only logged and counted,
    // so a broken link raises one box, not one per message.
    if (m_uHostLinkErrorsWhileShown > 0)
    {
        // Example: three more errors during one box take the counter from 1 to 4, and closing the
        // box logs 3.
        ++m_uHostLinkErrorsWhileShown;
        qDebug("Not shown: %s", message.c_str());
        return;
    }
    // Set before the box is raised, so an error that arrives while it is being opened already
    // finds the counter above 0 and raises no second box.
    m_uHostLinkErrorsWhileShown = 1;
    // The closing callback may run after this object is destroyed. The guarded pointer is null by
    // then and the callback returns without touching a member.
    const QPointer<CMainUI> self(this);
    CErrorDialog::ShowError(m_pMainWindow, message, CErrorDialog::EDF_CENTRE, [self] {
        if (!self)
            return;
        if (self->m_uHostLinkErrorsWhileShown > 1)
            qDebug("%u more host link errors while the error box was open",
                   self->m_uHostLinkErrorsWhileShown - 1);
        // Back to 0 once the held-back count has been logged: the next link error raises a box
        // again. Without this reset no later error would be shown.
        self->m_uHostLinkErrorsWhileShown = 0;
    });
}

// Decides between three outcomes: do nothing, bring the hidden window back, or quit. The early
// returns come first, so a studio outside the live and slave modes, one with a visible window and
// one whose link still has a host are left alone. With no link object at all the host counts as
// gone.
void CMainUI::slotZARIM_HostGone()
{
    // A window in sight may hold the user's work: it stays.
    if ((m_eStartUpMode != eSUM_Live && m_eStartUpMode != eSUM_Slave) ||
        (m_pMainWindow && m_pMainWindow->isVisible()))
        return;
    // Decided on the present, not on the watch's news: a host may have taken the link since.
    if (m_pApiInterface && !m_pApiInterface->HasHostGone())
        return;
    // The user started a slave studio: the hidden window comes back with the work in it.
    if (m_eStartUpMode == eSUM_Slave && m_pMainWindow && m_bGuiStarted)
    {
        qDebug("CMainUI: the host has gone while the window is hidden: shown again");
        // The same three steps as when the host shows a hidden window: window, docked widgets,
        // then forced rendering, which hiding had switched off.
        ShowWindow(true);
        CZarimDockingWidget::RestoreAll();
        m_core.SetForceRenderState(true);
        return;
    }
    // Reached by a hidden live studio, and by a slave studio whose window or GUI was never started
    // and so has no work to bring back.
    qDebug("CMainUI: the host has gone while the window is hidden: quitting");
    QuitWithoutHost();
}

// Checks everything before it stores anything, so a refused call leaves the version and host name
// of an earlier accepted one in place. The version is tested first: a host with a bad version and
// an empty name hears about the version.
void CMainUI::slotZARIM_MSG_INIT(RETVAL_PTR result, const unsigned int version, std::string host)
{
    if (!result)
        return;
    qDebug("ZARIM_MSG_INIT: %u %s", version, host.c_str());
    if (version < kOldestHostApiVersion || version > kNewestHostApiVersion)
    {
        *result = ZARIM_UNSUPPORTED_VERSION;
        return;
    }
    if (host.empty() || host.size() > kLongestHostName)
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    // Stored after both checks have passed; the title is refreshed last, when both new values are
    // in place.
    m_uHostApiVersion = version;
    m_strPluginName = host;
    UpdateTitleText();
    *result = ZARIM_OK;
}

// Builds on the plain init request, which does the range and name checks and writes the answer.
// The second version number and the plugin version are stored as given, with no check of their
// own.
void CMainUI::slotZARIM_MSG_INIT_EX(RETVAL_PTR result, const unsigned int hostApiVersion,
                                    const unsigned int dllApiVersion, std::string host,
                                    std::string pluginVersion)
{
    if (!result)
        return;
    qDebug("slotZARIM_MSG_INIT_EX: %u %u %s %s", hostApiVersion, dllApiVersion, host.c_str(),
           pluginVersion.c_str());
    slotZARIM_MSG_INIT(result, hostApiVersion, host);
    // The answer written by the inner call is both the test and the reply. On a refusal it is left
    // as it stands, so the host gets the precise reason and the two extra fields keep their old
    // values.
    if (*result != ZARIM_OK)
        return;
    m_uDllApiVersion = dllApiVersion;
    m_strPluginVersion = pluginVersion;
    // The inner call refreshed the title before these two fields were set, so it is refreshed once
    // more.
    UpdateTitleText();
}

// Answers for the existence of the main window, not for its visibility: a hidden window still
// counts as running.
void CMainUI::slotZARIM_MSG_ISRUNNING(RETVAL_PTR result, BOOL_PTR running)
{
    if (!result || !running)
        return;
    *running = m_pMainWindow != nullptr;
    *result = ZARIM_OK;
}

// Handles three states: a GUI not yet started is started, a visible window is brought to the
// front, and a hidden one is restored. The first test has to come first, because a window that
// exists but was never started is also not visible.
void CMainUI::slotZARIM_MSG_SHOW(RETVAL_PTR result)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_NOT_INTIALISED;
        return;
    }
    if (!m_bGuiStarted)
        StartupGui();
    else if (m_pMainWindow->isVisible())
    {
        // Qt counts a minimised window as visible, so this branch also has to bring it back from
        // the task bar; raising alone would leave it minimised.
        m_pMainWindow->showNormal();
        m_pMainWindow->raise();
    }
    else
    {
        // Undoes the hide request step by step. Leaving out the last step would show a window
        // whose forced rendering is still off.
        ShowWindow(true);
        CZarimDockingWidget::RestoreAll();
        m_core.SetForceRenderState(true);
    }
    // The window came up above the floating windows left open on it (the pickers): they go
    // above it again.
    for (QWidget* child :
         m_pMainWindow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible())
            child->raise();
    *result = ZARIM_OK;
}

// Hiding twice is harmless: the second call finds the window invisible, changes nothing and still
// answers ZARIM_OK.
void CMainUI::slotZARIM_MSG_HIDE(RETVAL_PTR result)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_NOT_INTIALISED;
        return;
    }
    if (m_pMainWindow->isVisible())
    {
        // Each of these three steps has its counterpart in the show request, so a step added here
        // needs one there and in the slave branch of slotZARIM_HostGone.
        ShowWindow(false);
        CZarimDockingWidget::HideAll();
        m_core.SetForceRenderState(false);
    }
    *result = ZARIM_OK;
}

// No window is a valid answer here, not an error: the host gets false with ZARIM_OK, where show
// and hide answer ZARIM_NOT_INTIALISED.
void CMainUI::slotZARIM_MSG_ISVISIBLE(RETVAL_PTR result, BOOL_PTR visible)
{
    if (!result || !visible)
        return;
    *visible = m_pMainWindow && m_pMainWindow->isVisible();
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_ENABLE(RETVAL_PTR result)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_NOT_INTIALISED;
        return;
    }
    EnableInterface(true);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_DISABLE(RETVAL_PTR result)
{
    if (!result)
        return;
    if (!m_pMainWindow)
    {
        *result = ZARIM_NOT_INTIALISED;
        return;
    }
    EnableInterface(false);
    *result = ZARIM_OK;
}

// Prepares for the end but does not quit by itself: a running production render is cancelled, the
// window layout is saved and the dialogs are hidden.
void CMainUI::slotZARIM_MSG_EXIT(RETVAL_PTR result)
{
    if (!result)
        return;
    if (!m_pZarimMainWindow)
    {
        *result = ZARIM_NOT_INTIALISED;
        return;
    }
    CancelProductionRenderForExit();
    // Saved before the dialogs are hidden, so the layout is recorded as the user left it.
    m_pZarimMainWindow->SaveGeometryAndState();
    CZarimDlg::HideAll();
    *result = ZARIM_OK;
}

// Acknowledged without effect: the flag is not read and no state changes, but the host still gets
// ZARIM_OK.
void CMainUI::slotZARIM_MSG_TOGGLE_LIGHTPAINT(RETVAL_PTR result, bool)
{
    if (result)
        *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_FRAMEBUFFER_AVAILABLE(RETVAL_PTR result,
                                                 const CZARIMFrameBuffer* frameBuffer)
{
    if (result && frameBuffer)
        *result = ZARIM_OK;
}

// One way: this method can clear the flag but not set it again. The flag is atomic, so another
// thread may ask DoesLiveSupportRawUpdates at the same moment.
void CMainUI::SetLiveDoesNotSupportRawUpdates()
{
    m_bRawUpdatesSupported.store(false);
}

unsigned int CMainUI::GetNewLiveUpdateCounter()
{
    // fetch_add returns the value before the addition, so 1 is added to give the caller its own
    // new number: a counter at 7 becomes 8 and 8 is returned. Two threads asking at once get
    // different numbers.
    return m_uLiveUpdateCounter.fetch_add(1) + 1;
}

unsigned int CMainUI::GetLastLiveUpdateCounter()
{
    return m_uLiveUpdateCounter.load() - 1;
}

bool CMainUI::DoesLiveSupportRawUpdates()
{
    return m_bRawUpdatesSupported.load();
}

// Both modes work for a host; slotZARIM_HostGone tests the same pair before it acts on a lost
// host.
bool CMainUI::IsInLiveMode()
{
    return m_eStartUpMode == eSUM_Live || m_eStartUpMode == eSUM_Slave;
}

std::string CMainUI::GetApplicationName()
{
    return gstrApplicationName;
}

std::string CMainUI::GetVersion(bool longForm)
{
    return longForm ? gstrVersion : gstrVersionShort;
}

// The chain stops at the first connection that fails and returns false, with the earlier ones
// still made. These use Qt's default connection type: a request emitted in this object's thread
// runs its slot before the emission returns, so the result pointer is filled by then.
bool CMainUI::ConnectHostRequests(CZarimApiInterface& api)
{
    using A = CZarimApiInterface;
    return connect(&api, &A::signalZARIM_MSG_SET_SETTINGS, this,
                   &CMainUI::slotZARIM_MSG_SET_SETTINGS) &&
           connect(&api, &A::signalZARIM_MSG_LOAD_PROJECT, this,
                   &CMainUI::slotZARIM_MSG_LOAD_PROJECT) &&
           connect(&api, &A::signalZARIM_MSG_SAVE_PROJECT, this,
                   &CMainUI::slotZARIM_MSG_SAVE_PROJECT) &&
           connect(&api, &A::signalZARIM_MSG_NEW_PROJECT, this,
                   &CMainUI::slotZARIM_MSG_NEW_PROJECT) &&
           connect(&api, &A::signalZARIM_MSG_UPDATE_BACKGROUND, this,
                   &CMainUI::slotZARIM_MSG_UPDATE_BACKGROUND) &&
           connect(&api, &A::signalZARIM_MSG_POSITION_LIGHT, this,
                   &CMainUI::slotZARIM_MSG_POSITION_LIGHT) &&
           connect(&api, &A::signalZARIM_MSG_SELECT_LIGHT, this,
                   &CMainUI::slotZARIM_MSG_SELECT_LIGHT) &&
           connect(&api, &A::signalZARIM_MSG_SET_HOSTANDRENDERER, this,
                   &CMainUI::slotZARIM_MSG_SET_HOSTANDRENDERER) &&
           connect(&api, &A::signalZARIM_MSG_GET_HOSTRENDERERS, this,
                   &CMainUI::slotZARIM_MSG_GET_HOSTRENDERERS) &&
           connect(&api, &A::signalZARIM_MSG_SET_HOSTRENDERER_TRANSFORM, this,
                   &CMainUI::slotZARIM_MSG_SET_HOSTRENDERER_TRANSFORM) &&
           connect(&api, &A::signalZARIM_MSG_GET_HOSTRENDERER_SETTINGS, this,
                   &CMainUI::slotZARIM_MSG_GET_HOSTRENDERER_SETTINGS) &&
           connect(&api, &A::signalZARIM_MSG_TOGGLE_LIGHTPAINT, this,
                   &CMainUI::slotZARIM_MSG_TOGGLE_LIGHTPAINT) &&
           connect(&api, &A::signalZARIM_MSG_GET_CURRENT_NODE_POSITION, this,
                   &CMainUI::slotZARIM_MSG_GET_CURRENT_NODE_POSITION) &&
           connect(&api, &A::signalZARIM_MSG_SELECT_SCENE_FILE_CAMERA, this,
                   &CMainUI::slotZARIM_MSG_SELECT_SCENE_FILE_CAMERA) &&
           connect(&api, &A::signalZARIM_MSG_SET_SCENE_FILE_ZUP, this,
                   &CMainUI::slotZARIM_MSG_SET_SCENE_FILE_ZUP) &&
           connect(&api, &A::signalZARIM_MSG_SET_PROXY_FORMAT, this,
                   &CMainUI::slotZARIM_MSG_SET_PROXY_FORMAT) &&
           connect(&api, &A::signalZARIM_MSG_LIGHTPAINT, this,
                   &CMainUI::slotZARIM_MSG_LIGHTPAINT) &&
           connect(&api, &A::signalZARIM_MSG_FRAMEBUFFER_AVAILABLE, this,
                   &CMainUI::slotZARIM_MSG_FRAMEBUFFER_AVAILABLE) &&
           connect(&api, &A::signalZARIM_RawUpdateFailed, this,
                   &CMainUI::slotZARIM_RawUpdateFailed);
}

bool CMainUI::ConnectHostNotifications(CZarimApiInterface& api)
{
    // Queued: a notification is built after the operation that raised it, so a request's own
    // notifications follow its reply. The live update and the two area-light pixel signals are
    // direct because their pixels live only during the emission (the canvas may replace them
    // before a queued call would copy them).
    using A = CZarimApiInterface;
    // A queued connection copies its arguments, so their types must be known to Qt's meta-type
    // system, and delivery needs a running event loop in the receiver's thread. Thumbnails come
    // from three render managers and all end in one slot.
    return connect(this, &CMainUI::signalZARIM_NOTIF_ENVMAP_UPDATE, &api,
                   &A::slotZARIM_NOTIF_ENVMAP_UPDATE, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE, &api,
                   &A::slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIVEUPDATE, &api,
                   &A::slotZARIM_NOTIF_LIVEUPDATE, Qt::DirectConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LOAD_COMPLETE, &api,
                   &A::slotZARIM_NOTIF_LOAD_COMPLETE, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_CREATED, &api,
                   &A::slotZARIM_NOTIF_LIGHT_CREATED, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_DELETED, &api,
                   &A::slotZARIM_NOTIF_LIGHT_DELETED, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_TRANSFORMED, &api,
                   &A::slotZARIM_NOTIF_LIGHT_TRANSFORMED, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_PROPERTIES, &api,
                   &A::slotZARIM_NOTIF_LIGHT_PROPERTIES, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW, &api,
                   &A::slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW, Qt::DirectConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE, &api,
                   &A::slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE, Qt::DirectConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_HIDE_CLOSE, &api,
                   &A::slotZARIM_NOTIF_HIDE_CLOSE, Qt::QueuedConnection) &&
           connect(this, &CMainUI::signalZARIM_NOTIF_LIGHTPAINT_REQUEST, &api,
                   &A::slotZARIM_NOTIF_LIGHTPAINT_REQUEST, Qt::QueuedConnection) &&
           connect(&m_mainRenderManager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL, &api,
                   &A::slotZARIM_NOTIF_THUMBNAIL, Qt::QueuedConnection) &&
           connect(&m_canvasRenderManager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL, &api,
                   &A::slotZARIM_NOTIF_THUMBNAIL, Qt::QueuedConnection) &&
           connect(&m_liveRenderManager, &CRenderManager::signalZARIM_NOTIF_THUMBNAIL, &api,
                   &A::slotZARIM_NOTIF_THUMBNAIL, Qt::QueuedConnection);
}
