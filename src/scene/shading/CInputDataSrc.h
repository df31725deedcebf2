/*
 * Holds, for each input pin of a node, the source node and the output pin it is wired to, and
 * forwards calls through those wires. Pins are numbered from 1, so pin p sits at index p - 1.
 * SyncPins has the sources evaluate themselves, after which GetEvaluatedPinValue reads their
 * results from the thread state. ReserveMemoryForRendering walks the same wires beforehand, so
 * that the sources have slots to write to.
 */
#pragma once

#include "scene/shading/CIndenter.h"
#include "scene/shading/CThreadState.h"
#include "scene/shading/IInputDataSrc.h"

#include <cstddef>

// Pin-count tags of the input sources.
struct CUV
{
    static constexpr uint8_t sm_nPinCount = 2;
};

template <std::size_t N>
struct CFloatArray
{
    static constexpr uint8_t sm_nPinCount = N;
};

// Input pins of a node; the tag fixes how many (two in every node of the program).
template <typename TTag>
class CInputDataSrc : public IInputDataSrc
{
public:
    static constexpr uint8_t sm_nPinCount = TTag::sm_nPinCount;

    CInputDataSrc()
    {
        for (uint8_t i = 0; i < sm_nPinCount; ++i) {
            m_pSourceNode[i] = nullptr;
            m_nSourcePin[i] = 0;
        }
    }
    ~CInputDataSrc() override = default;

    uint8_t GetPinCount() const override { return sm_nPinCount; }

    // A null source disconnects the pin and resets its source pin to 0. The source pin number is
    // not checked here; CNode::GetOutputPinValue rejects 0 or a number above its pin count.
    bool ConnectPin(uint8_t pin, INode* source, uint8_t sourcePin) override
    {
        if (!IsValidPin(pin))
            return false;
        m_pSourceNode[pin - 1] = source;
        m_nSourcePin[pin - 1] = source ? sourcePin : 0;
        return true;
    }

    bool GetConnectedPinValue(uint8_t pin, CThreadState& state) override
    {
        if (!IsValidPin(pin) || !m_pSourceNode[pin - 1])
            return false;
        return m_pSourceNode[pin - 1]->GetOutputPinValue(m_nSourcePin[pin - 1], state);
    }

    float GetEvaluatedPinValue(uint8_t pin, CThreadState& state, bool& set) const override
    {
        if (!IsValidPin(pin) || !m_pSourceNode[pin - 1]) {
            set = false;
            return 0.0f;
        }
        set = true;
        return m_pSourceNode[pin - 1]->GetEvaluatedPinValue(m_nSourcePin[pin - 1], state, set);
    }

    void ReserveMemoryForRendering(CThreadState& state, NodeVisitedMap& visited) override
    {
        for (uint8_t i = 0; i < sm_nPinCount; ++i)
            if (m_pSourceNode[i])
                m_pSourceNode[i]->ReserveMemoryForRendering(state, visited);
    }

    // Pulls the pins in order and stops at the first that fails. An unconnected pin counts as a
    // failure, so a node relying on this needs every input wired.
    bool SyncPins(CThreadState& state) override
    {
        for (uint8_t pin = 1; pin <= sm_nPinCount; ++pin)
            if (!GetConnectedPinValue(pin, state))
                return false;
        return true;
    }

    const char* GetPinName(uint8_t pin) const override
    {
        return IsValidPin(pin) && m_ppszPinNames ? m_ppszPinNames[pin - 1] : nullptr;
    }

    // Keeps only the pointer, so the array must outlive this object and hold an entry for each
    // pin.
    void SetPinNames(const char* const* names) override { m_ppszPinNames = names; }

    void DumpPinConnections(std::ostream& stream, int indent, const char* nodeName) const override
    {
        // indent is a local copy, so the deeper level reaches the sources dumped below but not the
        // caller.
        CIndenter indenter(indent);
        const std::string pad = indenter.Text();
        for (uint8_t pin = 1; pin <= sm_nPinCount; ++pin) {
            stream << pad << nodeName << " Pin " << unsigned(pin) << ": ";
            const char* name = GetPinName(pin);
            if (name)
                stream << pad << "(" << name << ") ";
            else
                stream << pad << "<No-Name> ";
            const INode* source = m_pSourceNode[pin - 1];
            if (source) {
                const uint8_t sourcePin = m_nSourcePin[pin - 1];
                const char* sourcePinName = source->GetOutputPinName(sourcePin);
                stream << pad << " - From " << source->GetNodeName() << " pin "
                       << unsigned(sourcePin) << "[" << (sourcePinName ? sourcePinName : "")
                       << "]\n";
                // Recurses up the graph without a visited map, so a source wired to both pins is
                // printed twice.
                source->DumpInputConnections(stream, indent);
            } else {
                stream << pad << "Not connected\n";
            }
        }
    }

private:
    static bool IsValidPin(uint8_t pin) { return pin >= 1 && pin <= sm_nPinCount; }

    // Not owned; null marks an unconnected pin.
    INode* m_pSourceNode[sm_nPinCount];
    uint8_t m_nSourcePin[sm_nPinCount];
    const char* const* m_ppszPinNames = nullptr;
};
