#pragma once

class CMainUI;

// Raises the controller's busy counter for its lifetime; while the counter is above 0,
// duplicate, delete, lock, pickable, undo and redo do nothing.
class CNodeModifierLock
{
public:
    explicit CNodeModifierLock(CMainUI& controller);
    virtual ~CNodeModifierLock();
    CNodeModifierLock(const CNodeModifierLock&) = delete;
    CNodeModifierLock& operator=(const CNodeModifierLock&) = delete;

private:
    CMainUI& m_rController;
};
