#pragma once

// Before OpenImageIO's texture header, which otherwise declares a placeholder Imath::V3f.
#include <Imath/ImathVec.h>
#include <OpenImageIO/texture.h>

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

// The per-thread pin store of the shader graph. Every reserved output pin of a graph has one
// float slot here, with a flag telling whether it holds the current pixel's value. Slots 0 and 1
// carry the pixel's U and V. One state per evaluating thread, so graphs run without locks.
class CThreadState
{
public:
    static constexpr uint32_t sm_nMaxPinCount = 256;
    static constexpr uint32_t sm_nMaxNodeCount = 64;
    static constexpr uint32_t sm_nPinStoreSize = sm_nMaxPinCount * sm_nMaxNodeCount;
    // What GetNodePinOffset answers for a node without a reservation.
    static constexpr uint32_t sm_nNoPinOffset = 0xFFFFFFFFu;

    CThreadState();
    virtual ~CThreadState();

    CThreadState(const CThreadState&) = delete;
    CThreadState& operator=(const CThreadState&) = delete;

    // Sets the image lookup options and takes the calling thread's own texture system, with
    // per-thread data of this state's own; call on the thread that will evaluate.
    void InitialiseOnThreadTextureSystem();

    // Reserves n slots and returns the first.
    uint32_t ReserveData(uint32_t n);
    uint32_t GetReservedSlotCount() const { return m_nNextFreePin; }

    void SetNodePinOffset(uint64_t node, uint32_t offset);
    uint32_t GetNodePinOffset(uint64_t node) const;

    // Pins count from 1: pin p of a block lives in slot offset + p - 1.
    void SetPinValue(uint32_t offset, uint8_t pin, float value);
    bool IsPinSet(uint32_t offset, uint8_t pin) const;
    float GetPinValue(uint32_t offset, uint8_t pin) const;

    // Forgets every value of the previous pixel.
    void ClearPinSetFlags();
    // Starts a pixel: clears the flags and sets U and V.
    void StartPixel(float u, float v);

    // The thread texture system's handle of an image file, fetched once per state rather than
    // through the name on every lookup. Call after InitialiseOnThreadTextureSystem.
    OIIO::TextureSystem::TextureHandle* GetTextureHandle(OIIO::ustring name);

    // The texture system of the thread that initialised this state, and this state's lookup
    // data (taken from the shared pool, handed back with this state).
    OIIO::TextureSystem* m_pTextures = nullptr;
    OIIO::TextureSystem::Perthread* m_pPT = nullptr;
    OIIO::TextureOpt m_TextureOpt;
    // Channels of every image lookup (passed with the lookup, not held in the options).
    static constexpr int sm_nTextureChannels = 4;
    float m_fEffectiveRenderWidth = 0.0f;
    float m_fEffectiveRenderHeight = 0.0f;
    // Returned by lookups of missing textures: opaque red.
    static const float m_sfMissingColour[4];

private:
    static constexpr uint32_t sm_nFlagWordCount = sm_nPinStoreSize / 64;

    static uint32_t SlotOf(uint32_t offset, uint8_t pin) { return offset + pin - 1u; }

    float m_afPinValues[sm_nPinStoreSize];
    // Bit n of the flag words belongs to slot n.
    uint64_t m_anPinSetFlags[sm_nFlagWordCount];
    uint32_t m_nNextFreePin = 0;
    // Looked up for every pin of every pixel; a graph has a few nodes, so a scan beats a tree.
    std::vector<std::pair<uint64_t, uint32_t>> m_vecNodePinOffsets;
    // A graph uses a few image files at most.
    std::vector<std::pair<OIIO::ustring, OIIO::TextureSystem::TextureHandle*>> m_vecTextureHandles;
};

inline uint32_t CThreadState::GetNodePinOffset(uint64_t node) const
{
    for (const auto& entry : m_vecNodePinOffsets)
        if (entry.first == node)
            return entry.second;
    return sm_nNoPinOffset;
}

inline void CThreadState::SetPinValue(uint32_t offset, uint8_t pin, float value)
{
    const uint32_t slot = SlotOf(offset, pin);
    assert(pin >= 1 && slot < m_nNextFreePin);
    m_afPinValues[slot] = value;
    m_anPinSetFlags[slot >> 6] |= uint64_t(1) << (slot & 63u);
}

inline bool CThreadState::IsPinSet(uint32_t offset, uint8_t pin) const
{
    const uint32_t slot = SlotOf(offset, pin);
    if (pin < 1 || slot >= m_nNextFreePin)
        return false;
    return (m_anPinSetFlags[slot >> 6] >> (slot & 63u)) & 1u;
}

inline float CThreadState::GetPinValue(uint32_t offset, uint8_t pin) const
{
    const uint32_t slot = SlotOf(offset, pin);
    assert(pin >= 1 && slot < m_nNextFreePin);
    return m_afPinValues[slot];
}

inline void CThreadState::ClearPinSetFlags()
{
    const uint32_t words = (m_nNextFreePin + 63u) / 64u;
    for (uint32_t w = 0; w < words; ++w)
        m_anPinSetFlags[w] = 0;
}
