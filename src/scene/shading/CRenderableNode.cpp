/*
 * Turns the outputs of four source nodes into a pixel's final hue, saturation, value and alpha,
 * and serves the pixel's U and V to nodes that ask for them. ConnectHSVAOutputPins has to wire the
 * sources before CalcualteHSVA can succeed. Nodes and record are neither owned nor deleted here,
 * so they must outlive this node.
 */
#include "scene/shading/CRenderableNode.h"

#include "scene/shading/CIndenter.h"
#include "scene/shading/CRenderableNodeData.h"
#include "scene/shading/CThreadState.h"

#include <cassert>

CRenderableNode::CRenderableNode(CRenderableNodeData& data, const char* name)
    : m_pszNodeName(name), m_rData(data)
{
}

void CRenderableNode::ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) const
{
    bool& marked = visited[NodeIdentity(this)];
    if (marked)
        return;
    // Marked before the sources are walked, so a path that leads back to this node ends at once
    // instead of recursing for ever.
    marked = true;
    for (const INode* source : {m_pHSource, m_pSSource, m_pVSource, m_pASource})
        if (source)
            source->ReserveMemoryForRendering(state, visited);
}

bool CRenderableNode::GetOutputPinValue(uint8_t pin, CThreadState&)
{
    // Nothing is computed: U and V are in the state once the pixel is started, so the answer is
    // only whether the pin exists.
    return pin == 1 || pin == 2;
}

float CRenderableNode::GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const
{
    // Pin 0 and pins above 2 leave here, before the assert and the store are reached.
    if (pin != 1 && pin != 2) {
        set = false;
        return 0.0f;
    }
    assert(state.IsPinSet(m_nPinOffset, pin));
    set = true;
    return state.GetPinValue(m_nPinOffset, pin);
}

const char* CRenderableNode::GetOutputPinName(uint8_t pin) const
{
    if (pin == 1)
        return "Master U-Value";
    if (pin == 2)
        return "Master V-Value";
    return nullptr;
}

const char* CRenderableNode::GetInputPinName(uint8_t) const
{
    return "<ERROR - WE SHOULD NOT BE IN HERE!!!! _ ERROR>";
}

// Prints one line and does not follow the four sources, so a dump that arrives here from a node
// using U or V cannot circle through the graph.
void CRenderableNode::DumpInputConnections(std::ostream& stream, int indent) const
{
    CIndenter indenter(indent);
    stream << indenter.Text() << " --- " << m_pszNodeName << " Holds Global UV Values --- \n";
}

bool CRenderableNode::ConnectHSVAOutputPins(INode* h, uint8_t hPin, INode* s, uint8_t sPin,
                                            INode* v, uint8_t vPin, INode* a, uint8_t aPin)
{
    if (!h || !s || !v || !a)
        return false;
    m_pHSource = h;
    m_nHPin = hPin;
    m_pSSource = s;
    m_nSPin = sPin;
    m_pVSource = v;
    m_nVPin = vPin;
    m_pASource = a;
    m_nAPin = aPin;
    return true;
}

bool CRenderableNode::CalcualteHSVA(Imath::Color4f& hsva, CThreadState& state)
{
    INode* const sources[4] = {m_pHSource, m_pSSource, m_pVSource, m_pASource};
    const uint8_t pins[4] = {m_nHPin, m_nSPin, m_nVPin, m_nAPin};
    // Sources are asked in the order H, S, V, A, and the first refusal ends the pixel before any
    // value is read or hsva is written.
    for (int i = 0; i < 4; ++i)
        if (!sources[i] || !sources[i]->GetOutputPinValue(pins[i], state))
            return false;
    bool set = false;
    float values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = sources[i]->GetEvaluatedPinValue(pins[i], state, set);
    // Only value and alpha are scaled, and nothing is clamped: a value of 0.8 with a multiplier of
    // 2 gives 1.6.
    hsva = Imath::Color4f(values[0], values[1], values[2] * m_rData.m_fValueMultiplier,
                          values[3] * m_rData.m_fAlphaMultiplier);
    return set;
}

void CRenderableNode::DumpRenderGraph(std::ostream& stream) const
{
    stream << " --- Render Graph For: " << m_pszNodeName << " --- \n";
    const INode* const sources[4] = {m_pHSource, m_pSSource, m_pVSource, m_pASource};
    const char* const labels[4] = {" Pin H: ", " Pin S: ", " Pin V: ", " Pin A: "};
    for (int i = 0; i < 4; ++i) {
        stream << m_pszNodeName << labels[i];
        if (sources[i]) {
            stream << sources[i]->GetNodeName() << "\n";
            sources[i]->DumpInputConnections(stream, 0);
        } else {
            stream << "Not connected\n";
        }
    }
    stream << " --- END RENDER GRAPH " << m_pszNodeName << " --- \n\n";
}
