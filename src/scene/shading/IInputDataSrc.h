#pragma once

#include "scene/shading/INode.h"

// The input pins of a node: for each pin, the source node and output pin that feed it.
class IInputDataSrc
{
public:
    virtual ~IInputDataSrc() = default;

    virtual uint8_t GetPinCount() const = 0;
    // Connects (or, with a null node, disconnects) an input; false for an invalid pin.
    virtual bool ConnectPin(uint8_t pin, INode* source, uint8_t sourcePin) = 0;
    // Makes the source pin of an input available; false for an invalid or unconnected pin.
    virtual bool GetConnectedPinValue(uint8_t pin, CThreadState& state) = 0;
    virtual float GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const = 0;
    virtual void ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) = 0;
    // Makes every input available, in pin order; false at the first that fails.
    virtual bool SyncPins(CThreadState& state) = 0;
    virtual const char* GetPinName(uint8_t pin) const = 0;
    // The array is kept, not copied; it must outlive the node.
    virtual void SetPinNames(const char* const* names) = 0;
    virtual void DumpPinConnections(std::ostream& stream, int indent, const char* nodeName) const = 0;
};
