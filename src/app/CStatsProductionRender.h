/*
 * Lays out the production render record as one plain block, which the base class reads as raw
 * bytes to pack. Changing a field's size or order changes the packed data.
 */
#pragma once

#include "app/CStatsBase.h"

#include <cstdint>

// "PR": the settings of the last production render.
class CStatsProductionRender final : public CStatsBase
{
public:
    static const char* const sm_pStatString;

    struct CProductionRenderStatItem
    {
        enum eFlags : uint32_t
        {
            eF_FastPreview = 1u << 0,
            eF_MipMapped = 1u << 1,
            eF_Thumbnails = 1u << 2,
            eF_ProjectFile = 1u << 3,
            eF_RenderViewSnapshot = 1u << 4,
        };

        uint8_t m_nVersion;
        uint8_t m_anPadding[3];
        uint32_t m_nFlags;
        // "targethostid" - 100 and "targetrendererid" - 1000, cut to 16 bits.
        uint16_t m_nTargetHost;
        // Unsigned, so a negative difference wraps: -1 is kept as 65535.
        uint16_t m_nTargetRenderer;
        uint8_t m_nFileType;
        uint8_t m_nFileFormatOptions;
        // Fills offsets 14 and 15, so that m_nSizeId starts at 16, a multiple of four, without
        // hidden padding.
        uint8_t m_anPadding2[2];
        uint32_t m_nSizeId;
        uint32_t m_nCardResolution;
    };

    CStatsProductionRender();

    void ResetData() override;
    void SetRawData(const void* raw) override;
    const void* GetRawData() const override { return &m_Data; }
    unsigned GetRawDataSize() const override { return sizeof(m_Data); }

    CProductionRenderStatItem m_Data;
};

static_assert(sizeof(CStatsProductionRender::CProductionRenderStatItem) == 24, "PR layout");
