#pragma once

class CLightNodeBase;

// What the project reader tells the GUI while it loads; implemented by the application
// controller.
class IGuiLoadProject
{
public:
    virtual ~IGuiLoadProject() = default;

    // Shows one error text to the user.
    virtual void InternalProjectLoadError(const char* text) = 0;
    // A node has been added to the project.
    virtual void InternalProjectNodeLoaded(CLightNodeBase& node) = 0;
    // The nodes' flags were repaired after an old project was loaded.
    virtual void InternalProjectRefreshNodeStates() = 0;
};
