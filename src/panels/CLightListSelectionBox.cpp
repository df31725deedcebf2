/*
 * Lists candidate lights as rows and gives back the node behind the current row or behind each row
 * in order. It keeps its own reversed copy of the candidates and rebuilds the rows from it
 * whenever the list changes. Reads hold the fade thread's list mutex while they follow row
 * pointers.
 */
#include "panels/CLightListSelectionBox.h"

#include "panels/CLightListSelectionBoxItem.h"
#include "scene/lightnode/CLightNodeBase.h"

#include <mutex>

// Candidates A, B, C are kept as C, B, A; as each new row lands on top, A ends up in the top row.
CLightListSelectionBox::CLightListSelectionBox(QWidget* parent, const QRect& rect,
                                               INodeHighlight& highlight,
                                               IProjectNodeAccessor& accessor,
                                               const std::vector<CLightNodeBase*>& candidates)
    : CDynamicListBox(parent, rect, highlight, *this)
    , m_rAccessor(accessor)
    , m_vecCandidates(candidates.rbegin(), candidates.rend())
{
    m_bAllowDrag = false;
}

bool CLightListSelectionBox::Startup()
{
    RefreshList();
    return true;
}

void CLightListSelectionBox::UpdateList(const std::vector<CLightNodeBase*>& candidates)
{
    m_vecCandidates.assign(candidates.rbegin(), candidates.rend());
    RefreshList();
}

void CLightListSelectionBox::RefreshList()
{
    DeleteAllItems();
    for (CLightNodeBase* node : m_vecCandidates) {
        // Null candidates get no row, so there can be fewer rows than candidates.
        if (node)
            AddItem(new CLightListSelectionBoxItem(m_rAccessor, static_cast<int>(node->m_nNodeId),
                                                   node),
                    false, nullptr);
    }
    update();
}

CLightNodeBase* CLightListSelectionBox::GetCurrentItemNode()
{
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    return m_pCurrentItem ? static_cast<CLightListSelectionBoxItem*>(m_pCurrentItem)->GetNode()
                          : nullptr;
}

std::vector<CLightNodeBase*> CLightListSelectionBox::GetNodesFromTop()
{
    std::vector<CLightNodeBase*> nodes;
    const std::lock_guard<std::recursive_mutex> locker(m_cFadeThread.m_mutexList);
    // The cast relies on RefreshList adding rows of this one type only.
    for (CDynamicListBoxItem* row = m_pTopItem; row; row = row->m_pBelow)
        nodes.push_back(static_cast<CLightListSelectionBoxItem*>(row)->GetNode());
    return nodes;
}

// Move requests are ignored, so the rows keep the order of the candidates.
void CLightListSelectionBox::MoveCurrentlySelectedItem(eDirection)
{
}
