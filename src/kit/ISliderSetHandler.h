#pragma once

#include "kit/ePropChangeOriginator.h"
#include "scene/lightnode/CUndoEntry.h"

// What a slider set reports to its owner. The handler reads the new value back from the row.
class ISliderSetHandler
{
public:
    // A row's value has changed; flag is the row's m_bPropertyChangeFlag.
    virtual void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) = 0;
    // An edit is about to begin.
    virtual void SliderInitialiseUndo(eUndoType type) = 0;
    // A typed value has been applied.
    virtual void StartRefresh() = 0;
    // An interaction has ended: mouse released or typing completed.
    virtual void StopRefresh() = 0;
    // For owners that link controls; the set never calls these two.
    virtual void UpdateSiblingControl(unsigned id, int value) = 0;
    virtual void FocusLost() = 0;

protected:
    ~ISliderSetHandler() = default;
};
