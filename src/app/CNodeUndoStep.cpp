#include "app/CNodeUndoStep.h"

#include "app/CMainUI.h"

#include <exception>

CNodeUndoStep::CNodeUndoStep(CMainUI& controller, eUndoType type, const CLightNodeBase* node)
    : m_rController(controller)
    , m_eType(type)
    , m_pNode(node)
    , m_bOpen(true)
    , m_nUnwinding(std::uncaught_exceptions())
{
    m_rController.InitialiseNewStateToUndo(m_eType, m_pNode);
}

CNodeUndoStep::~CNodeUndoStep() noexcept(false)
{
    // Thrown out of the edit, the step stays open: the command's undo returns the history.
    if (std::uncaught_exceptions() > m_nUnwinding)
        return;
    Close();
}

bool CNodeUndoStep::Close()
{
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    return m_rController.FinaliseNewStateToUndo(m_eType, m_pNode);
}
