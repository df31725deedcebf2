/*
 * Exercises the project's list of light nodes: adding, inserting, deleting, soloing and picking
 * under a canvas point. The fixture supplies a fresh CTestProject; tests hand nodes over through
 * unique_ptr but keep raw pointers to change and inspect them. Those pointers outlive a delete
 * because the project moves the node to its deleted list, which lasts until the purge. Ids turns
 * the live list into plain numbers, so one comparison covers order, membership and duplicates.
 */
#include "ProjectFakes.h"

#include "scene/project/CLightNodeLocker.h"
#include "scene/lightnode/CLiveRenderSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Covers the canvas points left of its edge.
class CEdgeNode : public CTestLightNode
{
public:
    using CTestLightNode::CTestLightNode;
    // The comparison is strict and ignores v and the settings: an edge at 0.6 covers u = 0.5,
    // while an edge at 0.5 would not.
    bool IsNodeUnderUVPos(float u, float, const CLiveRenderSettings&) override
    {
        return u < m_fEdge;
    }
    float m_fEdge = 0.5f;
};

class ProjectNodeListTest : public ::testing::Test
{
protected:
    // A node with the given id, owned by the project once added.
    CTestLightNode* NewNode(uint32_t id, bool card = false)
    {
        CTestLightNode* node = new CTestLightNode(m_Test.m_Notifier, m_Test.m_Controller);
        // Defaults go in first, so the id and card flag assigned afterwards are the values that
        // stand.
        node->InitialiseFromDefaultParameters();
        node->m_nNodeId = id;
        node->m_bRenderToCard = card;
        return node;
    }

    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (const CLightNodeBase* node : m_Project.GetLightNodes())
            ids.push_back(node->m_nNodeId);
        return ids;
    }

    // Must stay declared before the two references below, which bind to its members in declaration
    // order.
    CTestProject m_Test;
    RUZOrAvaruziVazoridu& m_Project = m_Test.m_Project;
    CFakeLightNotifier& m_Notifier = m_Test.m_Notifier;
};

TEST_F(ProjectNodeListTest, AddKeepsListOrderAndCount)
{
    m_Project.AddNode(nullptr);
    CTestLightNode* first = NewNode(1);
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(first));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(2)));
    // This second unique_ptr wraps a pointer the project already owns, so AddNode has to let go of
    // it without destroying the node; Ids reads that node straight afterwards.
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(first));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 2})) << "a node already listed is not added twice";
    EXPECT_EQ(m_Project.GetNodeCount(), 2u);
    EXPECT_EQ(m_Project.GetNode(2)->m_nNodeId, 2u);
    EXPECT_EQ(m_Project.GetNode(3), nullptr);
}

TEST_F(ProjectNodeListTest, AddAfterInsertsBehindOrAppendsWhenAbsent)
{
    CTestLightNode* a = NewNode(1);
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(a));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(2)));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(3)), *a);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3, 2}));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(4)), *m_Project.GetNode(2));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3, 2, 4}));

    // Lives on the stack and is never listed, so node 5 finds no place to go behind and lands at
    // the end.
    CTestLightNode stranger(m_Notifier, m_Test.m_Controller);
    stranger.m_nNodeId = 77;
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(5)), stranger);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3, 2, 4, 5}));
    EXPECT_EQ(m_Project.GetNodeCount(), 5u);
}

TEST_F(ProjectNodeListTest, AreaLightsAreAnnouncedAndDeletedNodesStayAlive)
{
    CTestLightNode* card = NewNode(1, true);
    CTestLightNode* plain = NewNode(2);
    m_Notifier.Reset();
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(card));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(plain));
    EXPECT_EQ(m_Notifier.m_nCreated, 1);

    m_Project.DeleteNode(*card);
    EXPECT_EQ(m_Notifier.m_nDeleted, 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2}));
    ASSERT_EQ(m_Project.GetDeletedNodes().size(), 1u);
    EXPECT_EQ(m_Project.GetDeletedNodes()[0], card);
    // Reading through the pointer is valid here because the deleted list still owns the node.
    EXPECT_EQ(card->m_nNodeId, 1u) << "alive for undo";

    m_Project.DeleteNode(*card);
    EXPECT_EQ(m_Project.GetDeletedNodes().size(), 1u) << "a node not listed is ignored";
    EXPECT_EQ(m_Project.GetNodeCount(), 1u);

    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(3, true)));
    m_Project.DeleteAllLightNodes();
    EXPECT_TRUE(m_Project.GetLightNodes().empty());
    EXPECT_EQ(m_Project.GetNodeCount(), 0u);
    // Earlier deletions stay in front: card, then plain, then node 3. The deletion count rises
    // only from 1 to 2, because plain is not a card and goes unannounced.
    EXPECT_EQ(m_Project.GetDeletedNodes().size(), 3u);
    EXPECT_EQ(m_Project.GetDeletedNodes()[1], plain);
    EXPECT_EQ(m_Notifier.m_nDeleted, 2);

    m_Project.PurgeDeletedNodesList();
    EXPECT_TRUE(m_Project.GetDeletedNodes().empty());
}

