#include "app/CNodeUndoStep.h"

#include "app/CMainUI.h"

CNodeUndoStep::CNodeUndoStep(CMainUI& controller, eUndoType type, const CLightNodeBase* node)
    : m_rController(controller)
    , m_eType(type)
    , m_pNode(node)
    , m_bOpen(true)
{
    m_rController.InitialiseNewStateToUndo(m_eType, m_pNode);
}

CNodeUndoStep::~CNodeUndoStep()
{
    Close();
}

bool CNodeUndoStep::Close()
{
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    return m_rController.FinaliseNewStateToUndo(m_eType, m_pNode);
}
