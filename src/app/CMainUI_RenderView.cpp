// The real-time render view: its bridge and render controller, the render view page in the
// "Render View" dock, and the services the render controller and the project assets dialog ask
// of the application controller.
#include "app/CMainUI.h"

#include "kit/CDockReturnSize.h"
#include "kit/CFileHelper.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimMainWindow.h"
#include "kit/ZarimText.h"
#include "render/CGlowvexController.h"
#include "render/CRenderManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderSettingsView.h"
#include "views/CRenderView.h"
#include "views/CRenderViewCtrl.h"

#include <QDockWidget>

#include <memory>
#include <mutex>

namespace
{
// The file of one image slot of the node; empty when the slot uses none.
std::string AssetPath(const CLightNodeBase& node, unsigned slot)
{
    // Slots are matched by the asset's slot number, not by its position in the list; the first
    // match wins.
    for (const CProjectAsset& asset : node.GetAssetList())
        if (asset.m_nSlot == slot)
            return asset.m_strPath;
    return std::string();
}
} // namespace

// Builds the render view in dependency order: controllers, dock, view, then the settings dock. It
// stops at the first failure and returns false, leaving the members made so far in place, which is
// why the other methods test each pointer.
bool CMainUI::InitialiseGlowvex()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    auto* content = new CZarimDockingWidget(nullptr);
    // Must exist before the Glowvex controller, whose constructor takes a reference to it.
    m_pRenditionController = std::make_unique<CRenditionController>();
    m_pGlowvexController = std::make_unique<CGlowvexController>(
        *this, *m_pRenditionController, *this, *this, project);
    if (!m_pGlowvexController->Startup())
    {
        // Until a dock has been created around it, the content widget has no parent and has to be
        // deleted by hand. Later failures leave it to the dock.
        delete content;
        return false;
    }
    AttachRenderView(*m_pGlowvexController, *m_pGlowvexController, *m_pRenditionController);

    m_pRenderViewDock = CreateDockableWindow("Render View", content, Qt::BottomDockWidgetArea,
                                             nullptr);
    if (!m_pRenderViewDock)
    {
        delete content;
        return false;
    }
    new CDockReturnSize(*m_pRenderViewDock, *m_pZarimMainWindow);
    CGlowvexController& glowvex = *m_pGlowvexController;
    m_pRenderView = new CRenderView(content, glowvex, glowvex, *m_pRenditionController, glowvex,
                                    glowvex, project, *this);
    new CZarimGridLayout(content, m_pRenderView);
    // The rendition controller draws into a site that belongs to the view, so the view has to be
    // constructed first; the view itself is started only if the controller's startup succeeded.
    if (!m_pRenditionController->Startup(m_pRenderView->GetSiteForGlowvexCtrl(), glowvex) ||
        !m_pRenderView->Startup())
        return false;
    // Connected last, so visibility changes while the dock is being built do not reach the slot.
    if (!connect(m_pRenderViewDock, &QDockWidget::visibilityChanged, this,
                 &CMainUI::slotRenderViewVisibilityChanged))
        return false;

    auto* settings = new CZarimDockingWidget(nullptr);
    if (!CreateDockableWindow("Render Settings", settings, Qt::LeftDockWidgetArea, nullptr))
    {
        delete settings;
        return false;
    }
    m_pRenderSettingsView = std::make_unique<CRenderSettingsView>(
        project, *this, *this, glowvex, m_pMainWindow, *this, *this);
    return m_pRenderSettingsView->Startup(*settings);
}

// Second stage, to be called after InitialiseGlowvex. If that stopped early, a view is missing and
// this returns false without starting anything.
bool CMainUI::StartupGlowvex()
{
    if (!m_pRenderView || !m_pRenderSettingsView || !m_pRenditionController)
        return false;
    if (!m_pGlowvexController)
    {
        qCritical("Glowvex controller not initialised! Aborting ");
        return false;
    }
    return m_pGlowvexController->StartupGlowvex();
}

