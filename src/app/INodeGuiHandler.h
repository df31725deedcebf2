#pragma once

// The property panel's handler of the node being edited.
class INodeGuiHandler
{
public:
    virtual ~INodeGuiHandler() = default;

    // Reloads every control from the current node.
    virtual void UpdateProperties() = 0;
    virtual void PropertyChanged(int originator, bool flag) = 0;
    // The edited node is about to change: hide the pickers it opened, forget its edit targets.
    virtual void MovingToDifferentNodeHandler() = 0;
    virtual float GetDisplayValueScalar() const = 0;
};
