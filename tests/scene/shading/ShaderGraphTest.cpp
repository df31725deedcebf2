/*
 * Tests how a graph of shader and blend nodes is laid out in a CThreadState and evaluated pixel by
 * pixel. The graph holds the nodes and connections, while the state holds the pin values, the
 * flags saying which are set, and the offset of a node's first slot. Connections come first, then
 * ReserveMemoryForRendering walks them to hand out slots, then StartPixel clears the flags and
 * stores U and V before values are pulled. Within one pixel a node runs at most once, however many
 * readers it has. Several threads can use one graph when they bring a state each.
 */
#include "FakeShaderNode.h"

#include "scene/shading/CBlendFloatNode.h"
#include "scene/shading/CBlendWeightData.h"
#include "scene/shading/CRenderableNode.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A light's graph: the master shader feeds every channel, or, per overridden channel, a blend of
// an override shader (input 1) with the master (input 2).
struct LightGraph
{
    // Overrides the first overriddenChannels channels in the order H, S, V, A; the count must not
    // exceed 4. With 1, hue comes from pin 1 of a blend, and the other three still come from
    // master pins 2, 3 and 4.
    explicit LightGraph(int overriddenChannels = 0) : end(data, "End"), master("Master")
    {
        ConnectUV(master);
        INode* sources[4] = {&master, &master, &master, &master};
        uint8_t pins[4] = {1, 2, 3, 4};
        for (int c = 0; c < overriddenChannels; ++c) {
            overrides.push_back(std::make_unique<CFakeShaderNode>("Override", 0.5f));
            ConnectUV(*overrides.back());
            blends.push_back(std::make_unique<CBlendAdditiveFloat>(weights, "Blend"));
            // Both blend inputs read the same pin number, so like is blended with like: the
            // override's saturation with the master's saturation, for example.
            blends.back()->ConnectInputPins(overrides.back().get(), pins[c], &master, pins[c]);
            sources[c] = blends.back().get();
            // A blend has a single output, so the end node reads its pin 1 whatever the channel.
            pins[c] = 1;
        }
        end.ConnectHSVAOutputPins(sources[0], pins[0], sources[1], pins[1], sources[2], pins[2],
                                  sources[3], pins[3]);
    }

    void ConnectUV(CNode& node)
    {
        node.ConnectInputPinToSourceNode(1, &end, 1);
        node.ConnectInputPinToSourceNode(2, &end, 2);
    }

    void Reserve(CThreadState& state) const
    {
        // The map is what keeps a shared node from being reserved again within one walk. Each call
        // starts with an empty one, so a second state gets its own full set of slots.
        NodeVisitedMap visited;
        end.ReserveMemoryForRendering(state, visited);
    }

    CRenderableNodeData data;
    CBlendWeightData weights;
    CRenderableNode end;
    CFakeShaderNode master;
    // Nodes are connected by address. Holding them through unique_ptr keeps those addresses fixed
    // while the vector grows.
    std::vector<std::unique_ptr<CFakeShaderNode>> overrides;
    std::vector<std::unique_ptr<CBlendAdditiveFloat>> blends;
};

TEST(ThreadState, FreshStateHoldsOnlyUV)
{
    CThreadState state;
    // U and V occupy the two slots at offset 0 as pins 1 and 2, so a node's own slots start at 2.
    EXPECT_EQ(state.GetReservedSlotCount(), 2u);
    for (uint8_t pin : {1, 2}) {
        EXPECT_TRUE(state.IsPinSet(0, pin));
        EXPECT_EQ(state.GetPinValue(0, pin), 0.0f);
    }
    EXPECT_FALSE(state.IsPinSet(0, 3));
    EXPECT_EQ(state.m_fEffectiveRenderWidth, 0.0f);
    EXPECT_EQ(state.m_fEffectiveRenderHeight, 0.0f);
    EXPECT_EQ(state.m_pPT, nullptr);
}

TEST(ThreadState, FlagsCoverEverySlotAndClearTogether)
{
    CThreadState state;
    const uint32_t offset = state.ReserveData(200);
    // Pins 62 to 65 straddle 64, where flags packed into machine words would move on to another
    // word; 200 is the last reserved slot.
    for (uint8_t pin : {1, 62, 63, 64, 65, 200})
        state.SetPinValue(offset, pin, pin * 0.5f);
    EXPECT_TRUE(state.IsPinSet(offset, 63));
    EXPECT_EQ(state.GetPinValue(offset, 200), 100.0f);
    EXPECT_FALSE(state.IsPinSet(offset, 66));

    // Starting a pixel clears the flags at the other offsets too, and sets only U and V again.
    state.StartPixel(0.25f, 0.75f);
    for (uint8_t pin : {1, 62, 63, 64, 65, 200})
        EXPECT_FALSE(state.IsPinSet(offset, pin)) << int(pin);
    EXPECT_EQ(state.GetPinValue(0, 1), 0.25f);
    EXPECT_EQ(state.GetPinValue(0, 2), 0.75f);
}