// Rendering is stopped around the change and restarted at the end, whether or not the model
// loaded. The flag matters only when no model is loaded, since it is passed just to the settings
// sync.
void CMainUI::InitialiseGlowvexFromProject(bool loadModel, bool flag)
{
    if (!m_pGlowvexController)
        return;
    m_pGlowvexController->StopRendering();
    if (loadModel)
    {
        // A copy, so the path given to the load stays valid even if the project's setting changes
        // meanwhile.
        const std::string model = m_core.GetProjectSettings().m_strGlowvexModel;
        m_pGlowvexController->PerformBlockingModelLoad(model.c_str(), false, false);
    }
    else if (m_pRenderSettingsView)
        m_pRenderSettingsView->SyncRenderSettingsToProjectSettings(flag);
    m_pGlowvexController->StartRendering();
}

// Showing reloads the project's model and syncs the canvas data before the dock appears. Hiding
// only hides the dock: the renderer is not stopped here, and the view hears of it through
// slotRenderViewVisibilityChanged.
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

// Asks for the file name first, so a cancelled dialog costs no image copy. The pixels are taken
// after the dialog closes and show the view as it is then; the buffer is freed on every way out.
void CMainUI::slotMenuProjectSaveRenderView()
{
    std::string path;
    if (!CFileHelper::GetFilenameForSaving(m_pMainWindow, *this, "Save RenderView", "EXR (*.exr)",
                                           "exr", nullptr, path))
        return;
    std::unique_ptr<CCacheColour[]> pixels;
    int width = 0;
    int height = 0;
    if (!m_pRenderView || !m_pRenderView->GetTransformedRenderViewData(pixels, width, height))
    {
        qDebug("Failed to retrieve image data to save.");
        return;
    }
    if (!CRenderManager::SaveCacheColourToExr(path, width, height, pixels.get()))
        qCritical("Failed to save the render view image to %s", path.c_str());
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
    // The view is marked as possibly invalid only after a successful load, as a camera set for the
    // old model may not suit the new one.
    if (m_pGlowvexController->LoadChosenModel(path.c_str()))
        SetToPotentialInvalidViewState();
}

// Qt reports whether the dock is visible, while the view expects whether it is being hidden, hence
// the negation.
void CMainUI::slotRenderViewVisibilityChanged(bool visible)
{
    if (m_pRenderView)
        m_pRenderView->ViewBeingHidden(!visible);
}

// IGuiGlowvex

void CMainUI::SyncCameraView()
{
    if (m_pRenderView)
        m_pRenderView->SyncCameraView();
    // In light camera mode 1 the light camera is updated for the current node whenever the camera
    // view is synced, even without a render view.
    if (m_core.GetProjectSettings().m_nGlowvexLightCamMode == 1)
        UpdateLightCam(m_pCurrentNode);
}

void CMainUI::LockUpVector(bool lock)
{
    if (m_pRenderSettingsView)
        m_pRenderSettingsView->LockUpVec(lock);
}

void CMainUI::RefreshView()
{
    if (!m_pRenderView)
        return;
    m_pRenderView->RefreshProgressBar();
    m_pRenderView->update();
}

void CMainUI::RequestGlowvexImageRefresh()
{
    if (m_pRenderView)
        m_pRenderView->RequestGlowvexImageRefresh();
}

void CMainUI::SyncGlowvexImageView()
{
    RequestGlowvexImageRefresh();
}

// The flag reaches only the settings view; the render view is synced in the same way for either
// value.
void CMainUI::SyncGuiToCurrentProjectSettings(bool flag)
{
    if (m_pRenderSettingsView)
        m_pRenderSettingsView->SyncRenderSettingsToProjectSettings(flag);
    if (m_pRenderView)
        m_pRenderView->SyncGlowvexViewToProjectSettings();
}

// The static maps are emptied before the views hear of the change, so no checksum recorded for the
// old scene is still there when they react. The settings and image syncs come last, once both
// views have been notified.
void CMainUI::NotifySceneChange()
{
    RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs.clear();
    RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs.clear();
    if (m_pRenderView)
        m_pRenderView->NotifySceneChange();
    if (m_pRenderSettingsView)
        m_pRenderSettingsView->NotifySceneChange();
    SyncGuiToCurrentProjectSettings(false);
    SyncGlowvexImageView();
}

