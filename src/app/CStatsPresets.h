/*
 * Lays out the preset record that CStatsBase packs through GetRawData and GetRawDataSize. The
 * fields are public and are filled directly in m_Data.
 */
#pragma once

#include "app/CStatsBase.h"

#include <cstdint>

// "PRE": whether the user has light presets of their own.
class CStatsPresets final : public CStatsBase
{
public:
    static const char* const sm_pStatString;

    struct CPresetStatItem
    {
        enum eFlags : uint32_t
        {
            eF_HasPresets = 1u << 0,
        };

        uint8_t m_nVersion;
        // Spelled out so that m_nFlags sits at offset 4 and the gap is zeroed by ResetData.
        uint8_t m_anPadding[3];
        uint32_t m_nFlags;
        uint16_t m_nPresetFileCount;
        uint8_t m_anPadding2[2];
    };

    CStatsPresets();

    void ResetData() override;
    void SetRawData(const void* raw) override;
    const void* GetRawData() const override { return &m_Data; }
    unsigned GetRawDataSize() const override { return sizeof(m_Data); }

    CPresetStatItem m_Data;
};

static_assert(sizeof(CStatsPresets::CPresetStatItem) == 12, "PRE layout");
