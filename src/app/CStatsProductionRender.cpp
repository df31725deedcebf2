/*
 * Sets up, empties and overwrites the 24-byte production render record.
 */
#include "app/CStatsProductionRender.h"

#include <cstring>

const char* const CStatsProductionRender::sm_pStatString = "PR";

CStatsProductionRender::CStatsProductionRender()
    : CStatsBase(sm_pStatString)
{
    m_Data.m_nVersion = 1;
    ResetData();
}

void CStatsProductionRender::ResetData()
{
    // The version must survive the zeroing, since the constructor sets it just before the reset.
    const uint8_t version = m_Data.m_nVersion;
    std::memset(&m_Data, 0, sizeof(m_Data));
    m_Data.m_nVersion = version;
}

void CStatsProductionRender::SetRawData(const void* raw)
{
    std::memcpy(&m_Data, raw, sizeof(m_Data));
}
