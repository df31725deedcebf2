#pragma once

#include "scene/shading/CThreadState.h"
#include "scene/shading/IInputDataSrc.h"
#include "scene/shading/INode.h"
#include "scene/shading/IOutputDataSrc.h"

// A shader node on top of one input and one output pin source. Values are pulled: asking for
// an output pin evaluates the node at most once per pixel, after its inputs.
class CNode : public INode
{
public:
    CNode(IInputDataSrc& inputs, IOutputDataSrc& outputs, const char* name);
    ~CNode() override = default;

    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    void ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) const override;
    bool GetOutputPinValue(uint8_t pin, CThreadState& state) override;
    float GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const override;
    const char* GetNodeName() const override { return m_pszNodeName; }
    const char* GetOutputPinName(uint8_t pin) const override;
    const char* GetInputPinName(uint8_t pin) const override;
    void DumpInputConnections(std::ostream& stream, int indent) const override;

    bool ConnectInputPinToSourceNode(uint8_t pin, INode* source, uint8_t sourcePin);

    // Computes the node for the current pixel and writes every output pin.
    virtual bool EvaluateOutput(CThreadState& state) = 0;

protected:
    // First store slot of this node's outputs in the state.
    uint32_t GetPinOffset(const CThreadState& state) const
    {
        return state.GetNodePinOffset(NodeIdentity(this));
    }

    IInputDataSrc& m_rInputDataSrc;
    IOutputDataSrc& m_rOutputDataSrc;
    const char* m_pszNodeName;
};
