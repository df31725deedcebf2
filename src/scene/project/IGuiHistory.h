#pragma once

class CLightNodeBase;

// What undo and redo tell the GUI, one call per step and one when the step is complete;
// implemented by the application controller. Node pointers are valid while the call runs.
class IGuiHistory
{
public:
    virtual ~IGuiHistory() = default;

    // The two flags: the node stops (removed) and starts (added) being an area light.
    virtual void RolledBackNodeChange(int id, bool removed, bool added) = 0;
    virtual void RolledBackNodeAdd(CLightNodeBase* created, CLightNodeBase* other) = 0;
    virtual void RolledBackNodeDelete(CLightNodeBase* restored) = 0;
    virtual void RolledBackNodeSwap(int first, int second) = 0;
    virtual void RollBackError(const char* text) = 0;
    virtual void RolledForwardNodeChange(int id, bool removed, bool added) = 0;
    virtual void RolledForwardNodeAdd(CLightNodeBase* restored) = 0;
    virtual void RolledForwardNodeDelete(CLightNodeBase* removed) = 0;
    virtual void RolledForwardNodeSwap(int first, int second) = 0;
    virtual void RollForwardError(const char* text) = 0;
    virtual void RefreshHistoryChangeComplete() = 0;
};
