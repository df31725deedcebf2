#pragma once

#include "scene/lightnode/CUndoEntry.h"

class CLightNodeBase;
class CMainUI;

// One undo step around an edit of one node: opened on construction, closed by Close or, on
// every other way out of the edit, by the destructor.
class CNodeUndoStep
{
public:
    CNodeUndoStep(CMainUI& controller, eUndoType type, const CLightNodeBase* node);
    // Closes the step, unless an exception leaves the edit; a close that fails throws.
    virtual ~CNodeUndoStep() noexcept(false);
    CNodeUndoStep(const CNodeUndoStep&) = delete;
    CNodeUndoStep& operator=(const CNodeUndoStep&) = delete;

    // The core's answer; false when the step was closed already.
    bool Close();

private:
    CMainUI& m_rController;
    eUndoType m_eType;
    const CLightNodeBase* m_pNode;
    bool m_bOpen;
    int m_nUnwinding;
};