TEST_F(ProjectNodeListTest, SoloingDecidesWhatRenders)
{
    CTestLightNode* on = NewNode(1);
    CTestLightNode* off = NewNode(2);
    CTestLightNode* solo = NewNode(3);
    off->SetToLightOn(false);
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(on));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(off));
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(solo));
    EXPECT_FALSE(m_Project.CanLightBeRendered(nullptr));
    EXPECT_FALSE(m_Project.AreAnyLightsInSoloMode());
    EXPECT_TRUE(m_Project.CanLightBeRendered(on));
    EXPECT_FALSE(m_Project.CanLightBeRendered(off));
    // Without a solo the light switch decides: nodes 1 and 3 are on and node 2 is off, which gives
    // 2.
    EXPECT_EQ(m_Project.GetRenderableLightNodeCount(), 2u);

    solo->SetToSolo(true);
    EXPECT_TRUE(m_Project.AreAnyLightsInSoloMode());
    EXPECT_FALSE(m_Project.CanLightBeRendered(on));
    EXPECT_TRUE(m_Project.CanLightBeRendered(solo));
    EXPECT_EQ(m_Project.GetRenderableLightNodeCount(), 1u);
}

TEST_F(ProjectNodeListTest, HighlightsAreCleared)
{
    CTestLightNode* node = NewNode(1);
    node->m_bHighlight = true;
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(node));
    m_Project.StopAllNodeHighlighting();
    EXPECT_FALSE(node->m_bHighlight);
}

TEST_F(ProjectNodeListTest, ResetZeroesTheCountButLeavesTheLists)
{
    m_Project.AddNode(std::unique_ptr<CLightNodeBase>(NewNode(1)));
    m_Project.Reset(RUZOrAvaruziVazoridu::eRF_All);
    // The count is kept apart from the list, so after a reset it no longer equals the list's size.
    EXPECT_EQ(m_Project.GetNodeCount(), 0u);
    EXPECT_EQ(m_Project.GetLightNodes().size(), 1u);
}

TEST_F(ProjectNodeListTest, NodesUnderACanvasPoint)
{
    auto edge = [this](uint32_t id, float at) {
        auto* node = new CEdgeNode(m_Test.m_Notifier, m_Test.m_Controller);
        node->InitialiseFromDefaultParameters();
        node->m_nNodeId = id;
        node->m_fEdge = at;
        m_Project.AddNode(std::unique_ptr<CLightNodeBase>(node));
        return node;
    };
    // At u = 0.5 the edge rules out node 2 only; nodes 3, 4 and 5 are covered but drop out as
    // locked, unpickable and switched off, leaving 1 and 6 in list order.
    edge(1, 0.6f);
    edge(2, 0.2f);
    edge(3, 0.9f)->m_bLocked = true;
    edge(4, 0.9f)->m_bPickable = false;
    edge(5, 0.9f)->SetToLightOn(false);
    CEdgeNode* last = edge(6, 0.9f);

    const CLiveRenderSettings target(16, false);
    CLightNodeLocker locker(m_Project);
    std::vector<CLightNodeBase*> nodes{nullptr};
    locker.GetNodesUnderUVPos(0.5f, 0.5f, target, nodes);
    ASSERT_EQ(nodes.size(), 3u) << "appended behind what the vector held";
    EXPECT_EQ(nodes[1], m_Project.GetNode(1));
    EXPECT_EQ(nodes[2], last);

    last->SetToSolo(true);
    nodes.clear();
    // At u = 0.1 the edges of nodes 1 and 2 cover the point too, so only the solo can exclude
    // them.
    locker.GetNodesUnderUVPos(0.1f, 0.5f, target, nodes);
    EXPECT_EQ(nodes, std::vector<CLightNodeBase*>{last}) << "only soloed nodes render";
}

} // namespace
