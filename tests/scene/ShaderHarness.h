#pragma once

#include "scene/shading/CNode.h"
#include "scene/shading/CRenderableNode.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <Imath/ImathColor.h>

// Wires one light-type node as a light's master shader and evaluates it for single pixels
// (also used by the scene benchmarks).
class CShaderHarness
{
public:
    explicit CShaderHarness(CNode& shader) : m_rShader(shader)
    {
        shader.ConnectInputPinToSourceNode(1, &m_End, 1);
        shader.ConnectInputPinToSourceNode(2, &m_End, 2);
        m_End.ConnectHSVAOutputPins(&shader, 1, &shader, 2, &shader, 3, &shader, 4);
        NodeVisitedMap visited;
        m_End.ReserveMemoryForRendering(m_State, visited);
    }

    // Starts the pixel (u, v) and pulls the end node; false when a channel is unavailable.
    bool Shade(float u, float v, Imath::Color4f& hsva)
    {
        m_State.StartPixel(u, v);
        return m_End.CalcualteHSVA(hsva, m_State);
    }

    // The shader's H, S, V, A at (u, v); every channel must have been written.
    Imath::Color4f At(float u, float v)
    {
        m_State.StartPixel(u, v);
        Imath::Color4f hsva(-1.0f);
        m_bLastSet = m_End.CalcualteHSVA(hsva, m_State);
        for (uint8_t pin = 1; pin <= 4; ++pin) {
            bool set = false;
            m_rShader.GetEvaluatedPinValue(pin, m_State, set);
            m_bLastSet = m_bLastSet && set;
        }
        return hsva;
    }

    bool LastPixelSet() const { return m_bLastSet; }
    CThreadState& State() { return m_State; }

private:
    CNode& m_rShader;
    CRenderableNodeData m_Data;
    CRenderableNode m_End{m_Data, "End"};
    CThreadState m_State;
    bool m_bLastSet = false;
};
