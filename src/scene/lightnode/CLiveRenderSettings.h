#pragma once

#include "scene/lightnode/CLiveRenderData.h"

#include <Imath/ImathVec.h>

#include <vector>

// A canvas render target with the world direction of every pixel cached, so that rendering
// needs no trigonometry for a pixel's own direction.
class CLiveRenderSettings : public CLiveRenderData
{
public:
    // mirror: the map runs right to left in longitude.
    CLiveRenderSettings(unsigned height, bool mirror);

    // Also recomputes the direction cache.
    void Initialise(unsigned height, float horizontalOffset, float verticalOffset,
                    float scale) override;

    // The direction of the top-left corner of pixel (x, y), at index x + y x width.
    const Imath::V3f* GetDirectionCache() const { return m_vDirections.data(); }
    bool IsMirrored() const { return m_bMirror; }

private:
    void PopulateWorldDataCache();

    std::vector<Imath::V3f> m_vDirections;
    bool m_bMirror;
};
