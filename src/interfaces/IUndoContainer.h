#pragma once

#include "scene/lightnode/CUndoEntry.h"

// Undo steps of the current light node; nothing happens without a current node.
class IUndoContainer
{
public:
    virtual void InitialiseNewStateToUndoCurrentNode(eUndoType type) = 0;
    // True when a step was closed.
    virtual bool FinaliseNewStateToUndoCurrentNode(eUndoType type) = 0;

protected:
    ~IUndoContainer() = default;
};