TEST(ThreadState, OffsetsAreRecordedPerNode)
{
    CThreadState state;
    state.SetNodePinOffset(42, 7);
    EXPECT_EQ(state.GetNodePinOffset(42), 7u);
    // A node that was not recorded gives the marker value, which callers must check before using
    // it as an offset.
    EXPECT_EQ(state.GetNodePinOffset(43), CThreadState::sm_nNoPinOffset);
}

#ifndef NDEBUG
TEST(ThreadStateDeathTest, RecordingANodeTwiceIsAProgrammingError)
{
    // This style runs the death test in a freshly started process, so it does not depend on
    // threads that exist at the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CThreadState state;
            state.SetNodePinOffset(42, 2);
            state.SetNodePinOffset(42, 6);
        },
        "");
}
#endif

TEST(ShaderGraph, SharedMasterIsReservedOnce)
{
    LightGraph graph;
    CThreadState state;
    graph.Reserve(state);
    EXPECT_EQ(state.GetNodePinOffset(NodeIdentity(&graph.master)), 2u);
    // Two slots for U and V plus four for the master: four channels lead to it, yet it is counted
    // once.
    EXPECT_EQ(state.GetReservedSlotCount(), 6u);
}

TEST(ShaderGraph, EveryChannelOverriddenReservesTwentySixSlots)
{
    LightGraph graph(4);
    CThreadState state;
    graph.Reserve(state);
    // 2 for U and V, 4 blends with one slot, 4 overrides with four slots and 4 for the shared
    // master: 2 + 4 + 16 + 4 = 26.
    EXPECT_EQ(state.GetReservedSlotCount(), 26u);
    // Depth first from the end node: the hue blend, its override, then the master.
    EXPECT_EQ(state.GetNodePinOffset(NodeIdentity(static_cast<CNode*>(graph.blends[0].get()))), 2u);
    EXPECT_EQ(state.GetNodePinOffset(NodeIdentity(static_cast<CNode*>(graph.overrides[0].get()))), 3u);
    // The hue blend takes slot 2 and its override slots 3 to 6, which puts the master at 7.
    EXPECT_EQ(state.GetNodePinOffset(NodeIdentity(&graph.master)), 7u);
}

TEST(ShaderGraph, APinPulledTwiceInOnePixelEvaluatesOnce)
{
    LightGraph graph;
    CThreadState state;
    graph.Reserve(state);
    state.StartPixel(0.25f, 0.5f);

    EXPECT_TRUE(graph.master.GetOutputPinValue(1, state));
    EXPECT_TRUE(graph.master.GetOutputPinValue(1, state));
    EXPECT_TRUE(graph.master.GetOutputPinValue(3, state));
    // Pin 3 was filled by the run that pin 1 caused, since one evaluation writes all the outputs.
    EXPECT_EQ(graph.master.m_nEvaluations, 1);
    bool set = false;
    EXPECT_EQ(graph.master.GetEvaluatedPinValue(3, state, set), 0.75f);
    EXPECT_TRUE(set);

    state.StartPixel(0.5f, 0.5f);
    // Reading an evaluated value does not run the node. In the new pixel it stays 0 and unset
    // until an output is pulled.
    EXPECT_EQ(graph.master.GetEvaluatedPinValue(3, state, set), 0.0f);
    EXPECT_FALSE(set);
    EXPECT_TRUE(graph.master.GetOutputPinValue(2, state));
    EXPECT_EQ(graph.master.m_nEvaluations, 2);
    EXPECT_EQ(graph.master.GetEvaluatedPinValue(3, state, set), 1.0f);
}

TEST(ShaderGraph, MasterFeedingEveryChannelAndBlendRunsOncePerPixel)
{
    LightGraph graph(4);
    CThreadState state;
    graph.Reserve(state);
    state.StartPixel(0.25f, 0.5f);
    Imath::Color4f hsva;
    ASSERT_TRUE(graph.end.CalcualteHSVA(hsva, state));
    // Four blends read the master, so a count of 4 here would mean that it ran once per channel.
    EXPECT_EQ(graph.master.m_nEvaluations, 1);
    for (const auto& node : graph.overrides)
        EXPECT_EQ(node->m_nEvaluations, 1);
    // Additive blend with weights 1, 1 of override and master: twice the master's values,
    // except alpha (0.5 + 1).
    EXPECT_FLOAT_EQ(hsva.r, 0.5f);
    EXPECT_FLOAT_EQ(hsva.g, 1.0f);
    EXPECT_FLOAT_EQ(hsva.b, 1.5f);
    EXPECT_FLOAT_EQ(hsva.a, 1.5f);
}