void CMainUI::ShowBackplateFailure(const std::string& file, const std::string& reason)
{
    const std::string text = "Failed to load backplate\n\n [" + ZarimEscaped(file) + "]\n\n" +
                             ZarimEscaped(reason);
    // Queued: the renderer's settings are being changed, and never wait on the box.
    QMetaObject::invokeMethod(
        this, [this, text] { ShowError(text.c_str()); }, Qt::QueuedConnection);
}

// Without a render view this returns false and leaves width and height as the caller set them, so
// the result must be checked before they are used.
bool CMainUI::GetWindowSize(int& width, int& height)
{
    return m_pRenderView && m_pRenderView->GetGlowvexViewSize(width, height);
}

void CMainUI::InitialiseUpVector(eUpVector up)
{
    if (m_pRenderView)
        m_pRenderView->InitialiseUpVector(up);
}

bool CMainUI::UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height)
{
    return m_pRenderView && m_pRenderView->UpdateRenderView(style, width, height);
}

void CMainUI::BroadcastUnPaused()
{
    if (m_pRenderView)
        m_pRenderView->BroadcastUnPaused();
}

void CMainUI::SyncPauseButtonState()
{
    if (m_pRenderView)
        m_pRenderView->SyncPauseButtonState();
}

void CMainUI::SyncToCurrentAnimationFrame()
{
    if (m_pRenderView)
        m_pRenderView->SyncToCurrentAnimationFrame();
}

// The reason is optional: when it is empty, the message ends after the file name in brackets.
void CMainUI::ShowModelLoadFailure(const std::string& file, const std::string& reason)
{
    std::string text = "Failed to load model\n\n [" + ZarimEscaped(file) + "]";
    if (!reason.empty())
        text += "\n\n" + ZarimEscaped(reason);
    // Queued, so that the renderer's callback or the drop never waits on the box.
    QMetaObject::invokeMethod(
        this, [this, text] { ShowError(text.c_str()); }, Qt::QueuedConnection);
}

void CMainUI::SetToPotentialInvalidViewState()
{
    if (m_pRenderView)
        m_pRenderView->SetToPotentialInvalidViewState();
}

// IFunctionalGlowvex

void CMainUI::Get3DModelFilter(std::string& filter)
{
    // Qt separates the entries with two semicolons. The first entry repeats the patterns of the
    // others, so a new format has to be added both there and as an entry of its own.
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
    // Null clears the backplate. The test is needed because a std::string must not be assigned
    // from a null pointer.
    m_core.GetProjectSettings().m_strGlowvexBackplate = file ? file : "";
    if (m_pRenderSettingsView)
        m_pRenderSettingsView->UpdateBackplateImagePath(file);
    RefreshCanvas();
    if (m_pMainWindow)
        m_pMainWindow->update();
}

// Swaps the model while rendering is stopped. The canvas data is synced before rendering restarts,
// and the node properties and the canvas are refreshed afterwards. Without a controller nothing
// changes, not even the project.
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

// Points one image slot of a node to another file; an unknown node id is ignored.
void CMainUI::UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path)
{
    CLightNodeBase* node = m_core.GetProjectSettings().GetNode(nodeId);
    if (!node)
        return;
    // The paths before and after are compared so that choosing the same file again does not mark
    // the project as modified. The properties and the overlay are refreshed in both cases.
    const std::string before = AssetPath(*node, assetIndex);
    node->UpdateAssetPath(assetIndex, path);
    if (AssetPath(*node, assetIndex) != before)
        m_core.SetProjectModified(true);
    UpdateNodeProperties();
    CanvasUpdateOverlay(false, true, false);
}

// The pointer leads into the project's own string and is valid only until that changes, for
// example through UpdateGlowvexBackplate. Callers that keep the path must copy it; the same goes
// for GetCurrent3DModel.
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
    // No separator is added, so the directory has to end with one already.
    path += "default.mi";
}

// Appends to the caller's vector without clearing it. Duplicates are kept: an image used by two
// nodes is listed twice. The lock keeps the node list from changing during the walk.
void CMainUI::GetReferencedImages(std::vector<CProjectAsset>& assets)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    for (const CLightNodeBase* node : project.GetLightNodes())
    {
        // Held in a local so that begin and end come from the same vector.
        const std::vector<CProjectAsset> list = node->GetAssetList();
        assets.insert(assets.end(), list.begin(), list.end());
    }
}
