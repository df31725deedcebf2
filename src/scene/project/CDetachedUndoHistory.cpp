/*
 * Holds a chain of undo entries linked through m_pNext and frees it on destruction, unless
 * Release, which the moves also use, has handed the pointers on and left this object empty.
 */
#include "scene/project/CDetachedUndoHistory.h"

#include "scene/lightnode/CUndoEntry.h"

#include <utility>

CDetachedUndoHistory::~CDetachedUndoHistory()
{
    while (m_pFirst != nullptr) {
        CUndoEntry* next = m_pFirst->m_pNext;
        delete m_pFirst;
        m_pFirst = next;
    }
}

CDetachedUndoHistory::CDetachedUndoHistory(CDetachedUndoHistory&& other) noexcept
{
    other.Release(m_pFirst, m_pCurrent);
}

CDetachedUndoHistory& CDetachedUndoHistory::operator=(CDetachedUndoHistory&& other) noexcept
{
    if (this != &other) {
        // The temporary takes the old steps and frees them when this block ends.
        CDetachedUndoHistory gone(std::move(*this));
        other.Release(m_pFirst, m_pCurrent);
    }
    return *this;
}

void CDetachedUndoHistory::Release(CUndoEntry*& first, CUndoEntry*& current) noexcept
{
    first = m_pFirst;
    current = m_pCurrent;
    m_pFirst = nullptr;
    m_pCurrent = nullptr;
}
