#pragma once

#include "scene/shading/INode.h"

#include <Imath/ImathColor.h>

class CRenderableNodeData;

// End node of a light's shader graph. Its output pins 1 and 2 are the pixel's U and V (store
// slots 0 and 1); it gathers the hue, saturation, value and alpha of the pixel from four
// source pins and applies the record's value and alpha multipliers.
class CRenderableNode : public INode
{
public:
    CRenderableNode(CRenderableNodeData& data, const char* name);
    ~CRenderableNode() override = default;

    CRenderableNode(const CRenderableNode&) = delete;
    CRenderableNode& operator=(const CRenderableNode&) = delete;

    void ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) const override;
    bool GetOutputPinValue(uint8_t pin, CThreadState& state) override;
    float GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const override;
    const char* GetNodeName() const override { return m_pszNodeName; }
    const char* GetOutputPinName(uint8_t pin) const override;
    const char* GetInputPinName(uint8_t pin) const override;
    void DumpInputConnections(std::ostream& stream, int indent) const override;

    // Wires the four channels; false (and no change) when any node is null.
    bool ConnectHSVAOutputPins(INode* h, uint8_t hPin, INode* s, uint8_t sPin, INode* v,
                               uint8_t vPin, INode* a, uint8_t aPin);

    // The pixel's final channels (red hue, green saturation, blue value, alpha alpha); false
    // when a source is missing or unavailable, hsva then untouched. The caller has started the
    // pixel in the state.
    bool CalcualteHSVA(Imath::Color4f& hsva, CThreadState& state);

    void DumpRenderGraph(std::ostream& stream) const;

private:
    const char* m_pszNodeName;
    INode* m_pHSource = nullptr;
    uint8_t m_nHPin = 1;
    INode* m_pSSource = nullptr;
    uint8_t m_nSPin = 1;
    INode* m_pVSource = nullptr;
    uint8_t m_nVPin = 1;
    INode* m_pASource = nullptr;
    uint8_t m_nAPin = 1;
    uint32_t m_nPinOffset = 0;
    CRenderableNodeData& m_rData;
};
