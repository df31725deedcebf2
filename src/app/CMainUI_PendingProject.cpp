// Temporary bodies of controller operations that other command families own.
#include "app/CMainUI.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/project/IGuiRefreshTimer.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <mutex>

namespace
{
// Counts the project's nodes that render to a card, holding the node list's mutex for the whole
// walk; DoPostLoad calls CheckAreaLightSupport only when the count is not zero, and the other
// operations here do nothing.
class CNoRefreshTimer final : public IGuiRefreshTimer
{
public:
    void FlushUndoBuffer() override {}
};
} // namespace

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
