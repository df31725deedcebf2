#pragma once

#include "scene/lightnode/CUndoEntry.h"

#include <functional>

// Undo steps of the current light node; nothing happens without a current node.
class IUndoContainer
{
public:
    virtual void InitialiseNewStateToUndoCurrentNode(eUndoType type) = 0;
    // True when a step was closed.
    virtual bool FinaliseNewStateToUndoCurrentNode(eUndoType type) = 0;
    // Runs edit, a change of the project with the refresh that shows it, as one piece: false
    // when it ran out of memory part-way, the project is as it was and the person was told.
    virtual bool RunWholeEdit(const std::function<void()>& edit) = 0;

protected:
    ~IUndoContainer() = default;
};
