// Temporary bodies of operations the project and node commands provide.
#include "app/CMainUI.h"

#include "app/ICanvasLiveView.h"
#include "core/CLiveSettings.h"
#include "hostlink/CCommsCRCManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/project/IGuiLoadProject.h"
#include "scene/project/IGuiRefreshTimer.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace
{
// Loads, resets and saves the project, creates the starting background nodes, and selects, moves
// and deletes light nodes. LoadProject clears the old project before it parses the new text and
// resets once more when parsing fails, so a failed load leaves no half-read nodes behind.
// m_pCurrentNode is a plain pointer to a node of the project, so code that deletes nodes has to
// clear the selection first, as ResetProject and DeleteNode do. The two small classes satisfy
// interfaces of the core: one logs load errors, the other does nothing.
class CHostProjectLoad final : public IGuiLoadProject
{
public:
    void InternalProjectLoadError(const char* text) override { qDebug("%s", text); }
    void InternalProjectNodeLoaded(CLightNodeBase&) override {}
    void InternalProjectRefreshNodeStates() override {}
};

class CNoRefreshTimer final : public IGuiRefreshTimer
{
public:
    void FlushUndoBuffer() override {}
};

CNoRefreshTimer gTimer;
} // namespace

void CMainUI::LoadProject(std::string path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    // The file is opened before anything is reset, so an empty path or an unreadable file leaves
    // the current project as it was.
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    // Adds the zero byte LoadProjectFromStream relies on. It is counted in the size, so an empty
    // file arrives with size 1 and is left to the parser to judge.
    text.append('\0');
    ResetProject(false, false, false);
    const char* cursor = text.constData();
    if (LoadProjectFromStream(&cursor, static_cast<unsigned>(text.size()),
                              QFileInfo(file).absolutePath().toStdString()))
        DoPostLoad(path);
    else
        ResetProject(false, true, false);
}

bool CMainUI::LoadProjectFromStream(const char** cursor, unsigned int size,
                                    const std::string& folder)
{
    // The size serves only to turn away empty input. The core receives a bare pointer, so the
    // caller must end the text with a zero byte.
    if (!cursor || !*cursor || size == 0)
        return false;
    CHostProjectLoad load;
    // The core reports failure as -1; any other result counts as loaded.
    return m_core.LoadProject(*cursor, load, folder) != -1;
}

void CMainUI::DoPostLoad(const std::string& path)
{
    SetCurrentProjectFile(path);
    UpdateTitleText();
    if (AreaLightCount() != 0)
        CheckAreaLightSupport();
    // Comes last, so that whatever the steps above do to the flag, a freshly loaded project counts
    // as unmodified.
    m_core.SetProjectModified(false);
}

bool CMainUI::SaveProjectToStream(char** text, unsigned int& size)
{
    return m_core.SaveProject(text, size);
}

void CMainUI::ResetProject(bool, bool, bool)
{
    // The selection goes first, because the node it may point to is deleted on the next line.
    UpdateCurrentlySelectedNode(nullptr);
    m_core.GetProjectSettings().DeleteAllLightNodes();
    m_core.GetProjectSettings().Reset(RUZOrAvaruziVazoridu::eRF_All);
    SetCurrentProjectFile("");
    CLiveSettings::sm_cSettings.SyncSettings();
    CCommsCRCManager::FlushCRCs();
    m_core.SetProjectModified(false);
}

void CMainUI::CreateInitialGradientBackground()
{
    CLightNodeBase* node = m_core.GetProjectSettings().CreateHoldingNodeFromPreset(
        ":/res/presets/DefaultBackgroundGradient.xml");
    if (node)
    {
        std::string name;
        // The node gets its id before AddNode puts it into the project; the generated name itself
        // is not used afterwards.
        node->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);
        m_core.GetProjectSettings().AddNode(node);
        UpdateCurrentlySelectedNode(node);
    }
    // The starting gradient does not count as a change by the user. CreateInitialImageBackground
    // leaves the flag alone.
    m_core.SetProjectModified(false);
}

void CMainUI::CreateInitialImageBackground(const std::string& imagePath)
{
    CLightNodeBase* node =
        m_core.GetProjectSettings().CreateHoldingNodeFromPreset(":/res/presets/PatchImage.xml");
    if (!node)
        return;
    std::string name;
    node->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);
    // Set before AddNode, so that the node joins the project with its image path already in place.
    node->UpdateAssetPath(0, imagePath.c_str());
    m_core.GetProjectSettings().AddNode(node);
    UpdateCurrentlySelectedNode(node);
}

bool CMainUI::EnableInterface(bool enable)
{
    // Disabling replaces the project with the gradient background before the GUI is switched off;
    // enabling leaves the project untouched.
    if (!enable)
    {
        ResetProject(false, false, false);
        CreateInitialGradientBackground();
    }
    EnableGUI(enable);
    return true;
}

void CMainUI::CreateLightPaintController()
{
    // The paint controller is built on a reference to the rendition controller, which therefore
    // has to exist first. The unique pointers own the objects, and the plain pointers beside them
    // refer to the same ones.
    m_pOwnedRenditionController = std::make_unique<CRenditionController>();
    m_pRenditionController = m_pOwnedRenditionController.get();
    m_pOwnedLightPaintController = std::make_unique<CLightPaintController>(
        *m_pRenditionController, m_core.GetProjectSettings());
    m_pLightPaintController = m_pOwnedLightPaintController.get();
}

void CMainUI::DeleteNode(const char* name)
{
    if (!name)
        return;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // A copy of the list, so that deleting a node from the project does not disturb the vector
    // being walked.
    const std::vector<CLightNodeBase*> nodes = project.GetLightNodes();
    for (CLightNodeBase* node : nodes)
    {
        // Names are compared without regard to case, and only the first match is deleted.
        if (QString::fromWCharArray(node->GetName()).compare(name, Qt::CaseInsensitive) == 0)
        {
            if (node == m_pCurrentNode)
                UpdateCurrentlySelectedNode(nullptr);
            m_core.DeleteNode(*node, gTimer);
            return;
        }
    }
}

bool CMainUI::SelectCanvasLightUsingLightPaint(float longitude, float latitude)
{
    if (!m_pCanvasLiveView)
        return false;
    // Turns radians into fractions of the map. Longitude 3.1415927 and latitude 1.5707964 both
    // give 0.5, the middle.
    const float u = longitude / 6.2831855f;
    const float v = latitude / 3.1415927f;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    CLiveRenderSettings settings(true, 256, true, &project, false);
    const std::vector<CLightNodeBase*> nodes = project.GetLightNodes();
    // Walked from the back, so that where several lights cover the point the last one in the list
    // is selected. When none is hit the selection stays as it was.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
    {
        if (project.CanLightBeRendered(*node) && (*node)->m_bPickable &&
            (*node)->IsNodeUnderUVPos(u, v, settings))
        {
            UpdateCurrentlySelectedNode(*node);
            return true;
        }
    }
    return false;
}

void CMainUI::PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                           eLightPaintMode mode, bool,
                                           const Imath::V3f& first, const Imath::V3f& second)
{
    // A locked node keeps its position, and the caller is not told.
    if (!node.m_bLocked)
        node.UpdatePosition(longitude, latitude, first, second, mode);
}

void CMainUI::PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                           bool)
{
    if (!node.m_bLocked)
        node.UpdatePosition(longitude, latitude);
}

void CMainUI::UpdateCanvas(bool, bool) {}

void CMainUI::UpdateCurrentlySelectedNode(CLightNodeBase* node)
{
    m_pCurrentNode = node;
}
