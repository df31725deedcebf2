#pragma once

#include "scene/shading/CNodeUVtoHSVA.h"

#include <atomic>

// A light-type node whose outputs are simple functions of the pixel: H = U, S = V, V = U + V,
// A = a constant. Counts how often it is evaluated.
class CFakeShaderNode : public CNodeUVtoHSVA
{
public:
    explicit CFakeShaderNode(const char* name, float alpha = 1.0f)
        : CNodeUVtoHSVA(name), m_fAlpha(alpha)
    {
    }

    bool EvaluateOutput(CThreadState& state) override
    {
        ++m_nEvaluations;
        const float u = GetU(state);
        const float v = GetV(state);
        WriteHSVA(state, u, v, u + v, m_fAlpha);
        return true;
    }

    std::atomic<int> m_nEvaluations{0};
    float m_fAlpha;
};
