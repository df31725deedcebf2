// Project commands: new, clear, open, save, save as and exit with the save prompt; the reset of
// the project, the work after every load and the project text writer.
#include "app/CMainUI.h"

#include "core/CLiveSettings.h"
#include "core/LogExcerpt.h"
#include "core/UserFile.h"
#include "core/UserFileText.h"
#include "hostlink/CCommsCRCManager.h"
#include "kit/CErrorDialog.h"
#include "kit/CFileHelper.h"
#include "kit/CHostRequestHold.h"
#include "kit/CZarimDlg.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimMainWindow.h"
#include "kit/ZarimText.h"
#include "panels/CLightNodeListBox.h"
#include "panels/ColorControlledLightNodePreview.h"
#include "render/CGlowvexController.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"
#include "views/CRenderView.h"

#include <OpenImageIO/texture.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>

namespace
{
const char* const kProjectFilter = "Qmb Files (*.Qmb)";
const char* const kProjectSuffix = "Qmb";
// Largest project file opened: its size must fit the loader's unsigned count.
constexpr unsigned long long kLargestProjectBytes = 2ull << 30;

std::string SaveFailedText(const std::string& path)
{
    return "Failed to save project [" + ZarimEscaped(path) + "] to file";
}
} // namespace

// Returns true when the caller may throw the open project away: nothing was modified, the save
// succeeded, or the answer was No. Every other answer, a failed save and a cancelled file dialog
// give false, and the callers then return before touching the project.
bool CMainUI::CheckAndSaveForModifiedProject()
{
    if (!m_core.IsProjectModified())
        return true;
    switch (CErrorDialog::ShowYesNoCancel(
        m_pMainWindow, "Your project has been modified\nWould you like to save your changes?",
        CErrorDialog::EDF_CENTRE))
    {
    case QMessageBox::Yes:
        return SaveProject();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void CMainUI::slotMenuProjectNew()
{
    if (!CheckAndSaveForModifiedProject())
        return;
    if (!RunWhole([this] { NewGradientProject(); }))
        TellNoMemory("make a new project");
}

void CMainUI::slotMenuProjectClear()
{
    if (!CheckAndSaveForModifiedProject())
        return;
    // The camera is kept, and the render view is initialised here because no load follows that
    // would do it.
    if (!RunWhole([this] { ResetProject(true, true, false); }))
        TellNoMemory("clear the project");
}

void CMainUI::slotMenuProjectLoad()
{
    if (!CheckAndSaveForModifiedProject())
        return;
    std::string path;
    if (CFileHelper::GetFilenameForOpening(m_pMainWindow, *this, "Open Project", kProjectFilter,
                                           "", path))
        LoadProject(path);
}

// The path is taken by value: ResetProject clears m_strProjectFile during the load, and a
// reference to that member would turn empty before DoPostLoad stores it.
void CMainUI::LoadProject(std::string path)
{
    if (path.empty())
        return;
    // The load is whole before anything else runs: its errors are shown once it is done, and
    // host requests wait for it, up to half a minute.
    const CHostRequestHold wholeLoad(std::chrono::seconds(30));
    // The guards end in reverse order of declaration: the project change first, then the deferral
    // of the boxes, and the hold on host requests last.
    const CErrorDialog::CDeferScope boxesAfterLoad;
    const CProjectChangeHold change(*this);
    if (!RunWhole([&] { LoadProjectFile(path); }))
        ShowNoMemoryError(
            "Failed to load project.\nNot enough memory: the open project is kept.");
}

// Everything that can be checked is checked before ResetProject, so each early return leaves the
// open project in place. Past that call the old project is gone, and a failure ends in an empty
// one.
void CMainUI::LoadProjectFile(const std::string& path)
{
    std::string refused;
    CUserFile file;
    // Only the Refused verdict is shown with the reason from refused; any other verdict but Usable
    // gets the general message.
    const eUserFile verdict = file.Open(path, kLargestProjectBytes, refused);
    if (verdict == eUserFile::Refused)
    {
        ShowError(("Failed to load project.\n" + ZarimEscaped(refused)).c_str());
        return;
    }
    if (verdict != eUserFile::Usable)
    {
        ShowError("Failed to load project.\nCannot open project file for reading.");
        return;
    }
    if (file.Size() == 0)
    {
        ShowError("Failed to load project.\nZero length file selected.");
        return;
    }
    // The text read through the descriptor opened above; a std::string ends in a zero byte.
    std::string text;
    if (!ReadUserFileText(file, text, refused))
    {
        ShowError(("Failed to load project.\nCould not open file for reading.\n" + ZarimEscaped(refused)).c_str());
        return;
    }
    file.Close();
    const std::string folder =
        QFileInfo(QFile::decodeName(path.c_str())).absolutePath().toStdString();
    // A file that would not load leaves the open project, its file and its history as they were.
    if (!RUZOrAvaruziVazoridu::IsLoadableProjectText(text.c_str(), *this, nullptr, nullptr,
                                                     folder, &refused))
    {
        qCritical("Project refused, the open project kept: %s", path.c_str());
        ShowError(("Failed to load project.\nInvalid file." +
                   (refused.empty() ? std::string() : "\n" + ZarimEscaped(refused)))
                      .c_str());
        return;
    }
    // The render view is left alone here, as DoPostLoad initialises it after a good load and the
    // second reset does so after a bad one.
    ResetProject(false, false, false);
    const char* cursor = text.c_str();
    // The cast loses nothing: Open was given a limit of 2 << 30 = 2147483648 bytes, and a 32-bit
    // unsigned holds up to 4294967295.
    const bool loaded = LoadProjectFromStream(&cursor, static_cast<unsigned>(text.size()), folder);
    // clear() alone keeps the buffer, so shrink_to_fit asks for its release before DoPostLoad does
    // its work; cursor must not be used after this.
    text.clear();
    text.shrink_to_fit();
    if (loaded)
    {
        DoPostLoad(path);
        return;
    }
    ShowError("Failed to load project.\nInvalid file.");
    // Removes whatever the failed load had already put into the project, and brings the render
    // view in line with the emptied one.
    ResetProject(false, true, false);
}

// Errors are shown even when the load succeeds, since a project can load with some lights dropped.
bool CMainUI::LoadProjectFromStream(const char** cursor, unsigned int size,
                                    const std::string& folder)
{
    std::string errors;
    const bool loaded = LoadProjectText(cursor, size, folder, errors);
    if (!errors.empty())
        ShowError(errors.c_str());
    return loaded;
}

// Hands the messages back in errors and shows no box itself. A null or empty input returns false
// with errors empty, so the caller has to report that case.
bool CMainUI::LoadProjectText(const char** cursor, unsigned int size, const std::string& folder,
                              std::string& errors)
{
    errors.clear();
    if (!cursor || !*cursor || size == 0)
        return false;
    // strnlen stops at size, so the excerpt never reads past the given bytes.
    qDebug("Project Dump: %s", LogExcerpt(*cursor, strnlen(*cursor, size)).c_str());
    // Puts the flag back to its earlier value on every way out, exceptions included.
    const QScopedValueRollback<bool> whole(m_bReadingProject, true);
    // While this collects, InternalProjectLoadError adds its messages to m_projectLoadErrors
    // instead of opening a box for each.
    CProjectLoadErrors::CCollection collection(m_projectLoadErrors);
    // The core gets the pointer without the size, so the text must mark its own end, as a
    // std::string does with its zero byte.
    const bool loaded =
        m_core.LoadProject(*cursor, *this, folder) != RUZOrAvaruziVazoridu::eLPR_Failure;
    errors = collection.End();
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // With 5 lights in the file and 3 in the project, the text starts "3 of 5 lights loaded", and
    // the collected messages follow on the next line.
    if (loaded && project.HasDroppedNodes())
        errors = std::to_string(project.GetLightNodes().size()) + " of " +
                 std::to_string(project.GetFileNodeCount()) +
                 " lights loaded: the project keeps no file name, so saving it asks for one." +
                 (errors.empty() ? std::string() : "\n" + errors);
    return loaded;
}

void CMainUI::DoPostLoad(const std::string& path)
{
    // A project that lost lights on the way in is no copy of its file: a save must not write
    // over the file, and leaving it asks first.
    const bool partial = m_core.GetProjectSettings().HasDroppedNodes();
    // An empty name makes SaveProject go through SaveProjectAs. It is set before UpdateTitleText
    // so that the title is made from the new state.
    m_strProjectFile = partial ? std::string() : path;
    UpdateTitleText();
    InitialiseGlowvexFromProject(true, false);
    if (m_pRenderView)
        m_pRenderView->SyncRenderViewToProject();
    ResetUndoHistory();
    if (AreaLightCount() != 0)
        CheckAreaLightSupport();
    // Set after the view and undo steps above, so a flag raised by them does not outlast the load.
    m_core.SetProjectModified(partial);
    ResetNodeGuiHandlerToProject();
    RefreshCanvasAfterLoad();
    SelectLightAfterLoad();
    if (m_pMainWindow)
        m_pMainWindow->update();
}

// Empties the project and everything in the GUI that refers to it. keepCamera saves the current
// camera across the reset, reinitialiseRenderView is for callers that do not load afterwards, and
// overlayFlag only goes on to ResetCanvasView. It never asks about unsaved changes; callers do
// that first where it is wanted.
void CMainUI::ResetProject(bool keepCamera, bool reinitialiseRenderView, bool overlayFlag)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    ResetUndoHistory();
    // The rows and the preview let go of the nodes before the nodes go.
    if (m_NodeViews.m_pLightList != nullptr)
    {
        m_NodeViews.m_pLightList->DeleteAllItems();
        m_NodeViews.m_pLightList->update();
    }
    if (m_NodeViews.m_pNodePreview != nullptr)
        m_NodeViews.m_pNodePreview->RefreshFromSource(nullptr);
    if (m_NodeViews.m_pCanvas != nullptr && m_NodeViews.m_pCanvas->GetCanvas() != nullptr)
        m_NodeViews.m_pCanvas->GetCanvas()->DiscardNodeSlices();
    // Render jobs may still be using these nodes, so their memory is released only through
    // RetireDeletedNodes and FreeUnreachableNodes at the end.
    project.DeleteAllLightNodes();
    m_strProjectFile.clear();
    m_core.SetProjectModified(false);
    if (keepCamera)
    {
        // The camera must be in the project before Reset, because eRF_KeepRenderView keeps what
        // the project holds.
        ReadRenderViewCamera();
        project.Reset(RUZOrAvaruziVazoridu::eRF_KeepRenderView);
    }
    else
        project.Reset(RUZOrAvaruziVazoridu::eRF_All);
    CLiveSettings::sm_cSettings.SyncSettings();
    CCommsCRCManager::FlushCRCs();
    if (reinitialiseRenderView)
        InitialiseGlowvexFromProject(!keepCamera, true);
    ResetNodeGuiHandlerToProject();
    UpdateCurrentlySelectedNode(nullptr);
    UpdateTitleText();
    ResetCanvasView(overlayFlag);
    if (m_pMainWindow)
        m_pMainWindow->update();
    // Cleared a second time, in case one of the steps since the first clearing has raised it.
    m_core.SetProjectModified(false);
    SetToPotentialInvalidViewState();
    // No undo step reaches the old project's nodes now, nor the GUI; only the jobs numbered
    // before this point may still point at them.
    m_pHeldPreviewNode = nullptr;
    m_vecHeldThumbnails.clear();
    // If the next job number is 12, jobs up to 11 may have been given these nodes and job 12
    // cannot have been.
    project.RetireDeletedNodes(CRenderJob::sm_nNextUniqueIdentifier);
    FreeUnreachableNodes();
}

// Takes the lowest job number over the three managers, starting from the largest 32-bit value so
// that any reported number replaces it. With 9, 14 and 11 reported it passes 9: a node retired at
// 12 may still be in use by job 9.
void CMainUI::FreeUnreachableNodes()
{
    unsigned oldest = 0xFFFFFFFFu;
    for (const CRenderManager* manager :
         {&m_mainRenderManager, &m_canvasRenderManager, &m_liveRenderManager})
        oldest = std::min(oldest, manager->GetOldestJobId());
    m_core.GetProjectSettings().FreeRetiredNodes(oldest);
}

void CMainUI::slotMenuProjectSave()
{
    SaveProject();
}

void CMainUI::slotMenuProjectSaveAs()
{
    SaveProjectAs();
}

// The modified flag is cleared only after the file is written, so a failed save still leads to the
// prompt later.
bool CMainUI::SaveProject()
{
    if (m_strProjectFile.empty())
        return SaveProjectAs();
    if (SaveProject(m_strProjectFile))
    {
        m_core.SetProjectModified(false);
        return true;
    }
    ShowError(SaveFailedText(m_strProjectFile).c_str());
    return false;
}

// Only writes the file: the name, the modified flag and the error box are left to the two callers.
bool CMainUI::SaveProject(const std::string& path)
{
    char* text = nullptr;
    unsigned int size = 0;
    if (!SaveProjectToStream(&text, size))
        return false;
    const bool written = WriteProjectFile(path, text, size);
    // The writer hands over an array that this method owns, and it is freed whether or not the
    // write succeeded.
    delete[] text;
    return written;
}

bool CMainUI::SaveProjectAs()
{
    // The dialog starts in the folder of the current file: "/a/b.Qmb" gives "/a", and a project
    // without a name gives an empty folder.
    const std::string folder =
        m_strProjectFile.empty()
            ? std::string()
            : QFile::encodeName(
                  QFileInfo(QFile::decodeName(m_strProjectFile.c_str())).absolutePath())
                  .toStdString();
    std::string path;
    if (!CFileHelper::GetFilenameForSaving(m_pMainWindow, *this, "Save Project", kProjectFilter,
                                           kProjectSuffix, folder.c_str(), path))
        return false;
    if (!SaveProject(path))
    {
        ShowError(SaveFailedText(path).c_str());
        return false;
    }
    // The new name is taken over only after the write, so a failed save leaves the project tied to
    // its earlier file.
    m_strProjectFile = path;
    UpdateTitleText();
    m_core.SetProjectModified(false);
    return true;
}

bool CMainUI::WriteProjectFile(const std::string& path, const char* text, unsigned int size)
{
    // The old file is replaced only once every byte has reached the disk; a failed write
    // leaves it as it was.
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write skips commit(), and QSaveFile then discards its temporary file when it is
    // destroyed.
    return file.write(text, size) == static_cast<qint64>(size) && file.commit();
}

bool CMainUI::SaveProjectToStream(char** text, unsigned int& size)
{
    if (!text)
        return false;
    // Held until the return, so the node list stays the same while it is written. The mutex is
    // recursive, so calls below on this thread may lock it again.
    std::lock_guard<std::recursive_mutex> lock(m_core.GetProjectSettings().GetNodeListMutex());
    *text = nullptr;
    size = 0;
    // Brings the current camera into the project first, so the text holds the view as it is now.
    ReadRenderViewCamera();
    // The core's writer marks the project saved; only the save commands may do that.
    const bool modified = m_core.IsProjectModified();
    const bool saved = m_core.SaveProject(text, size);
    m_core.SetProjectModified(modified);
    return saved;
}

void CMainUI::ReadRenderViewCamera()
{
    if (m_pGlowvexController)
        m_pGlowvexController->StoreFreeCamInProject();
}

// In live mode a host that answers keeps the program running: the windows are hidden, the host is
// told, and there is no save prompt. Without an answer the program quits. In the other modes the
// prompt comes first and can stop the exit.
void CMainUI::slotMenuProjectExit()
{
    if (m_core.GetProjectSettings().m_eStartUpMode == eSUM_Live)
    {
        if (m_pZarimMainWindow)
            m_pZarimMainWindow->SaveGeometryAndState();
        if (emit signalZARIM_Pingback() != ZARIM_COMMS_ERROR)
        {
            if (m_pMainWindow && m_pMainWindow->isVisible())
            {
                ShowWindow(false);
                CZarimDockingWidget::HideAll();
                // Inside the visibility check because the force render state is counted: a second
                // exit with the window already hidden must not lower it again.
                m_core.SetForceRenderState(false);
            }
            emit signalZARIM_NOTIF_HIDE_CLOSE();
            return;
        }
        QuitWithoutHost();
        return;
    }
    if (!CheckAndSaveForModifiedProject())
        return;
    if (m_pZarimMainWindow)
        m_pZarimMainWindow->SaveGeometryAndState();
    if (OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache())
        qWarning("%s", textures->getstats(5, true).c_str());
    CZarimDlg::HideAll();
    QCoreApplication::quit();
}

void CMainUI::QuitWithoutHost()
{
    CZarimDlg::HideAll();
    QCoreApplication::quit();
}

// Enabling shows the GUI and raises the force render state; disabling lowers it again and replaces
// the project with the initial gradient background, without a save prompt.
bool CMainUI::EnableInterface(bool enable)
{
    if (enable)
    {
        EnableGUI(true);
        m_core.SetForceRenderState(true);
        if (m_pGlowvexController && m_pRenderViewDock && m_pRenderViewDock->isVisible())
            m_pGlowvexController->ViewBeingHidden(false);
        return true;
    }
    {
        const CProjectChangeHold change(*this);
        ResetProject(false, false, false);
        CreateInitialGradientBackground();
        // Cleared again after ResetProject, so that making the background leaves no undo step.
        ResetUndoHistory();
    }
    if (m_pGlowvexController)
        m_pGlowvexController->ViewBeingHidden(true);
    EnableGUI(false);
    m_core.SetForceRenderState(false);
    return true;
}

void CMainUI::SetCurrentProjectAsDirty()
{
    m_core.SetProjectModified(true);
}

unsigned CMainUI::GetCurrentlyLoadedProjectVersion()
{
    return m_core.GetProjectSettings().m_nVersion;
}

void CMainUI::ShowError(const char* text)
{
    CErrorDialog::ShowError(m_pMainWindow, text ? text : "", CErrorDialog::EDF_CENTRE);
}

// Writes to the debug log and opens no box. Callers that want the box pass c_str(), which picks
// the other overload.
void CMainUI::ShowError(const std::string& text)
{
    qDebug("%s", text.c_str());
}

// Outside a collecting load there is no one to gather the message, so it is shown at once; null
// counts as an empty text.
void CMainUI::InternalProjectLoadError(const char* text)
{
    if (m_projectLoadErrors.IsCollecting())
        m_projectLoadErrors.Add(text ? text : "");
    else
        ShowError(text);
}

void CMainUI::InternalProjectNodeLoaded(CLightNodeBase& node)
{
    AddListRow(node, false);
}

void CMainUI::InternalProjectRefreshNodeStates()
{
    UpdateLightList();
}
