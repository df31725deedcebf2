/*
 * Checks the float blend nodes by their results, and the saved form of their weights. The helper
 * Blend wires two fake shaders into a node, evaluates output 1 for one pixel and returns the
 * value, which the tests compare with sums worked by hand. The weights stay in an object owned by
 * the test, and the node reads them when it evaluates, so that object must outlive the node. The
 * last test saves weights to text and loads them again.
 */
#include "FakeShaderNode.h"

#include "scene/shading/CBlendFloatNode.h"
#include "scene/shading/CBlendWeightData.h"
#include "scene/shading/CRenderableNode.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Feeds a blend node a (input 1) and b (input 2) as the alpha outputs of two shaders.
float Blend(CBlendFloatNode& blend, float a, float b)
{
    // Declared before the shaders that connect to them, so they are destroyed after them.
    CRenderableNodeData data;
    CRenderableNode end(data, "End");
    CFakeShaderNode first("A", a), second("B", b);
    for (CFakeShaderNode* node : {&first, &second}) {
        node->ConnectInputPinToSourceNode(1, &end, 1);
        node->ConnectInputPinToSourceNode(2, &end, 2);
    }
    EXPECT_TRUE(blend.ConnectInputPins(&first, 4, &second, 4));
    // A new state for each call, so a value evaluated for an earlier pair cannot be returned for
    // this one.
    CThreadState state;
    NodeVisitedMap visited;
    blend.ReserveMemoryForRendering(state, visited);
    state.StartPixel(0.5f, 0.5f);
    EXPECT_TRUE(blend.GetOutputPinValue(1, state));
    // Starts false, so the check below passes only if the node reports its output as set.
    bool set = false;
    const float result = blend.GetEvaluatedPinValue(1, state, set);
    EXPECT_TRUE(set);
    return result;
}

enum Mode { Additive, Subtractive, Multiply, Amplify, LowPass, HighPass };

std::unique_ptr<CBlendFloatNode> MakeBlend(Mode mode, CBlendWeightData& weights)
{
    switch (mode) {
    case Additive: return std::make_unique<CBlendAdditiveFloat>(weights, "Add");
    case Subtractive: return std::make_unique<CBlendSubtractiveFloat>(weights, "Sub");
    case Multiply: return std::make_unique<CBlendMultiplyFloat>(weights, "Mul");
    case Amplify: return std::make_unique<CBlendAmplifyFloat>(weights, "Amp");
    case LowPass: return std::make_unique<CBlendLowPassFloat>("Low");
    case HighPass: return std::make_unique<CBlendHighPassFloat>("High");
    }
    // Reached only by a value outside the enum. The caller dereferences the result without a
    // check, so a new mode needs a case above.
    return nullptr;
}

TEST(BlendNode, FormulasAndWeights)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { Mode mode; float a, b, w1, w2, expected; };
    // With a' = a * w1 and b' = b * w2 the rows follow a' + b', b' - a', a' * b' and a' * (1 +
    // b'): Amplify 0.5, 1.0 with weights 2, 0.5 gives 1 * 1.5 = 1.5. Results are not clamped, as
    // 2.5 and -0.25 show. LowPass gives the smaller input, and a when b is NaN. HighPass gives b
    // only when it is greater than a, else 0, also for equal inputs. Both ignore the weights of 9.
    const Case cases[] = {
        {Additive, 0.2f, 0.3f, 1, 1, 0.5f},
        {Additive, 0.2f, 0.3f, 1, 0, 0.2f},
        {Additive, 0.8f, 0.9f, 2, 1, 2.5f},
        {Subtractive, 0.75f, 0.5f, 1, 1, -0.25f},
        {Subtractive, 0.25f, 0.5f, 1, 2, 0.75f},
        {Multiply, 0.5f, 0.5f, 2, 1, 0.5f},
        {Multiply, 0.5f, 0.25f, 1, 1, 0.125f},
        {Amplify, 0.5f, 1.0f, 1, 1, 1.0f},
        {Amplify, 0.5f, 0.0f, 1, 1, 0.5f},
        {Amplify, 0.5f, 1.0f, 2, 0.5f, 1.5f},
        {LowPass, 0.3f, 0.7f, 9, 9, 0.3f},
        {LowPass, 0.7f, 0.3f, 9, 9, 0.3f},
        {LowPass, 0.4f, 0.4f, 9, 9, 0.4f},
        {LowPass, 0.4f, nan, 9, 9, 0.4f},
        {HighPass, 0.3f, 0.7f, 9, 9, 0.7f},
        {HighPass, 0.7f, 0.3f, 9, 9, 0.0f},
        {HighPass, 0.4f, 0.4f, 9, 9, 0.0f},
    };
    for (const Case& c : cases) {
        // Built before the node and so destroyed after it, because the node reads it during
        // evaluation.
        CBlendWeightData weights;
        weights.m_fSrc1Multiplier = c.w1;
        weights.m_fSrc2Multiplier = c.w2;
        auto blend = MakeBlend(c.mode, weights);
        EXPECT_FLOAT_EQ(Blend(*blend, c.a, c.b), c.expected)
            << "mode " << c.mode << " a " << c.a << " b " << c.b;
    }
}

