/*
 * Checks the holder of four nodes, one each for hue, saturation, value and alpha, reached by index
 * 0 to 3. The first test fills it with a class that logs its own lifetime to a shared list, which
 * shows the order of construction and destruction. The second fills it with real additive blend
 * nodes and shows that each one is tied to its own weights.
 */
#include "FakeShaderNode.h"

#include "scene/shading/CBlendFloatNode.h"
#include "scene/shading/CBlendWeightData.h"
#include "scene/shading/CHSVAOverrides.h"
#include "scene/shading/CRenderableNode.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by all logged nodes, so it must be cleared before each holder is built.
std::vector<std::string> g_Events;

// Records its construction and destruction by name.
struct CLoggedNode
{
    explicit CLoggedNode(const char* name) : m_Name(name) { g_Events.push_back("+" + m_Name); }
    // Delegates to the other constructor, so a node built with a record still logs its
    // construction just once.
    CLoggedNode(int& record, const char* name) : CLoggedNode(name) { m_pRecord = &record; }
    ~CLoggedNode() { g_Events.push_back("-" + m_Name); }
    std::string m_Name;
    int* m_pRecord = nullptr;
};

TEST(HSVAOverridesTest, NodesAreBuiltInChannelOrderAndDestroyedAlphaFirst)
{
    int records[4] = {};
    const std::vector<std::string> expected = {"+H", "+S", "+V", "+A", "-A", "-V", "-S", "-H"};

    g_Events.clear();
    {
        CHSVAOverrides<CLoggedNode> set(records[0], "H", records[1], "S", records[2], "V",
                                        records[3], "A");
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(set.GetNode(c).m_pRecord, &records[c]);
        EXPECT_EQ(set.GetNode(2).m_Name, "V");
    }
    // Compared after the inner scope has closed, because the destructors add the last four events
    // there.
    EXPECT_EQ(g_Events, expected);

    g_Events.clear();
    {
        CHSVAOverrides<CLoggedNode> set("H", "S", "V", "A");
        EXPECT_EQ(set.GetNode(3).m_Name, "A");
    }
    EXPECT_EQ(g_Events, expected);
}

TEST(HSVAOverridesTest, EachChannelNodeReadsItsOwnRecord)
{
    CBlendWeightData weights[4];
    CHSVAOverrides<CBlendAdditiveFloat> set(weights[0], "H Additive Blend", weights[1],
                                            "S Additive Blend", weights[2], "V Additive Blend",
                                            weights[3], "A Additive Blend");
    EXPECT_STREQ(set.GetNode(2).GetNodeName(), "V Additive Blend");

    CRenderableNodeData data;
    CRenderableNode end(data, "end");
    CFakeShaderNode override("override"), master("master");
    for (CFakeShaderNode* shader : {&override, &master}) {
        ASSERT_TRUE(shader->ConnectInputPinToSourceNode(1, &end, 1));
        ASSERT_TRUE(shader->ConnectInputPinToSourceNode(2, &end, 2));
    }
    CBlendAdditiveFloat& value = set.GetNode(2);
    // Pin 3 is the value output of both shaders, matching the channel at index 2.
    ASSERT_TRUE(value.ConnectInputPins(&override, 3, &master, 3));

    auto state = std::make_unique<CThreadState>();
    NodeVisitedMap visited;
    value.ReserveMemoryForRendering(*state, visited);
    // Starts the pixel again for each evaluation, since the weights change between calls while the
    // state is reused.
    auto evaluate = [&] {
        state->StartPixel(0.25f, 0.5f);
        bool set = false;
        EXPECT_TRUE(value.GetOutputPinValue(1, *state));
        return value.GetEvaluatedPinValue(1, *state, set);
    };
    // Both shaders supply 0.75, so weights of 1 give 0.75 + 0.75. Once the second weight of record
    // 2 is 0, only the first 0.75 remains.
    EXPECT_FLOAT_EQ(evaluate(), 1.5f);
    weights[0].m_fSrc2Multiplier = 0.0f;
    EXPECT_FLOAT_EQ(evaluate(), 1.5f) << "the hue record is not read";
    weights[2].m_fSrc2Multiplier = 0.0f;
    EXPECT_FLOAT_EQ(evaluate(), 0.75f);
}

} // namespace
