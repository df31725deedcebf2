/*
 * Feeds two evaluated floats through a blend formula and publishes the result for the nodes
 * downstream. EvaluateOutput reads both inputs for the calling thread's state, hands them to the
 * subclass's Blend and stores the answer at the node's own pin offset. The weighted formulas read
 * their multipliers through a reference on every call, so the weight record must outlive the node.
 */
#include "scene/shading/CBlendFloatNode.h"

#include "scene/shading/CBlendWeightData.h"

namespace {
const char* const sInputPinNames[2] = {"Src1-Float", "Src2-Float"};
}

CBlendFloatNode::CBlendFloatNode(const char* name) : CNodeTypeBase(name)
{
    m_InputDataSrc.SetPinNames(sInputPinNames);
}

bool CBlendFloatNode::ConnectInputPins(INode* node1, uint8_t pin1, INode* node2, uint8_t pin2)
{
    // When input 2 fails, nothing here undoes input 1, so false does not mean that the node is
    // unchanged.
    return ConnectInputPinToSourceNode(1, node1, pin1) && ConnectInputPinToSourceNode(2, node2, pin2);
}

bool CBlendFloatNode::EvaluateOutput(CThreadState& state)
{
    // The flag is passed to both reads but not examined, so the node writes an output in either
    // case.
    bool set = false;
    const float a = m_InputDataSrc.GetEvaluatedPinValue(1, state, set);
    const float b = m_InputDataSrc.GetEvaluatedPinValue(2, state, set);
    state.SetPinValue(GetPinOffset(state), 1, Blend(a, b));
    return true;
}

CBlendAdditiveFloat::CBlendAdditiveFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

float CBlendAdditiveFloat::Blend(float a, float b) const
{
    return m_rWeights.m_fSrc1Multiplier * a + m_rWeights.m_fSrc2Multiplier * b;
}

CBlendSubtractiveFloat::CBlendSubtractiveFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

float CBlendSubtractiveFloat::Blend(float a, float b) const
{
    return m_rWeights.m_fSrc2Multiplier * b - m_rWeights.m_fSrc1Multiplier * a;
}

CBlendMultiplyFloat::CBlendMultiplyFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

float CBlendMultiplyFloat::Blend(float a, float b) const
{
    return (m_rWeights.m_fSrc1Multiplier * a) * (m_rWeights.m_fSrc2Multiplier * b);
}

CBlendAmplifyFloat::CBlendAmplifyFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

float CBlendAmplifyFloat::Blend(float a, float b) const
{
    // With weights of 1, a = 0.5 and b = 1 give 1.0, while b = 0 passes a through.
    return (m_rWeights.m_fSrc2Multiplier * b + 1.0f) * (m_rWeights.m_fSrc1Multiplier * a);
}

CBlendLowPassFloat::CBlendLowPassFloat(const char* name) : CBlendFloatNode(name) {}

float CBlendLowPassFloat::Blend(float a, float b) const
{
    return b < a ? b : a;
}

CBlendHighPassFloat::CBlendHighPassFloat(const char* name) : CBlendFloatNode(name) {}

float CBlendHighPassFloat::Blend(float a, float b) const
{
    // Equal inputs give 0, because the comparison is strict.
    return b > a ? b : 0.0f;
}
