/*
 * Sets up, empties and overwrites the 12-byte preset record.
 */
#include "app/CStatsPresets.h"

#include <cstring>

const char* const CStatsPresets::sm_pStatString = "PRE";

CStatsPresets::CStatsPresets()
    : CStatsBase(sm_pStatString)
{
    m_Data.m_nVersion = 1;
    ResetData();
}

void CStatsPresets::ResetData()
{
    // Carried across the zeroing, so the constructor can set it before calling ResetData.
    const uint8_t version = m_Data.m_nVersion;
    std::memset(&m_Data, 0, sizeof(m_Data));
    m_Data.m_nVersion = version;
}

void CStatsPresets::SetRawData(const void* raw)
{
    std::memcpy(&m_Data, raw, sizeof(m_Data));
}
