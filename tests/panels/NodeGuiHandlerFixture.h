#pragma once

#include "CoreFakes.h"
#include "FakeController.h"

#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <QMainWindow>

#include <memory>
#include <string>

// A started node GUI handler over the fake controller and a core whose current node is a super
// light; the "Light Properties" dock lands in a main window of its own.
class NodeGuiHandlerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Fake.m_pDockHost = &m_Window;
        m_pHandler = std::make_unique<CSuperLightNodeGuiHandler>(
            m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake, m_Fake,
            m_Fake, m_Fake, m_Fake, m_Core.m_Core, m_Fake, m_Fake);
        ASSERT_TRUE(m_pHandler->Startup());
        m_pNode = static_cast<CLNSuperLight*>(
            m_Core.m_Core.CreateNode(eLNT_SuperLight, m_Timer));
        ASSERT_NE(m_pNode, nullptr);
        m_Core.m_Core.SetCurrentLightNode(m_pNode);
        m_pHandler->UpdateProperties();
        Reset();
    }

    // Forgets the calls and undo steps so far.
    void Reset()
    {
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
    }

    // Exactly one undo step was opened and closed since the last Reset.
    void ExpectOneStep()
    {
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
        EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 1);
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    }

    CSuperLightProperties& Panel() const { return *m_pHandler->GetPanel(); }
    std::string Id() const { return std::to_string(m_pNode->m_nNodeId); }

    CTestCore m_Core;
    CFakeRefreshTimer m_Timer;
    CFakeController m_Fake;
    QMainWindow m_Window;
    std::unique_ptr<CSuperLightNodeGuiHandler> m_pHandler;
    CLNSuperLight* m_pNode = nullptr;
};
