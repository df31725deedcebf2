/*
 * Counts up on construction and down on destruction, so locks may overlap or nest.
 */
#include "app/CNodeModifierLock.h"

#include "app/CMainUI.h"

CNodeModifierLock::CNodeModifierLock(CMainUI& controller)
    : m_rController(controller)
{
    ++m_rController.m_nNodeModifierCount;
}

CNodeModifierLock::~CNodeModifierLock()
{
    --m_rController.m_nNodeModifierCount;
}
