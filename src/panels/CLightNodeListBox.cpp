/*
 * Keeps the list's thumbnails and tick boxes in step with their light nodes and turns dropped
 * presets into new nodes. A thumbnail leaves as a tagged request to the render manager and comes
 * back through RenderComplete, where the low 24 bits of the job id pick the row. Walks along the
 * row chain hold the fade thread's list mutex. Where a walk changes rows, the repaint is asked for
 * after the lock is released.
 */
#include "panels/CLightNodeListBox.h"

#include "interfaces/IPresetHandler.h"
#include "kit/ZarimText.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/IRenderManager.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include <cmath>
#include <cwchar>
#include <mutex>

namespace {

// The cast is unchecked, so every item put in this list must be a CLightNodeListItem, such as
// MakeItem returns.
CLightNodeListItem* Row(CDynamicListBoxItem* item)
{
    return static_cast<CLightNodeListItem*>(item);
}

QString NodeName(const CLightNodeBase& node)
{
    const wchar_t* name = node.GetName();
    // The length is capped at sm_nNameLength, so a name with no terminator within that range is
    // not read any further.
    return QString::fromWCharArray(
        name, static_cast<int>(wcsnlen(name, CLightNodeBase::sm_nNameLength)));
}

// The scale of a thumbnail render: the light shown at its full value, whatever its master value.
float ThumbnailScale(const CLightNodeBase& node)
{
    const float modifier = node.GetRenderableNodeValueModifier();
    // The reciprocal cancels the node's modifier: 4 gives a scale of 0.25. Zero, infinity and NaN
    // have no usable reciprocal and give 1.
    return std::isfinite(modifier) && modifier != 0.0f ? 1.0f / modifier : 1.0f;
}

} // namespace

CLightNodeListBox::CLightNodeListBox(QWidget* parent, const QRect& rect,
                                     INodeHighlight& highlight, IDynamicListHandler& handler,
                                     IRenderManager& renderManager, IPresetHandler& presetHandler)
    : CDynamicListBox(parent, rect, highlight, handler)
    , CZarimPresetDropTarget(QStringList{QStringLiteral("lightnode")})
    , m_rRenderManager(renderManager)
    , m_rPresetHandler(presetHandler)
{
    setAcceptDrops(true);
}

bool CLightNodeListBox::AddItem(CDynamicListBoxItem* item, bool select,
                                CDynamicListBoxItem* before)
{
    // The insertion has to come first, because RefreshThumbnail looks the node up in the list and
    // does nothing when it has no row.
    if (!CDynamicListBox::AddItem(item, select, before))
        return false;
    RefreshThumbnail(Row(item)->GetNode());
    return true;
}

CLightNodeListItem* CLightNodeListBox::MakeItem(CLightNodeBase* node)
{
    return new CLightNodeListItem(node, eLM_Select, eLM_Rename, eLM_Solo, eLM_OnOff, eLM_Pickable,
                                  eLM_Lock);
}

void CLightNodeListBox::RefreshVisualState()
{
    CDynamicListBox::RefreshVisualState();
    update();
}

void CLightNodeListBox::RefreshVisualState(int id)
{
    CDynamicListBox::RefreshVisualState(id);
    update();
}

CLightNodeListItem* CLightNodeListBox::FindItem(const CLightNodeBase* node)
{
    if (!node)
        return nullptr;
    // The lock covers the walk only; a caller that needs the row to stay in the list must hold the
    // mutex itself.
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow) {
        if (row->m_pItemData == node)
            return Row(row);
    }
    return nullptr;
}

CLightNodeBase* CLightNodeListBox::GetCurrentItemNode()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    return m_pCurrentItem ? Row(m_pCurrentItem)->GetNode() : nullptr;
}

