// The node GUI handler: the "Light Properties" dock, and the colour, falloff and value source
// the floating colour tools work on for the current light node.
#include "app/CMainUI.h"

#include "panels/CSuperLightNodeGuiHandler.h"

bool CMainUI::InitialiseDockingLightProperties()
{
    auto handler = std::make_unique<CSuperLightNodeGuiHandler>(
        *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this,
        *this, m_core, *this, *this);
    if (!handler->Startup())
        return false;
    m_pSuperLightNodeGuiHandler = std::move(handler);
    m_NodeViews.m_pNodeGuiHandler = m_pSuperLightNodeGuiHandler.get();
    return true;
}

CNodeGuiHandlerBase* CMainUI::GetNodeGuiHandler() const
{
    return m_pSuperLightNodeGuiHandler.get();
}

void CMainUI::ResetNodeGuiHandlerToProject()
{
    if (m_NodeViews.m_pNodeGuiHandler)
        m_NodeViews.m_pNodeGuiHandler->ResetToProject();
}
