#pragma once

// The controller's pending node-change undo step; implemented by the application controller.
class IGuiRefreshTimer
{
public:
    virtual ~IGuiRefreshTimer() = default;

    // Stops the refresh timer and closes the open node-change step of the current node; no
    // node-change step is open afterwards.
    virtual void FlushUndoBuffer() = 0;
};
