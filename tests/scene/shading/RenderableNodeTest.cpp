/*
 * Tests the end node of a shader graph and the settings record that belongs to it. The end node
 * sits at both ends of the flow: its output pins 1 and 2 hand the pixel's U and V to a shader, and
 * the shader's four outputs come back as hue, saturation, value and alpha. The record tests save
 * and load the multipliers and area light settings, including what a load fills in when the
 * version or the text lacks a key.
 */
#include "FakeShaderNode.h"

#include "scene/shading/CRenderableNode.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

namespace {

// A complete two-node graph, ready to shade the pixel at U 0.25 and V 0.5. The end node is built
// from data, so data has to stay declared before it.
struct Wired
{
    Wired()
    {
        node.ConnectInputPinToSourceNode(1, &end, 1);
        node.ConnectInputPinToSourceNode(2, &end, 2);
        end.ConnectHSVAOutputPins(&node, 1, &node, 2, &node, 3, &node, 4);
        NodeVisitedMap visited;
        // Slots are reserved by walking the connections, so this comes after the wiring, and the
        // pixel starts only once the slots exist.
        end.ReserveMemoryForRendering(state, visited);
        state.StartPixel(0.25f, 0.5f);
    }

    CRenderableNodeData data;
    CRenderableNode end{data, "End"};
    CFakeShaderNode node{"Shader", 0.8f};
    CThreadState state;
};

TEST(RenderableNode, GathersTheChannelsAndAppliesTheMultipliers)
{
    struct Case { float valueMultiplier, alphaMultiplier; };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{2.0f, 0.25f}}) {
        // A new fixture per case keeps pin values stored for the previous case out of this one.
        Wired w;
        w.data.m_fValueMultiplier = c.valueMultiplier;
        w.data.m_fAlphaMultiplier = c.alphaMultiplier;
        Imath::Color4f hsva;
        ASSERT_TRUE(w.end.CalcualteHSVA(hsva, w.state));
        EXPECT_FLOAT_EQ(hsva.r, 0.25f);
        EXPECT_FLOAT_EQ(hsva.g, 0.5f);
        // The fake shader's third output is U + V, here 0.25 + 0.5 = 0.75. A multiplier of 0.5
        // gives 0.375 and one of 2 gives 1.5, while hue and saturation stay unscaled.
        EXPECT_FLOAT_EQ(hsva.b, 0.75f * c.valueMultiplier);
        EXPECT_FLOAT_EQ(hsva.a, 0.8f * c.alphaMultiplier);
    }
}

TEST(RenderableNode, OutputsAreTheCoordinates)
{
    Wired w;
    bool set = false;
    EXPECT_TRUE(w.end.GetOutputPinValue(1, w.state));
    EXPECT_TRUE(w.end.GetOutputPinValue(2, w.state));
    EXPECT_FALSE(w.end.GetOutputPinValue(3, w.state));
    EXPECT_EQ(w.end.GetEvaluatedPinValue(1, w.state, set), 0.25f);
    EXPECT_TRUE(set);
    EXPECT_EQ(w.end.GetEvaluatedPinValue(2, w.state, set), 0.5f);
    // An unset pin also reads as 0, so only the flag tells it from a pin that really holds 0.
    EXPECT_EQ(w.end.GetEvaluatedPinValue(3, w.state, set), 0.0f);
    EXPECT_FALSE(set);
    EXPECT_STREQ(w.end.GetOutputPinName(1), "Master U-Value");
    EXPECT_STREQ(w.end.GetOutputPinName(2), "Master V-Value");
    EXPECT_EQ(w.end.GetOutputPinName(3), nullptr);
    // The channels are wired through ConnectHSVAOutputPins and have no input pin names. The node
    // answers with this fixed text, not with null.
    EXPECT_STREQ(w.end.GetInputPinName(1), "<ERROR - WE SHOULD NOT BE IN HERE!!!! _ ERROR>");
}

TEST(RenderableNode, MissingOrFailingSourceFailsThePixel)
{
    CRenderableNodeData data;
    CRenderableNode end(data, "End");
    CThreadState state;
    // The nines are a marker: they must still be there after a failure, which shows that the
    // caller's colour was not touched.
    Imath::Color4f hsva(9, 9, 9, 9);
    EXPECT_FALSE(end.CalcualteHSVA(hsva, state));
    EXPECT_EQ(hsva, Imath::Color4f(9, 9, 9, 9));

    // A shader whose V input is unconnected cannot be synchronised.
    CFakeShaderNode node("Shader");
    node.ConnectInputPinToSourceNode(1, &end, 1);
    ASSERT_TRUE(end.ConnectHSVAOutputPins(&node, 1, &node, 2, &node, 3, &node, 4));
    NodeVisitedMap visited;
    end.ReserveMemoryForRendering(state, visited);
    state.StartPixel(0.5f, 0.5f);
    EXPECT_FALSE(end.CalcualteHSVA(hsva, state));
    EXPECT_EQ(hsva, Imath::Color4f(9, 9, 9, 9));
}

