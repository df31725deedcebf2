/*
 * Holds both states of a super light step by value, so the entry owns them and they die with it.
 * Code that knows only CUndoEntry reaches them through base references, which must not outlive the
 * entry.
 */
#pragma once

#include "scene/lightnode/CSuperLightLNUndoEntryDataBlock.h"
#include "scene/lightnode/CUndoEntry.h"

// An undo step of a super light: two complete states of the node.
class CSuperLightLNUndoEntry : public CUndoEntry
{
public:
    explicit CSuperLightLNUndoEntry(eUndoType type)
        : CUndoEntry(type)
    {
    }

    const CBaseUndoEntryDataBlock& GetInitialState() const override { return m_InitialState; }
    const CBaseUndoEntryDataBlock& GetFinalState() const override { return m_FinalState; }
    CBaseUndoEntryDataBlock& AccessInitialState() override { return m_InitialState; }
    CBaseUndoEntryDataBlock& AccessFinalState() override { return m_FinalState; }

private:
    CSuperLightLNUndoEntryDataBlock m_InitialState;
    CSuperLightLNUndoEntryDataBlock m_FinalState;
};
