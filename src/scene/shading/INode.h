#pragma once

#include <cstdint>
#include <map>
#include <ostream>

class CThreadState;

// Nodes already reserved in one reservation pass, by node identity.
typedef std::map<uint64_t, bool> NodeVisitedMap;

// A node's identity in a thread state: its address.
inline uint64_t NodeIdentity(const void* node)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
}

// A shader graph node as its consumers see it. Pins count from 1 in each direction.
class INode
{
public:
    virtual ~INode() = default;

    // Reserves store slots for this node and, depth first, the nodes it reads, each once.
    virtual void ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) const = 0;
    // Makes sure the output pin holds this pixel's value; false for an invalid pin or when an
    // input cannot be synchronised.
    virtual bool GetOutputPinValue(uint8_t pin, CThreadState& state) = 0;
    // The pin's value for this pixel; set tells whether it was set.
    virtual float GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const = 0;
    virtual const char* GetNodeName() const = 0;
    virtual const char* GetOutputPinName(uint8_t pin) const = 0;
    virtual const char* GetInputPinName(uint8_t pin) const = 0;
    // Diagnostic text dump of the node and what feeds it.
    virtual void DumpInputConnections(std::ostream& stream, int indent) const = 0;
};
