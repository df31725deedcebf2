/*
 * Evaluates a node on demand and keeps its outputs in the thread state. ReserveMemoryForRendering
 * must run first to give the node its slots. GetOutputPinValue then pulls the inputs and
 * evaluates, while GetEvaluatedPinValue only reads what is already set.
 */
#include "scene/shading/CNode.h"

#include "scene/shading/CIndenter.h"

// Only binds the references: CNodeTypeBase passes members that are not constructed yet, so nothing
// may be called through them here.
CNode::CNode(IInputDataSrc& inputs, IOutputDataSrc& outputs, const char* name)
    : m_rInputDataSrc(inputs), m_rOutputDataSrc(outputs), m_pszNodeName(name)
{
}

void CNode::ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) const
{
    const uint64_t identity = NodeIdentity(this);
    bool& marked = visited[identity];
    if (marked)
        return;
    // Marked before recursing, so a node reached by several wires reserves one block and a loop in
    // the graph ends.
    marked = true;
    state.SetNodePinOffset(identity, state.ReserveData(m_rOutputDataSrc.GetPinCount()));
    m_rInputDataSrc.ReserveMemoryForRendering(state, visited);
}

bool CNode::GetOutputPinValue(uint8_t pin, CThreadState& state)
{
    if (pin == 0 || pin > m_rOutputDataSrc.GetPinCount())
        return false;
    const uint32_t offset = GetPinOffset(state);
    // Without reserved slots there is nowhere to write, so the node reports success unevaluated.
    if (offset == CThreadState::sm_nNoPinOffset)
        return true;
    // EvaluateOutput writes all pins together, so one set pin means the node is done for this
    // pixel.
    if (state.IsPinSet(offset, pin))
        return true;
    if (!m_rInputDataSrc.SyncPins(state))
        return false;
    EvaluateOutput(state);
    return true;
}

float CNode::GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const
{
    const uint32_t offset = GetPinOffset(state);
    if (offset == CThreadState::sm_nNoPinOffset || pin == 0
        || pin > m_rOutputDataSrc.GetPinCount() || !state.IsPinSet(offset, pin)) {
        set = false;
        return 0.0f;
    }
    set = true;
    return state.GetPinValue(offset, pin);
}

const char* CNode::GetOutputPinName(uint8_t pin) const
{
    return m_rOutputDataSrc.GetPinName(pin);
}

const char* CNode::GetInputPinName(uint8_t pin) const
{
    return m_rInputDataSrc.GetPinName(pin);
}

void CNode::DumpInputConnections(std::ostream& stream, int indent) const
{
    CIndenter indenter(indent);
    const std::string pad = indenter.Text();
    stream << pad << " --- " << m_pszNodeName << " --- \n";
    stream << pad << "Input: " << unsigned(m_rInputDataSrc.GetPinCount()) << " Pins\n";
    m_rInputDataSrc.DumpPinConnections(stream, indent, m_pszNodeName);
    stream << pad << " --- END " << m_pszNodeName << " --- \n";
}

bool CNode::ConnectInputPinToSourceNode(uint8_t pin, INode* source, uint8_t sourcePin)
{
    return m_rInputDataSrc.ConnectPin(pin, source, sourcePin);
}
