#pragma once

#include "scene/lightnode/CLiveRenderData.h"

#include <Imath/ImathVec.h>

#include <vector>

// A canvas render target with the world direction of every pixel cached, so that rendering
// needs no trigonometry for a pixel's own direction.
class CLiveRenderSettings : public CLiveRenderData
{
public:
    // The first argument is not used. mirror: the map runs right to left in longitude.
    CLiveRenderSettings(bool, unsigned height, bool live, ILightNodeProjectSettings* settings,
                        bool mirror);
    // A canvas target of no project.
    CLiveRenderSettings(unsigned height, bool mirror);
    ~CLiveRenderSettings() override;

    // Skips a call that changes nothing; recomputes the direction cache otherwise.
    void Initialise(int height, float horizontalOffset, float verticalOffset, float scale,
                    bool flag) override;
    // The same window at a new height (the resize job).
    void UpdateRenderSize(int height);
    void AllocateCacheMemory();
    void PopulateWorldDataCache();

    // The direction of the top-left corner of pixel (x, y), at index x + y x width.
    const Imath::V3f* GetDirectionCache() const { return m_vDirections.data(); }
    bool IsMirrored() const { return m_bMirror; }

private:
    std::vector<Imath::V3f> m_vDirections;
    int m_nCacheWidth = 0;
    bool m_bMirror;
};
