#pragma once

#include "app/CStatsBase.h"
#include "scene/lightnode/LightNodeTypes.h"

#include <cstdint>

// "LNC": how the light nodes of a production render are built, up to 20 of them.
class CStatsLightNodes final : public CStatsBase
{
public:
    static constexpr unsigned sm_nMaxItems = 20;
    static const char* const sm_pStatString;

    // One light node, 12 bytes; an empty item has flags 0 and every byte at 0xFF.
    struct CLightNodeStatItem
    {
        enum eFlags : uint32_t
        {
            eF_RenderToCard = 1u << 4,
            eF_Filled = 1u << 5,
        };

        uint32_t m_nFlags;
        uint8_t m_nMasterBlend;
        uint8_t m_nMasterCookie;
        uint8_t m_nProjection;
        uint8_t m_nMasterShader;
        uint8_t m_anOverrideShader[4];

        void Reset();
        void SetUsingOverrideShader(bool on, unsigned channel);
        void SetOverrideShader(eShaderTypes shader, unsigned channel);
        // Also marks the item filled.
        void SetPresetOverrideImage(int channel, bool inPresets);
    };

    struct CLightNodeStatCollection
    {
        uint8_t m_anReserved[8];
        uint32_t m_nVersion;
        uint32_t m_nCount;
        CLightNodeStatItem m_aItems[sm_nMaxItems];
    };

    CStatsLightNodes();

    void ResetData() override;
    void SetRawData(const void* raw) override;
    const void* GetRawData() const override { return &m_Data; }
    unsigned GetRawDataSize() const override { return sizeof(m_Data); }

    CLightNodeStatCollection m_Data;
};

static_assert(sizeof(CStatsLightNodes::CLightNodeStatItem) == 12, "LNC item layout");
static_assert(sizeof(CStatsLightNodes::CLightNodeStatCollection) == 256, "LNC record layout");