void CLightNodeListBox::RefreshThumbnail(CLightNodeBase* node)
{
    // FindItem returns null for a null node too, so the node can be dereferenced below.
    if (!FindItem(node))
        return;
    static const int mask[4] = {1, 1, 1, 1};
    // Tag and node id share one number: node 5 becomes 0xBB000005, which RenderComplete takes
    // apart again. Nodes whose ids agree in the low 24 bits get the same job id.
    m_rRenderManager.RequestLightNodeRender(
        *this, sm_nThumbnailJobTag | (node->m_nNodeId & sm_nObjectIdMask), JT_LIST_PREVIEW,
        CLightNodeListItem::sm_nThumbnailSize, CLightNodeListItem::sm_nThumbnailSize, *node,
        std::string(), std::string(), std::string(), ThumbnailScale(*node), mask,
        eCH_PremultipliedRGBA, true);
}

void CLightNodeListBox::RenderComplete(CRenderJob* job)
{
    if (!job || (job->m_nDuplicateKind & ~sm_nObjectIdMask) != sm_nThumbnailJobTag)
        return;
    const unsigned id = job->m_nDuplicateKind & sm_nObjectIdMask;
    // The job renders the light as it is when the job starts, but its scale was taken when it
    // was asked for: a light whose value changed in between is not shown at full value, and
    // its thumbnail is asked for again.
    const CLightNodeBase* rendered = job->GetLightNode();
    // Exact comparison works because an unchanged modifier goes through the same formula twice.
    // Asked for at modifier 2 the scale is 0.5; if the modifier is 4 by now, 0.25 is expected and
    // the image is rejected.
    const bool fullValue = !rendered || job->m_fExposure == ThumbnailScale(*rendered);
    {
        // RefreshThumbnail below locks this mutex again through FindItem, which only a recursive
        // mutex allows.
        const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
        for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow) {
            CLightNodeBase* node = Row(row)->GetNode();
            // Matching by id means that a result whose node has left the list finds no row and is
            // dropped.
            if (node && (node->m_nNodeId & sm_nObjectIdMask) == id) {
                if (fullValue)
                    Row(row)->UpdateThumbnail(job->m_pDisplayImage, job->GetRenderWidth(),
                                              job->GetRenderHeight());
                else
                    RefreshThumbnail(node);
                break;
            }
        }
    }
    update();
}

// The row keeps its previous thumbnail, and no new render is asked for.
void CLightNodeListBox::RenderFailed(CRenderJob*)
{
}

void CLightNodeListBox::RenderSkipped(CRenderJob*)
{
}

int CLightNodeListBox::FindItems(const char* name, std::vector<CLightNodeListItem*>& found)
{
    if (!name)
        return 0;
    const QString wanted = QString::fromUtf8(name);
    int count = 0;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow) {
        const CLightNodeBase* node = Row(row)->GetNode();
        if (node && NodeName(*node).compare(wanted, Qt::CaseInsensitive) == 0) {
            found.push_back(Row(row));
            ++count;
        }
    }
    // Counts this call's matches only, so it is less than found.size() when the vector was not
    // empty before.
    return count;
}

void CLightNodeListBox::SetItemCheckState(CLightNodeListItem* row,
                                          CLightNodeListItem::eToggleItemTypes type, bool value)
{
    if (row)
        row->SetCheckedState(type, value, true);
    update();
}

void CLightNodeListBox::SetAllItemsToCheckState(CLightNodeListItem::eToggleItemTypes type,
                                                bool value)
{
    {
        const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
        for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow)
            Row(row)->SetCheckedState(type, value, true);
    }
    update();
}

std::vector<CLightNodeBase*> CLightNodeListBox::GetNodesFromTop()
{
    std::vector<CLightNodeBase*> nodes;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    // A row without a node adds a null entry, which keeps indexes equal to row positions.
    for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow)
        nodes.push_back(Row(row)->GetNode());
    return nodes;
}

void CLightNodeListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Returning without accepting refuses the drag, so Qt delivers no drop for it.
    if (!IsValidDragData(event->mimeData()))
        return;
    event->setDropAction(event->proposedAction());
    event->accept();
}

void CLightNodeListBox::dropEvent(QDropEvent* event)
{
    QString key;
    if (!GetDraggedPresetDetails(event->mimeData(), key))
        return;
    // Reported as a copy whatever the source proposed, so the source has no reason to remove the
    // preset as moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_rPresetHandler.CreateNodeFromPreset(ZarimPathString(key));
}
