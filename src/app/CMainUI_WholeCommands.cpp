// Commands that change the project run as one piece: out of memory part-way, the project comes
// back as it was before the command, with its file name, modified mark, current light and undo
// history. What the way back needs is made before the command changes anything; going back
// allocates nothing.
#include "app/CMainUI.h"

#include "panels/CLightNodeListBox.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CRenderView.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {

// How often a command that runs an event loop of its own looks whether it has ended.
constexpr int g_nViewsBehindWhileRunningMs = 100;

} // namespace

struct CMainUI::CCommandStart
{
    std::string m_strFile;
    unsigned m_nCurrentNodeId = 0;
    bool m_bHasCurrentNode = false;
};

bool CMainUI::RunWholeCommand(void (*run)(void*), void* work)
{
    if (m_nWholeCommands > 0) {
        run(work);
        return true;
    }
    RefreshViewsBehind();
    CCommandStart start;
    try {
        start.m_strFile = m_strProjectFile;
        // Armed before the command: when the views cannot be told of a return to the start,
        // they are told as soon as the event loop runs again.
        if (m_pViewsBehindTimer == nullptr) {
            m_pViewsBehindTimer = std::make_unique<QTimer>();
            m_pViewsBehindTimer->setSingleShot(true);
            connect(m_pViewsBehindTimer.get(), &QTimer::timeout, this,
                    &CMainUI::RefreshViewsBehind);
        }
        m_pViewsBehindTimer->start(0);
        m_core.BeginWholeCommand();
    } catch (const std::bad_alloc&) {
        if (m_pViewsBehindTimer != nullptr)
            m_pViewsBehindTimer->stop();
        qCritical("No memory to begin a command: nothing changed");
        return false;
    }
    start.m_bHasCurrentNode = m_pCurrentNode != nullptr;
    if (m_pCurrentNode != nullptr)
        start.m_nCurrentNodeId = m_pCurrentNode->m_nNodeId;
    try {
        const QScopedValueRollback<int> whole(m_nWholeCommands, m_nWholeCommands + 1);
        run(work);
    } catch (const std::bad_alloc&) {
        ReturnToCommandStart(start);
        return false;
    }
    m_pViewsBehindTimer->stop();
    m_core.CommitWholeCommand(CRenderJob::sm_nNextUniqueIdentifier);
    FreeUnreachableNodes();
    return true;
}

void CMainUI::RefreshViewsBehind()
{
    // A command that runs an event loop of its own keeps the timer armed until it has ended.
    if (m_nWholeCommands > 0) {
        m_pViewsBehindTimer->start(g_nViewsBehindWhileRunningMs);
        return;
    }
    if (!m_bViewsBehind)
        return;
    try {
        {
            const CCanvasHold hold(*this);
            RefreshAfterReturn();
        }
        m_bViewsBehind = false;
        if (m_bModelBehind) {
            m_bModelBehind = false;
            InitialiseGlowvexFromProject(true, false);
        }
        if (m_NodeViews.m_pCanvas != nullptr)
            m_NodeViews.m_pCanvas->UpdateOverlay(false, true, false);
        UpdateTitleText();
    } catch (const std::bad_alloc&) {
    }
}

void CMainUI::ReturnToCommandStart(CCommandStart& start) noexcept
{
    {
        const CCanvasHold hold(*this);
        if (m_core.RollBackWholeCommand())
            m_bModelBehind = true;
        m_strProjectFile.swap(start.m_strFile);
        // Nothing may point at a node that left the project, except through the deleted list.
        CLightNodeBase* current =
            start.m_bHasCurrentNode ? m_core.LocateNodeFromID(start.m_nCurrentNodeId) : nullptr;
        m_pCurrentNode = current;
        m_core.SetCurrentLightNode(current);
        if (m_pUndoStepNode != nullptr && !IsNodeInProject(m_pUndoStepNode))
            m_pUndoStepNode = nullptr;
        m_pHeldPreviewNode = nullptr;
        m_vecHeldThumbnails.clear();
        m_bSliderRefresh = false;
        m_bPendingUndo = false;
        // The project is whole; the views, which still point only at lights the deleted list
        // keeps, and the render view's model are told on the event loop's next turn by the
        // timer armed before the command (or by the next command), when the memory may be
        // back.
        m_bViewsBehind = true;
        if (!m_pViewsBehindTimer->isActive()) {
            try {
                m_pViewsBehindTimer->start(0);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    LogNoMemory("No memory to finish a command: the project returns to what it was");
}

void CMainUI::RefreshAfterReturn()
{
    if (CLightNodeListBox* list = m_NodeViews.m_pLightList) {
        list->DeleteAllItems();
        RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
        const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        for (CLightNodeBase* node : project.GetLightNodes())
            AddListRow(*node, false);
    }
    CLightNodeBase* current = m_pCurrentNode;
    // Every view takes the current light afresh.
    m_pCurrentNode = nullptr;
    try {
        if (m_NodeViews.m_pCanvas != nullptr)
            m_NodeViews.m_pCanvas->SetCurrentlySelectedNode(nullptr);
        ResetNodeGuiHandlerToProject();
        SelectNodeRow(current);
    } catch (const std::bad_alloc&) {
        m_pCurrentNode = current;
        m_core.SetCurrentLightNode(current);
        throw;
    }
    if (m_pRenderView)
        m_pRenderView->SyncRenderViewToProject();
    SyncCanvasMenuChecks();
}

void CMainUI::TellNoMemory(const char* command) noexcept
{
    try {
        const std::string text =
            std::string("Not enough memory to ") + command + ": the project is as it was.";
        qCritical("%s", text.c_str());
        NodeDialogs().ShowError(text);
    } catch (const std::bad_alloc&) {
    }
}

void CMainUI::ShowNoMemoryError(const char* text) noexcept
{
    try {
        ShowError(text);
    } catch (const std::bad_alloc&) {
    }
}

void CMainUI::LogNoMemory(const char* text) noexcept
{
    try {
        qCritical("%s", text);
    } catch (const std::bad_alloc&) {
    }
}
