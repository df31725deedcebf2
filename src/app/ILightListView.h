#pragma once

class CLightNodeBase;

// The light list as the node commands drive it: one row per project node, in reverse list order
// (the top row is the last node). A row's tick boxes and name show its node's state, so the
// controller changes the node and asks the list to repaint.
class ILightListView
{
public:
    virtual ~ILightListView() = default;

    // A new row for the node, on top or right above the row of after (the node follows after in
    // the project list); it becomes the current row.
    virtual void AddItem(CLightNodeBase& node, const CLightNodeBase* after) = 0;
    virtual void RemoveItem(const CLightNodeBase& node) = 0;
    // The node of the current row; null without a current row.
    virtual CLightNodeBase* GetCurrentItemNode() const = 0;
    // Makes the row of the node with this id current; -1 leaves no current row.
    virtual void ForceSelection(int id) = 0;
    // Moves the current row one place; false at the end of the list or without a current row.
    virtual bool MoveCurrentItemUp() = 0;
    virtual bool MoveCurrentItemDown() = 0;
    virtual void SwapItems(int firstId, int secondId) = 0;
    virtual void RefreshVisualState(int id) = 0;
    virtual void RefreshThumbnail(const CLightNodeBase& node) = 0;
    virtual void Repaint() = 0;
};
