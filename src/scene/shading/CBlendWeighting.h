#pragma once

class CBlendWeightData;

// Second base of the weighted blend nodes: the weight record they read at each evaluation.
class CBlendWeighting
{
public:
    explicit CBlendWeighting(CBlendWeightData& weights) : m_rWeights(weights) {}
    virtual ~CBlendWeighting() = default;

protected:
    CBlendWeightData& m_rWeights;
};
