#pragma once

#include "scene/lightnode/CUndoEntry.h"

// Opens and closes an undo step of the current light node on behalf of a panel.
class IStateHandler
{
public:
    virtual void InitialiseUndo(eUndoType type) = 0;
    virtual void FinaliseUndo(eUndoType type) = 0;

protected:
    ~IStateHandler() = default;
};
