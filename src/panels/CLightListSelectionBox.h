#pragma once

#include "kit/CDynamicListBox.h"
#include "kit/IDynamicListHandler.h"

#include <vector>

class CLightNodeBase;
class IProjectNodeAccessor;

// The candidates of the light selection dialog, the topmost light in the top row; rows cannot
// be dragged.
class CLightListSelectionBox : public CDynamicListBox, public IDynamicListHandler
{
    Q_OBJECT

public:
    CLightListSelectionBox(QWidget* parent, const QRect& rect, INodeHighlight& highlight,
                           IProjectNodeAccessor& accessor,
                           const std::vector<CLightNodeBase*>& candidates);

    bool Startup();
    // Shows these candidates instead, in the given order from the top.
    void UpdateList(const std::vector<CLightNodeBase*>& candidates);
    // Rebuilds the rows from the kept candidates.
    void RefreshList();
    // The node of the current row, or null.
    CLightNodeBase* GetCurrentItemNode();
    // The nodes of the rows from the top row down.
    std::vector<CLightNodeBase*> GetNodesFromTop();

    void MoveCurrentlySelectedItem(eDirection direction) override;

private:
    IProjectNodeAccessor& m_rAccessor;
    // The candidates in reverse order: every added row goes on top.
    std::vector<CLightNodeBase*> m_vecCandidates;
};
