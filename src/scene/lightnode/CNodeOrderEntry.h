#pragma once

#include "scene/lightnode/CNodeOrderDataBlock.h"
#include "scene/lightnode/CUndoEntry.h"

// An undo step that moved a node in the list: its position before and after.
class CNodeOrderEntry : public CUndoEntry
{
public:
    CNodeOrderEntry()
        : CUndoEntry(UT_NODE_ORDER)
    {
    }

    const CBaseUndoEntryDataBlock& GetInitialState() const override { return m_InitialState; }
    const CBaseUndoEntryDataBlock& GetFinalState() const override { return m_FinalState; }
    CBaseUndoEntryDataBlock& AccessInitialState() override { return m_InitialState; }
    CBaseUndoEntryDataBlock& AccessFinalState() override { return m_FinalState; }

    CNodeOrderDataBlock m_InitialState;
    CNodeOrderDataBlock m_FinalState;
};
