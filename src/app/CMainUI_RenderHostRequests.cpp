// Host requests of the production render and of the render view's scene.
#include "app/CMainUI.h"

#include "core/UserFile.h"
#include "hostlink/CZarimApiInterface.h"
#include "kit/CPersonsWait.h"
#include "render/CGlowvexController.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"

#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QThread>

#include <limits>
#include <utility>

namespace
{
const int kModelLoadPollMs = 100;
} // namespace

bool CMainUI::ConnectProductionRenderRequests(CZarimApiInterface& api)
{
    return connect(&api, &CZarimApiInterface::signalZARIM_MSG_FORCE_RENDER, this,
                   &CMainUI::slotZARIM_MSG_FORCE_RENDER) &&
           connect(&api, &CZarimApiInterface::signalZARIM_MSG_SHOW_RENDER_DIALOG, this,
                   &CMainUI::slotZARIM_MSG_SHOW_RENDER_DIALOG) &&
           connect(&api, &CZarimApiInterface::signalZARIM_MSG_LOAD_SCENE_FILE, this,
                   &CMainUI::slotZARIM_MSG_LOAD_SCENE_FILE) &&
           connect(&api, &CZarimApiInterface::signalZARIM_RequesterGone, this,
                   &CMainUI::slotZARIM_RequesterGone, Qt::QueuedConnection) &&
           connect(&api, &CZarimApiInterface::signalZARIM_HostGone, this,
                   &CMainUI::slotZARIM_HostGone, Qt::QueuedConnection);
}

eDllReturn CMainUI::RunHostRender(bool repeat, std::string& renderedFile)
{
    // Only while the counter stands at 1 may the host start a render; it is 0 while one runs.
    if (!m_pMainWindow || m_bProductionRenderRunning)
        return ZARIM_CANNOT_DO_FUNCTION_NOW;
    if (m_core.SetForceRenderState(false) != 0)
    {
        m_core.SetForceRenderState(true);
        return ZARIM_CANNOT_DO_FUNCTION_NOW;
    }
    m_bHostRenderRunning = true;
    m_pHostRenderOuterModal = QApplication::activeModalWidget();
    {
        const std::lock_guard<std::mutex> lock(m_HostRenderCancelMutex);
        m_pHostRenderCancel = std::make_shared<std::atomic<bool>>(false);
    }
    // A host that went before this request was taken up was seen by the link alone.
    if (m_pApiInterface && m_pApiInterface->IsRequesterGone())
        *m_pHostRenderCancel = true;
    const bool rendered = Render(repeat, renderedFile);
    {
        const std::lock_guard<std::mutex> lock(m_HostRenderCancelMutex);
        m_pHostRenderCancel.reset();
    }
    m_bHostRenderRunning = false;
    m_pHostRenderOuterModal = nullptr;
    m_core.SetForceRenderState(true);
    return rendered ? ZARIM_OK : ZARIM_FAILED;
}

bool CMainUI::HostRenderCancelled() const
{
    return m_bProductionCancelled ||
           (m_bHostRenderRunning && m_pHostRenderCancel && *m_pHostRenderCancel);
}

void CMainUI::CancelHostRequest()
{
    const std::lock_guard<std::mutex> lock(m_HostRenderCancelMutex);
    if (m_pHostRenderCancel)
        *m_pHostRenderCancel = true;
}

void CMainUI::slotZARIM_MSG_SHOW_RENDER_DIALOG(RETVAL_PTR result, STDSTR_PTR renderedFile)
{
    if (!result)
        return;
    std::string scratch;
    *result = RunHostRender(false, renderedFile ? *renderedFile : scratch);
}

void CMainUI::slotZARIM_MSG_FORCE_RENDER(RETVAL_PTR result)
{
    if (!result)
        return;
    std::string scratch;
    *result = RunHostRender(true, scratch);
}

void CMainUI::slotZARIM_RequesterGone()
{
    if (!m_bHostRenderRunning || m_bProductionCancelled)
        return;
    qDebug("CMainUI: the host that asked for the render has gone: render cancelled");
    CancelProductionRender();
    CloseHostRenderDialogs();
}

void CMainUI::CancelProductionRenderForExit()
{
    if (!m_bProductionRenderRunning || m_bProductionCancelled)
        return;
    qDebug("CMainUI: the host's exit: production render cancelled");
    CancelProductionRender();
}

void CMainUI::CancelProductionRender()
{
    // Noticed between two jobs too: the flow starts none after this.
    m_bProductionCancelled = true;
    m_bProductionRenderSuccess = false;
    // The flow stops waiting first, so the job's report, now or later, reaches no one.
    const unsigned job = std::exchange(m_nAwaitedProductionJob, 0u);
    if (job == 0)
        return;
    m_mainRenderManager.CancelJob(job);
    m_liveRenderManager.CancelJob(job);
    emit itemProductionRenderComplete();
}

void CMainUI::CloseHostRenderDialogs()
{
    CPersonsWait::CloseModals(m_pHostRenderOuterModal, " of the host that has gone");
}

void CMainUI::slotZARIM_MSG_LOAD_SCENE_FILE(RETVAL_PTR result, const STDSTR_PTR sceneFile,
                                            const bool tempFile)
{
    if (!result)
        return;
    const auto loading = [this] {
        return m_pGlowvexController && m_pGlowvexController->IsModelLoading();
    };
    if (!m_bGuiStarted || !m_pMainWindow || !m_pMainWindow->isVisible())
    {
        *result = ZARIM_CANNOT_DO_FUNCTION_NOW;
        return;
    }
    const bool hostScene = sceneFile && !sceneFile->empty() && m_pGlowvexController;
    std::string refused;
    // Refused before the model in use is let go; the size is the renderer's to judge.
    if (hostScene && CheckUserFile(*sceneFile, std::numeric_limits<unsigned long long>::max(),
                                   refused) != eUserFile::Usable)
    {
        qCritical("ZARIM_MSG_LOAD_SCENE_FILE: scene file refused: %s", refused.c_str());
        *result = ZARIM_FAILED;
        return;
    }
    bool started = true;
    if (!RunWhole([&] {
            if (hostScene)
            {
                // The host's file replaces the model: loading the project's own first would
                // leave the renderer busy and refuse the host's.
                SyncCanvasData();
                if (m_pRenderViewDock)
                    m_pRenderViewDock->show();
                UpdateTitleText();
            }
            else
                ShowGlowvexDlg(true);
            if (hostScene)
            {
                IGlowvexHost& host = *m_pGlowvexController;
                started = host.PerformBlockingModelLoad(sceneFile->c_str(), true, tempFile);
            }
        }) ||
        !started)
    {
        *result = ZARIM_FAILED;
        return;
    }
    // Keeps the windows painted; the user's input waits, and no other host request comes
    // while this one is answered.
    while (loading())
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(kModelLoadPollMs);
    }
    *result = hostScene && !m_pGlowvexController->DidLastModelLoadSucceed() ? ZARIM_FAILED
                                                                             : ZARIM_OK;
}
