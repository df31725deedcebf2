// The canvas dock: its page, and the canvas brought in line with a loaded or reset project.
#include "app/CMainUI.h"

#include "kit/CZarimDockingWidget.h"
#include "render/CRenditionController.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QAction>
#include <QDockWidget>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

bool CMainUI::InitialiseDockingCanvas()
{
    // Half the stored proxy image resolution ("TempFileRes", checked), else 646 / 2.
    unsigned resolution = 0;
    QueryBaseProxyImageResolution(resolution);
    const unsigned height = std::max(resolution / 2, 1u);
    auto* content = new CZarimDockingWidget(nullptr);
    auto view = std::make_unique<CCanvasView>(m_core.GetProjectSettings(), *this, *this, *this,
                                              *this, *this, *this, *this);
    if (!view->Startup(*content, nullptr, height) ||
        !CreateDockableWindow("Canvas", content, Qt::RightDockWidgetArea, nullptr))
    {
        delete content;
        return false;
    }
    m_pCanvasPage = view.release();
    m_NodeViews.m_pCanvas = m_pCanvasPage;
    return true;
}

void CMainUI::ForgetCanvasView()
{
    if (m_NodeViews.m_pCanvas == m_pCanvasPage)
        m_NodeViews.m_pCanvas = nullptr;
    // The canvas and the page's other widgets went with the dock.
    delete m_pCanvasPage;
    m_pCanvasPage = nullptr;
}

void CMainUI::SyncCanvasMenuChecks()
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // Setting the marks writes the same values back through the toggle slots.
    if (m_pActionCanvasGuides)
        m_pActionCanvasGuides->setChecked(project.m_bRenderGuides);
    if (m_pActionCanvasSelection)
        m_pActionCanvasSelection->setChecked(project.m_bRenderSelectionMarks);
}

void CMainUI::RefreshCanvasAfterLoad()
{
    SyncCanvasMenuChecks();
    if (m_NodeViews.m_pCanvas == nullptr)
        return;
    if (!m_pRenditionController || !m_pRenditionController->RequestIsLoadingGeometry())
        m_NodeViews.m_pCanvas->UpdateOverlay(false, true, false);
    m_NodeViews.m_pCanvas->UpdateControls();
}

void CMainUI::ResetCanvasView(bool overlayFlag)
{
    SyncCanvasMenuChecks();
    if (m_NodeViews.m_pCanvas == nullptr)
        return;
    m_NodeViews.m_pCanvas->ResetZoom(false);
    m_NodeViews.m_pCanvas->UpdateOverlay(overlayFlag, false, false);
    m_NodeViews.m_pCanvas->UpdateControls();
}

CMainUI::CProjectChangeHold::CProjectChangeHold(CMainUI& controller)
    : m_rController(controller), m_nUnwinding(std::uncaught_exceptions())
{
    m_rController.CanvasEnableUpdates(false);
}

CMainUI::CProjectChangeHold::~CProjectChangeHold()
{
    m_rController.CanvasEnableUpdates(true);
    CCanvasView* view = m_rController.m_NodeViews.m_pCanvas;
    // A command that failed part-way renders the project it returns to under a hold of its own.
    if (m_rController.m_nCanvasHolds != 0 || view == nullptr || view->GetCanvas() == nullptr ||
        !view->GetCanvas()->AwaitsWholeProject() || std::uncaught_exceptions() > m_nUnwinding)
        return;
    try
    {
        m_rController.CanvasUpdateOverlay(false, true, false);
    }
    catch (const std::bad_alloc&)
    {
        qCritical("No memory to render the new project: the host keeps the map it has");
    }
}
