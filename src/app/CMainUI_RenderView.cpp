// The real-time render view: its bridge and render controller, and the services the render
// controller and the project assets dialog ask of the application controller. The render view
// and its settings view are not built yet: their docks hold placeholders, the renderer draws
// into the "Render View" placeholder and the calls meant for the views have nothing to reach.
#include "app/CMainUI.h"

#include "kit/CFileHelper.h"
#include "render/CGlowvexController.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDockWidget>
#include <QScrollArea>

#include <mutex>

bool CMainUI::InitialiseGlowvex()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    m_pRenditionController = std::make_unique<CRenditionController>();
    m_pGlowvexController = std::make_unique<CGlowvexController>(
        *this, *m_pRenditionController, *this, *this, project);
    if (!m_pGlowvexController->Startup())
        return false;
    // Light paint traces through the bridge; the render view's own part joins when it exists.
    AttachRenderView(nullptr, *m_pRenditionController);

    m_pRenderViewDock =
        DockifyStandin("Render View", Qt::BottomDockWidgetArea, QSize(320, 180), nullptr);
    auto* scroll = m_pRenderViewDock ? qobject_cast<QScrollArea*>(m_pRenderViewDock->widget())
                                     : nullptr;
    if (!scroll || !m_pRenditionController->Startup(scroll->widget(), *m_pGlowvexController))
        return false;
    if (!connect(m_pRenderViewDock, &QDockWidget::visibilityChanged, this,
                 &CMainUI::slotRenderViewVisibilityChanged))
        return false;
    return DockifyStandin("Render Settings", Qt::LeftDockWidgetArea, QSize(148, 200), nullptr);
}

bool CMainUI::StartupGlowvex()
{
    if (!m_pRenderViewDock || !m_pRenditionController)
        return false;
    if (!m_pGlowvexController)
    {
        qDebug("Glowvex controller not initialised! Aborting ");
        return false;
    }
    return m_pGlowvexController->StartupGlowvex();
}

void CMainUI::InitialiseGlowvexFromProject(bool loadModel, bool flag)
{
    Q_UNUSED(flag)
    if (!m_pGlowvexController)
        return;
    m_pGlowvexController->StopRendering();
    if (loadModel)
    {
        const std::string model = m_core.GetProjectSettings().m_strGlowvexModel;
        m_pGlowvexController->PerformBlockingModelLoad(model.c_str(), false, false);
    }
    m_pGlowvexController->StartRendering();
}

void CMainUI::ShowGlowvexDlg(bool show)
{
    if (show)
    {
        if (m_pGlowvexController)
            m_pGlowvexController->LogMessage("Initialising Glowvex from project.");
        InitialiseGlowvexFromProject(true, false);
        SyncCanvasData();
        if (m_pRenderViewDock)
            m_pRenderViewDock->show();
    }
    else
    {
        if (m_pGlowvexController)
            m_pGlowvexController->LogMessage("Hiding Glowvex");
        if (m_pRenderViewDock)
            m_pRenderViewDock->hide();
    }
    UpdateTitleText();
}

void CMainUI::slotMenuProjectSaveRenderView()
{
    std::string path;
    if (!CFileHelper::GetFilenameForSaving(m_pMainWindow, *this, "Save RenderView", "EXR (*.exr)",
                                           "exr", nullptr, path))
        return;
    // The render view that holds the displayed image is not built yet.
    qDebug("Failed to retrieve image data to save.");
}

void CMainUI::slotMenuProjectLoad3DModel()
{
    std::string filter;
    Get3DModelFilter(filter);
    std::string path;
    if (!CFileHelper::GetFilenameForOpening(m_pMainWindow, *this, "Select 3D Model",
                                            filter.c_str(), nullptr, path) ||
        path.empty() || !m_pGlowvexController)
        return;
    m_pGlowvexController->PerformBlockingModelLoad(path.c_str(), true, false);
    SetToPotentialInvalidViewState();
}

void CMainUI::slotRenderViewVisibilityChanged(bool visible)
{
    if (m_pGlowvexController)
        m_pGlowvexController->ViewBeingHidden(!visible);
}

// IGuiGlowvex

void CMainUI::SyncCameraView() {}
void CMainUI::LockUpVector(bool) {}
void CMainUI::RefreshView() {}
void CMainUI::RequestGlowvexImageRefresh() {}
void CMainUI::SyncGlowvexImageView() {}
void CMainUI::SyncGuiToCurrentProjectSettings(bool) {}

void CMainUI::NotifySceneChange()
{
    RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs.clear();
    RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs.clear();
    SyncGuiToCurrentProjectSettings(false);
    SyncGlowvexImageView();
}

bool CMainUI::GetWindowSize(int&, int&)
{
    return false;
}

void CMainUI::InitialiseUpVector(eUpVector) {}

bool CMainUI::UpdateRenderView(eRenderViewStyle, unsigned, unsigned)
{
    return false;
}

void CMainUI::BroadcastUnPaused() {}
void CMainUI::SyncPauseButtonState() {}
void CMainUI::SyncToCurrentAnimationFrame() {}
void CMainUI::SetToPotentialInvalidViewState() {}

// IFunctionalGlowvex

void CMainUI::Get3DModelFilter(std::string& filter)
{
    filter = "All Supported Files (*.obj *.mi *.dae *.abc);;Obj Files (*.obj);;"
             "MentalRay Files (*.mi);;Alembic Files (*.abc);;COLLADA Files (*.dae)";
}

void CMainUI::ModelLoaded()
{
    CanvasUpdateOverlay(false, true, false);
}

// IProjectAssets

void CMainUI::UpdateGlowvexBackplate(const char* file)
{
    m_core.GetProjectSettings().m_strGlowvexBackplate = file ? file : "";
    RefreshCanvas();
    if (m_pMainWindow)
        m_pMainWindow->update();
}

void CMainUI::Update3DModel(const char* file)
{
    if (!m_pGlowvexController)
        return;
    m_pGlowvexController->StopRendering();
    if (!m_pGlowvexController->PerformBlockingModelLoad(file, true, false))
        m_core.GetProjectSettings().m_strGlowvexModel = file ? file : "";
    SyncCanvasData();
    m_pGlowvexController->StartRendering();
    UpdateNodeProperties();
    RefreshCanvas();
    if (m_pMainWindow)
        m_pMainWindow->update();
}

void CMainUI::UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path)
{
    CLightNodeBase* node = m_core.GetProjectSettings().GetNode(nodeId);
    if (!node)
        return;
    node->UpdateAssetPath(assetIndex, path);
    UpdateNodeProperties();
    CanvasUpdateOverlay(false, true, false);
}

const char* CMainUI::GetCurrentGlowvexBackplate()
{
    return m_core.GetProjectSettings().m_strGlowvexBackplate.c_str();
}

const char* CMainUI::GetCurrent3DModel()
{
    return m_core.GetProjectSettings().m_strGlowvexModel.c_str();
}

void CMainUI::GetDefaultModel(std::string& path)
{
    GetApplicationDirectory(path);
    path += "default.mi";
}

void CMainUI::GetReferencedImages(std::vector<CProjectAsset>& assets)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    for (const CLightNodeBase* node : project.GetLightNodes())
    {
        const std::vector<CProjectAsset> list = node->GetAssetList();
        assets.insert(assets.end(), list.begin(), list.end());
    }
}
