/*
 * Blends two float inputs into one output, with one class per formula. Each EvaluateOutput reads
 * pins 1 and 2 through ReadInput, applies its formula, passes the result to WriteOutput and
 * returns true. The additive, subtractive, multiply and amplify nodes scale their inputs by the
 * weights they are given; the low-pass and high-pass nodes use the raw values.
 */
#include "scene/CBlendFloatNode.h"

#include "scene/CBlendWeightData.h"

namespace {
const char* const sInputPinNames[2] = {"Src1-Float", "Src2-Float"};
}

CBlendFloatNode::CBlendFloatNode(const char* name) : CNodeTypeBase(name)
{
    m_InputDataSrc.SetPinNames(sInputPinNames);
}

bool CBlendFloatNode::ConnectInputPins(INode* node1, uint8_t pin1, INode* node2, uint8_t pin2)
{
    // Pin 2 is tried only if pin 1 connects, and nothing here undoes the first connection when the
    // second fails.
    return ConnectInputPinToSourceNode(1, node1, pin1) && ConnectInputPinToSourceNode(2, node2, pin2);
}

float CBlendFloatNode::ReadInput(uint8_t pin, CThreadState& state) const
{
    bool set = false;
    // The set flag is discarded, so the caller gets the value whether or not the pin reported one.
    return m_InputDataSrc.GetEvaluatedPinValue(pin, state, set);
}

void CBlendFloatNode::WriteOutput(CThreadState& state, float value) const
{
    state.SetPinValue(GetPinOffset(state), 1, value);
}

CBlendAdditiveFloat::CBlendAdditiveFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

bool CBlendAdditiveFloat::EvaluateOutput(CThreadState& state)
{
    const float a = ReadInput(1, state);
    const float b = ReadInput(2, state);
    // Weights 0.5 and 2 with inputs 4 and 3 give 2 + 6 = 8.
    WriteOutput(state, m_rWeights.m_fSrc1Multiplier * a + m_rWeights.m_fSrc2Multiplier * b);
    return true;
}

CBlendSubtractiveFloat::CBlendSubtractiveFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

bool CBlendSubtractiveFloat::EvaluateOutput(CThreadState& state)
{
    const float a = ReadInput(1, state);
    const float b = ReadInput(2, state);
    // The order matters: the first input is taken from the second, so the same numbers give 6 - 2
    // = 4.
    WriteOutput(state, m_rWeights.m_fSrc2Multiplier * b - m_rWeights.m_fSrc1Multiplier * a);
    return true;
}

CBlendMultiplyFloat::CBlendMultiplyFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

bool CBlendMultiplyFloat::EvaluateOutput(CThreadState& state)
{
    const float a = ReadInput(1, state);
    const float b = ReadInput(2, state);
    WriteOutput(state, (m_rWeights.m_fSrc1Multiplier * a) * (m_rWeights.m_fSrc2Multiplier * b));
    return true;
}

CBlendAmplifyFloat::CBlendAmplifyFloat(CBlendWeightData& weights, const char* name)
    : CBlendFloatNode(name), CBlendWeighting(weights)
{
}

bool CBlendAmplifyFloat::EvaluateOutput(CThreadState& state)
{
    const float a = ReadInput(1, state);
    const float b = ReadInput(2, state);
    // The second input acts as a gain on top of 1: the same numbers give (6 + 1) x 2 = 14, and a
    // zero there leaves the weighted first input.
    WriteOutput(state, (m_rWeights.m_fSrc2Multiplier * b + 1.0f) * (m_rWeights.m_fSrc1Multiplier * a));
    return true;
}

CBlendLowPassFloat::CBlendLowPassFloat(const char* name) : CBlendFloatNode(name) {}

bool CBlendLowPassFloat::EvaluateOutput(CThreadState& state)
{
    const float a = ReadInput(1, state);
    const float b = ReadInput(2, state);
    // The smaller input wins; if either is not-a-number the comparison fails and a is written.
    WriteOutput(state, b < a ? b : a);
    return true;
}

CBlendHighPassFloat::CBlendHighPassFloat(const char* name) : CBlendFloatNode(name) {}

bool CBlendHighPassFloat::EvaluateOutput(CThreadState& state)
{
    const float b = ReadInput(2, state);
    const float a = ReadInput(1, state);
    // The test is strict, so equal inputs give 0; b = 3 passes over a = 2 but not over a = 4.
    WriteOutput(state, b > a ? ReadInput(2, state) : 0.0f);
    return true;
}
