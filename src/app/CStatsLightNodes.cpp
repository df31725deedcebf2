/*
 * Keeps the light node record in one fixed block that is emptied, overwritten or packed as a
 * whole. The item setters edit single bits and bytes of it, and ignore channels outside 0 to 3.
 */
#include "app/CStatsLightNodes.h"

#include <cstring>

const char* const CStatsLightNodes::sm_pStatString = "LNC";

void CStatsLightNodes::CLightNodeStatItem::Reset()
{
    m_nFlags = 0;
    // The 8 bytes run from m_nMasterBlend through the four single-byte fields to the end of
    // m_anOverrideShader.
    std::memset(&m_nMasterBlend, 0xFF, 8);
}

void CStatsLightNodes::CLightNodeStatItem::SetUsingOverrideShader(bool on, unsigned channel)
{
    if (channel > 3)
        return;
    if (on)
        m_nFlags |= 1u << channel;
    else
        m_nFlags &= ~(1u << channel);
}

void CStatsLightNodes::CLightNodeStatItem::SetOverrideShader(eShaderTypes shader,
                                                              unsigned channel)
{
    if (channel <= 3)
        m_anOverrideShader[channel] = static_cast<uint8_t>(shader);
}

void CStatsLightNodes::CLightNodeStatItem::SetPresetOverrideImage(int channel, bool inPresets)
{
    // Set before the range check, so a channel of -1 still marks the item filled.
    m_nFlags |= eF_Filled;
    if (channel < 0 || channel > 3)
        return;
    // Channels 0 to 3 use bits 6 to 9, above eF_Filled; channel 2 is bit 8.
    if (inPresets)
        m_nFlags |= 1u << (6 + channel);
    else
        m_nFlags &= ~(1u << (6 + channel));
}

CStatsLightNodes::CStatsLightNodes()
    : CStatsBase(sm_pStatString)
{
    std::memset(&m_Data, 0, sizeof(m_Data));
    m_Data.m_nVersion = 1;
    ResetData();
}

void CStatsLightNodes::ResetData()
{
    std::memset(m_Data.m_anReserved, 0, sizeof(m_Data.m_anReserved));
    m_Data.m_nCount = 0;
    for (CLightNodeStatItem& item : m_Data.m_aItems)
        item.Reset();
}

void CStatsLightNodes::SetRawData(const void* raw)
{
    std::memcpy(&m_Data, raw, sizeof(m_Data));
}