TEST(BlendNode, WeightsAreReadAtEachEvaluation)
{
    CBlendWeightData weights;
    CBlendAdditiveFloat blend(weights, "Add");
    EXPECT_FLOAT_EQ(Blend(blend, 0.2f, 0.3f), 0.5f);
    // Changed after the node was built: 0.2 * 1 + 0.3 * 0 = 0.2. A node that copied its weights at
    // construction would still give 0.5.
    weights.m_fSrc2Multiplier = 0.0f;
    EXPECT_FLOAT_EQ(Blend(blend, 0.2f, 0.3f), 0.2f);
}

TEST(BlendNode, UnconnectedSecondInputIsNeverEvaluated)
{
    CRenderableNodeData data;
    CRenderableNode end(data, "End");
    CFakeShaderNode first("A");
    first.ConnectInputPinToSourceNode(1, &end, 1);
    first.ConnectInputPinToSourceNode(2, &end, 2);
    CBlendWeightData weights;
    CBlendAdditiveFloat blend(weights, "Add");
    ASSERT_TRUE(blend.ConnectInputPinToSourceNode(1, &first, 4));

    CThreadState state;
    NodeVisitedMap visited;
    blend.ReserveMemoryForRendering(state, visited);
    state.StartPixel(0.5f, 0.5f);
    EXPECT_FALSE(blend.GetOutputPinValue(1, state));
    // Starts true, so the node has to clear it; leaving it untouched would fail the test.
    bool set = true;
    blend.GetEvaluatedPinValue(1, state, set);
    EXPECT_FALSE(set);
}

TEST(BlendWeightData, RoundTripAndMissingKey)
{
    CBlendWeightData written;
    written.m_fSrc1Multiplier = 0.5f;
    written.m_fSrc2Multiplier = -2.0f;
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    EXPECT_EQ(text, "<BlendWeightData>\n<Src1Multiplier>0.50000000</Src1Multiplier>\n"
                    "<Src2Multiplier>-2.00000000</Src2Multiplier>\n</BlendWeightData>\n");
    CBlendWeightData read;
    const char* cursor = text.c_str();
    ASSERT_TRUE(read.LoadProjectFromStream(&cursor, 26, ""));
    // Exact comparison works because 0.5 and -2 have exact binary forms and lose nothing in eight
    // decimals.
    EXPECT_EQ(read.m_fSrc1Multiplier, 0.5f);
    EXPECT_EQ(read.m_fSrc2Multiplier, -2.0f);

    const std::string partial = "<BlendWeightData>\n<Src1Multiplier>0.5</Src1Multiplier>\n"
                                "</BlendWeightData>\n";
    cursor = partial.c_str();
    CBlendWeightData broken;
    EXPECT_FALSE(broken.LoadProjectFromStream(&cursor, 26, ""));
    // A failed load is not rolled back: the key read before the missing one keeps its new value.
    EXPECT_EQ(broken.m_fSrc1Multiplier, 0.5f);
}

} // namespace
