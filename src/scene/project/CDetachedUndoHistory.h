#pragma once

class CUndoEntry;

// An undo history taken out of the core while the project is rebuilt: the one owner of its
// steps until it is attached again, and their end when it is not.
class CDetachedUndoHistory
{
public:
    CDetachedUndoHistory() = default;
    CDetachedUndoHistory(CUndoEntry* first, CUndoEntry* current) noexcept
        : m_pFirst(first)
        , m_pCurrent(current)
    {
    }
    ~CDetachedUndoHistory();
    CDetachedUndoHistory(CDetachedUndoHistory&& other) noexcept;
    CDetachedUndoHistory& operator=(CDetachedUndoHistory&& other) noexcept;
    CDetachedUndoHistory(const CDetachedUndoHistory&) = delete;
    CDetachedUndoHistory& operator=(const CDetachedUndoHistory&) = delete;

    // The steps to the caller, who owns them from now on.
    void Release(CUndoEntry*& first, CUndoEntry*& current) noexcept;

private:
    CUndoEntry* m_pFirst = nullptr;
    CUndoEntry* m_pCurrent = nullptr;
};
