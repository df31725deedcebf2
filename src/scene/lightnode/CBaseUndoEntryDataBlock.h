#pragma once

// Base of every state saved in the undo history.
class CBaseUndoEntryDataBlock
{
public:
    virtual ~CBaseUndoEntryDataBlock() = default;
};
