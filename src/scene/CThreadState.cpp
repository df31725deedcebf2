/*
 * Keeps the pin values of a pixel evaluation in one flat store, in which nodes reserve runs of
 * slots and record their offsets by node id. A value and its set flag are separate: starting a
 * pixel clears the flags but keeps reservations and old values, so IsPinSet alone tells whether a
 * value belongs to the current pixel. Slots must be reserved before they are written.
 */
#include "scene/CThreadState.h"

#include "scene/CLightCore.h"

#include <cassert>
#include <cstring>

const float CThreadState::m_sfMissingColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};

CThreadState::CThreadState()
{
    std::memset(m_afPinValues, 0, sizeof(m_afPinValues));
    std::memset(m_anPinSetFlags, 0, sizeof(m_anPinSetFlags));
    // Reserves the two slots that StartPixel fills with u and v. SetPinValue asserts that its slot
    // is reserved, so this comes before the writes.
    ReserveData(2);
    SetPinValue(0, 1, 0.0f);
    SetPinValue(0, 2, 0.0f);
}

void CThreadState::InitialiseOnThreadTextureSystem()
{
    m_TextureOpt.swrap = OIIO::TextureOpt::WrapClamp;
    m_TextureOpt.twrap = OIIO::TextureOpt::WrapClamp;
    m_TextureOpt.interpmode = OIIO::TextureOpt::InterpSmartBicubic;
    m_TextureOpt.fill = 1.0f;
    m_TextureOpt.missingcolor = m_sfMissingColour;
    OIIO::TextureSystem* textures = CLightCore::AccessTextureCache();
    if (!m_pPT && textures)
        m_pPT = textures->get_perthread_info();
    assert(textures && m_pPT);
}

uint32_t CThreadState::ReserveData(uint32_t n)
{
    const uint32_t offset = m_nNextFreePin;
    assert(n < sm_nPinStoreSize - offset);
    m_nNextFreePin += n;
    return offset;
}

void CThreadState::SetNodePinOffset(uint64_t node, uint32_t offset)
{
    // emplace leaves an existing entry alone, so a node registered twice would keep its first
    // offset where asserts are compiled out.
    const bool inserted = m_mapNodePinOffsets.emplace(node, offset).second;
    assert(inserted);
    (void)inserted;
}

uint32_t CThreadState::GetNodePinOffset(uint64_t node) const
{
    const auto found = m_mapNodePinOffsets.find(node);
    return found == m_mapNodePinOffsets.end() ? sm_nNoPinOffset : found->second;
}

void CThreadState::SetPinValue(uint32_t offset, uint8_t pin, float value)
{
    const uint32_t slot = SlotOf(offset, pin);
    assert(pin >= 1 && slot < m_nNextFreePin);
    m_afPinValues[slot] = value;
    m_anPinSetFlags[slot >> 6] |= uint64_t(1) << (slot & 63u);
}

bool CThreadState::IsPinSet(uint32_t offset, uint8_t pin) const
{
    const uint32_t slot = SlotOf(offset, pin);
    if (pin < 1 || slot >= m_nNextFreePin)
        return false;
    return (m_anPinSetFlags[slot >> 6] >> (slot & 63u)) & 1u;
}

float CThreadState::GetPinValue(uint32_t offset, uint8_t pin) const
{
    const uint32_t slot = SlotOf(offset, pin);
    assert(pin >= 1 && slot < m_nNextFreePin);
    return m_afPinValues[slot];
}

void CThreadState::ClearPinSetFlags()
{
    // Rounds up to whole 64-bit words: 65 reserved slots clear 2 words.
    const uint32_t words = (m_nNextFreePin + 63u) / 64u;
    for (uint32_t w = 0; w < words; ++w)
        m_anPinSetFlags[w] = 0;
}

void CThreadState::StartPixel(float u, float v)
{
    ClearPinSetFlags();
    SetPinValue(0, 1, u);
    SetPinValue(0, 2, v);
}