TEST(ShaderGraph, UnconnectedInputLeavesTheNodeUnevaluated)
{
    CRenderableNodeData data;
    CRenderableNode end(data, "End");
    CFakeShaderNode node("Lonely");
    // Only U is connected; the missing V is what makes the pull fail.
    node.ConnectInputPinToSourceNode(1, &end, 1);
    CThreadState state;
    NodeVisitedMap visited;
    node.ReserveMemoryForRendering(state, visited);
    state.StartPixel(0.5f, 0.5f);

    EXPECT_FALSE(node.GetOutputPinValue(1, state));
    EXPECT_EQ(node.m_nEvaluations, 0);
    // Starts as true so that the check below proves the call writes the flag.
    bool set = true;
    EXPECT_EQ(node.GetEvaluatedPinValue(1, state, set), 0.0f);
    EXPECT_FALSE(set);
}

TEST(ShaderGraph, NodeOutsideTheStateIsNeverEvaluated)
{
    CFakeShaderNode node("Elsewhere");
    CThreadState state;
    // The node has no slots in this state, yet the pull reports success without running it. A true
    // result is therefore no proof of a value; the set flag is.
    EXPECT_TRUE(node.GetOutputPinValue(1, state));
    EXPECT_EQ(node.m_nEvaluations, 0);
    bool set = true;
    node.GetEvaluatedPinValue(1, state, set);
    EXPECT_FALSE(set);
}

TEST(ShaderGraph, PinNumbersAndNames)
{
    LightGraph graph;
    CThreadState state;
    graph.Reserve(state);
    state.StartPixel(0.5f, 0.5f);
    struct Case { uint8_t pin; bool valid; };
    // Pins count from 1, so 0 and 5 lie just outside the four outputs.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{4, true}, Case{5, false}})
        EXPECT_EQ(graph.master.GetOutputPinValue(c.pin, state), c.valid) << int(c.pin);

    EXPECT_STREQ(graph.master.GetOutputPinName(1), "<unnamed pin>");
    EXPECT_STREQ(graph.master.GetOutputPinName(9), "<unnamed pin>");
    EXPECT_EQ(graph.master.GetInputPinName(1), nullptr);
    // The shader has two inputs; 0 and 3 are the nearest numbers that must be refused.
    EXPECT_FALSE(graph.master.ConnectInputPinToSourceNode(0, &graph.end, 1));
    EXPECT_FALSE(graph.master.ConnectInputPinToSourceNode(3, &graph.end, 1));

    CBlendLowPassFloat blend("Low");
    EXPECT_STREQ(blend.GetInputPinName(1), "Src1-Float");
    EXPECT_STREQ(blend.GetInputPinName(2), "Src2-Float");
    EXPECT_EQ(blend.GetInputPinName(3), nullptr);
    EXPECT_STREQ(blend.GetOutputPinName(1), "<unnamed pin>");
}

TEST(ShaderGraph, BandsOnSeveralThreadsShareOneGraph)
{
    LightGraph graph(2);
    const int size = 64;
    // The results are sized before the threads start, and a thread writes only to its own entry,
    // so the vectors need no lock.
    std::vector<std::vector<Imath::Color4f>> results(4, std::vector<Imath::Color4f>(size * size));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            CThreadState state;
            graph.Reserve(state);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    state.StartPixel(x / float(size), y / float(size));
                    graph.end.CalcualteHSVA(results[t][x + y * size], state);
                }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(results[t], results[0]);
    const Imath::Color4f& last = results[0][size * size - 1];
    // The last pixel has U and V of 63/64. Hue is blended, so it is twice U; value is not
    // overridden and is U + V, which comes to the same number.
    EXPECT_FLOAT_EQ(last.r, 2.0f * 63 / 64);
    EXPECT_FLOAT_EQ(last.b, 2.0f * 63 / 64);
}

TEST(ShaderGraph, DumpNamesEveryNodeAndConnection)
{
    LightGraph graph(1);
    std::ostringstream dump;
    graph.end.DumpRenderGraph(dump);
    const std::string text = dump.str();
    // The heading must open the dump. The lines after it are only searched for, so their order is
    // not checked.
    EXPECT_EQ(text.rfind(" --- Render Graph For: End --- \n", 0), 0u);
    EXPECT_NE(text.find("End Pin H: Blend\n"), std::string::npos);
    EXPECT_NE(text.find("Blend Pin 1: "), std::string::npos);
    EXPECT_NE(text.find("(Src1-Float) "), std::string::npos);
    EXPECT_NE(text.find(" - From Override pin 1[<unnamed pin>]\n"), std::string::npos);
    EXPECT_NE(text.find(" - From End pin 1[Master U-Value]\n"), std::string::npos);
    EXPECT_NE(text.find("End Holds Global UV Values --- \n"), std::string::npos);
    EXPECT_NE(text.find(" --- END RENDER GRAPH End --- \n\n"), std::string::npos);
}

} // namespace
