#pragma once

#include <cstdint>

class CBaseUndoEntryDataBlock;

enum eUndoType : int32_t
{
    UT_NODE_CHANGE = 0,
    UT_NODE_CREATED = 1,
    UT_NODE_DELETED = 2,
    UT_NODE_ORDER = 3
};

// One step of the undo history: the state before the step and the state after it.
class CUndoEntry
{
public:
    explicit CUndoEntry(eUndoType type)
        : m_eType(type)
    {
    }
    virtual ~CUndoEntry() = default;
    CUndoEntry(const CUndoEntry&) = delete;
    CUndoEntry& operator=(const CUndoEntry&) = delete;

    virtual const CBaseUndoEntryDataBlock& GetInitialState() const = 0;
    virtual const CBaseUndoEntryDataBlock& GetFinalState() const = 0;
    virtual CBaseUndoEntryDataBlock& AccessInitialState() = 0;
    virtual CBaseUndoEntryDataBlock& AccessFinalState() = 0;

    CUndoEntry* m_pNext = nullptr;
    CUndoEntry* m_pPrevious = nullptr;
    eUndoType m_eType;
    // Numbered in the order the steps were made, from 1.
    uint64_t m_nSerial = 0;
    bool m_bInitialised = false;
    bool m_bFinalised = false;
    bool m_bUndonePastStart = false;
};