TEST(RenderableNode, NullSourceIsRefusedAndKeepsTheWiring)
{
    Wired w;
    CFakeShaderNode other("Other");
    // One null among the four sources refuses the whole call. The three valid sources are not
    // taken over either, as the evaluation counts below show.
    EXPECT_FALSE(w.end.ConnectHSVAOutputPins(&other, 1, &other, 2, nullptr, 3, &other, 4));
    Imath::Color4f hsva;
    ASSERT_TRUE(w.end.CalcualteHSVA(hsva, w.state));
    EXPECT_EQ(w.node.m_nEvaluations, 1);
    EXPECT_EQ(other.m_nEvaluations, 0);
}

TEST(RenderableNodeData, RoundTrip)
{
    CRenderableNodeData written;
    // Halves and quarters are exact in binary, so the values can be compared with EXPECT_EQ after
    // their trip through decimal text.
    written.m_fValueMultiplier = 0.5f;
    written.m_fAlphaMultiplier = 0.25f;
    written.m_bRenderToCard = true;
    written.m_eAreaLightFalloff = 2;
    written.m_bAreaLightVisibleToCamera = false;
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("<RenderableNodeData>\n", 0), 0u);

    CRenderableNodeData read;
    const char* cursor = text.c_str();
    ASSERT_TRUE(read.LoadProjectFromStream(&cursor, 26, ""));
    EXPECT_EQ(read.m_fValueMultiplier, 0.5f);
    EXPECT_EQ(read.m_fAlphaMultiplier, 0.25f);
    EXPECT_TRUE(read.m_bRenderToCard);
    EXPECT_EQ(read.m_eAreaLightFalloff, 2u);
    EXPECT_FALSE(read.m_bAreaLightVisibleToCamera);
}

TEST(RenderableNodeData, AreaLightKeysByVersion)
{
    const std::string full = "<RenderableNodeData>\n<ValueMultiplier>0.5</ValueMultiplier>\n"
                             "<AlphaMultiplier>0.75</AlphaMultiplier>\n<rendertocard>true</rendertocard>\n"
                             "<arealightfalloff>3</arealightfalloff>\n"
                             "<arealightvisibletocamera>false</arealightvisibletocamera>\n"
                             "</RenderableNodeData>\n";
    const std::string noFalloff = "<RenderableNodeData>\n<ValueMultiplier>0.5</ValueMultiplier>\n"
                                  "<AlphaMultiplier>0.75</AlphaMultiplier>\n"
                                  "<rendertocard>true</rendertocard>\n</RenderableNodeData>\n"
                                  // A later record's key must not be taken for this one.
                                  "<RenderableNodeData>\n<arealightfalloff>0</arealightfalloff>\n";
    // The text is held by reference, so both strings must outlive the table.
    struct Case { const std::string& text; int version; bool card; uint32_t falloff; bool visible; };
    // Version 24 ignores the three later keys although the text has them, and falls back to false,
    // 1 and true. Version 25 reads them. In version 26, missing area light keys get the same
    // fallbacks and the load still succeeds.
    const Case cases[] = {
        {full, 24, false, 1, true},
        {full, 25, true, 3, false},
        {noFalloff, 26, true, 1, true},
    };
    for (const Case& c : cases) {
        CRenderableNodeData data;
        // The fields start with values no case expects, so a load that leaves one unwritten is
        // noticed.
        data.m_bRenderToCard = !c.card;
        data.m_eAreaLightFalloff = 7;
        data.m_bAreaLightVisibleToCamera = !c.visible;
        const char* cursor = c.text.c_str();
        ASSERT_TRUE(data.LoadProjectFromStream(&cursor, c.version, "")) << c.version;
        EXPECT_EQ(data.m_fValueMultiplier, 0.5f);
        EXPECT_EQ(data.m_fAlphaMultiplier, 0.75f);
        EXPECT_EQ(data.m_bRenderToCard, c.card) << c.version;
        EXPECT_EQ(data.m_eAreaLightFalloff, c.falloff) << c.version;
        EXPECT_EQ(data.m_bAreaLightVisibleToCamera, c.visible) << c.version;
    }
}

TEST(RenderableNodeData, MissingMultiplierFails)
{
    const std::string text = "<RenderableNodeData>\n<AlphaMultiplier>0.75</AlphaMultiplier>\n"
                             "</RenderableNodeData>\n";
    CRenderableNodeData data;
    const char* cursor = text.c_str();
    // Unlike the area light keys, a multiplier has no fallback: without it the load fails.
    EXPECT_FALSE(data.LoadProjectFromStream(&cursor, 26, ""));
}

} // namespace
