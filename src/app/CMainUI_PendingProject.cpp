// Temporary bodies of controller operations that other command families own.
#include "app/CMainUI.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/project/IGuiRefreshTimer.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <mutex>

namespace
{
class CNoRefreshTimer final : public IGuiRefreshTimer
{
public:
    void FlushUndoBuffer() override {}
};
} // namespace

bool CMainUI::LoadLightNodeFromFile(const char* path, CLightNodeBase** node)
{
    if (node)
        *node = nullptr;
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    CLightNodeBase* created = project.CreateHoldingNodeFromPreset(path);
    if (!created)
        return false;
    std::string name;
    created->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);
    project.AddNode(created);
    InitialiseNewStateToUndo(UT_NODE_CREATED, created);
    FinaliseNewStateToUndo(UT_NODE_CREATED, created);
    InternalProjectNodeLoaded(*created);
    if (node)
        *node = created;
    return true;
}

void CMainUI::ResetUndoHistory()
{
    m_core.DeleteUndoHistory();
}

void CMainUI::InitialiseNewStateToUndo(eUndoType type, const CLightNodeBase* node)
{
    CNoRefreshTimer timer;
    m_core.InitialiseNewStateToUndo(type, node, timer);
}

bool CMainUI::FinaliseNewStateToUndo(eUndoType type, const CLightNodeBase* node)
{
    return m_core.FinaliseNewStateToUndo(type, node);
}

void CMainUI::CreateNodeFromPreset(const QString&, const CNodeCreationParams&) {}

bool CMainUI::SelectNodeUsingLightPaint(float, float)
{
    return false;
}

bool CMainUI::PositionCurrentNodeUsingLightCam()
{
    return false;
}

void CMainUI::LightPaintOperation(const CLightPaintMouseEvent&) {}

const std::vector<CLightPaintMouseEvent>& CMainUI::GetLightPaintEventArray() const
{
    static const std::vector<CLightPaintMouseEvent> none;
    return m_pLightPaintController ? m_pLightPaintController->GetEvents() : none;
}

unsigned CMainUI::AreaLightCount()
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    unsigned count = 0;
    for (const CLightNodeBase* node : project.GetLightNodes())
        count += node->GetRenderToCard() ? 1 : 0;
    return count;
}

void CMainUI::SyncCanvasData() {}

void CMainUI::CheckAreaLightSupport() {}
