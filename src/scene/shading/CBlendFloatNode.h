#pragma once

#include "scene/shading/CBlendWeighting.h"
#include "scene/shading/CInputDataSrc.h"
#include "scene/shading/CNodeTypeBase.h"
#include "scene/shading/COutputDataSrc.h"

// A node that blends two floats (input 1 "Src1-Float", input 2 "Src2-Float") into output pin
// 1. The subclasses below are the blend formulas; nothing is clamped. Unset inputs count as 0.
class CBlendFloatNode : public CNodeTypeBase<CInputDataSrc<CFloatArray<2ul> >, COutputDataSrc<CFloat> >
{
public:
    explicit CBlendFloatNode(const char* name);

    // Connects input 1, and only when that succeeds input 2; true when both succeed.
    bool ConnectInputPins(INode* node1, uint8_t pin1, INode* node2, uint8_t pin2);

    bool EvaluateOutput(CThreadState& state) final;

protected:
    // The blend of input 1 (a) and input 2 (b).
    virtual float Blend(float a, float b) const = 0;
};

// w1·a + w2·b
class CBlendAdditiveFloat : public CBlendFloatNode, public CBlendWeighting
{
public:
    CBlendAdditiveFloat(CBlendWeightData& weights, const char* name);

protected:
    float Blend(float a, float b) const override;
};

// w2·b − w1·a
class CBlendSubtractiveFloat : public CBlendFloatNode, public CBlendWeighting
{
public:
    CBlendSubtractiveFloat(CBlendWeightData& weights, const char* name);

protected:
    float Blend(float a, float b) const override;
};

// (w1·a)·(w2·b)
class CBlendMultiplyFloat : public CBlendFloatNode, public CBlendWeighting
{
public:
    CBlendMultiplyFloat(CBlendWeightData& weights, const char* name);

protected:
    float Blend(float a, float b) const override;
};

// (w2·b + 1)·(w1·a)
class CBlendAmplifyFloat : public CBlendFloatNode, public CBlendWeighting
{
public:
    CBlendAmplifyFloat(CBlendWeightData& weights, const char* name);

protected:
    float Blend(float a, float b) const override;
};

// b when b < a, otherwise a
class CBlendLowPassFloat : public CBlendFloatNode
{
public:
    explicit CBlendLowPassFloat(const char* name);

protected:
    float Blend(float a, float b) const override;
};

// b when b > a, otherwise 0
class CBlendHighPassFloat : public CBlendFloatNode
{
public:
    explicit CBlendHighPassFloat(const char* name);

protected:
    float Blend(float a, float b) const override;
};
