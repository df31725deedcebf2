#pragma once

#include "scene/shading/CNodeDataBase.h"

#include <cstdint>

// The renderable node's record: the light's overall value and alpha multipliers and the
// area-light settings reported to the host.
class CRenderableNodeData : public CNodeDataBase
{
public:
    bool SaveProjectToStream(std::string& text) override;
    bool LoadProjectFromStream(const char** cursor, int version,
                               const std::string& projectFolder) override;

    float m_fValueMultiplier = 1.0f;
    float m_fAlphaMultiplier = 1.0f;
    bool m_bRenderToCard = false;
    // An eZARIMLightFalloff; 1 is quadratic.
    uint32_t m_eAreaLightFalloff = 1;
    bool m_bAreaLightVisibleToCamera = true;
};
