#pragma once

#include "scene/lightnode/CLiveRenderDataBase.h"
#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathColor.h>

#include <cstdint>
#include <utility>
#include <vector>

class CLNSuperLight;

// A 2:1 canvas render target (width = 2 x height): the image, the window of the map it shows
// and, per light, the light's last rendered slice with its blend mode, so the canvas can
// re-composite without re-rendering.
class CLiveRenderData : public CLiveRenderDataBase
{
public:
    using SliceEntry = std::pair<std::pair<CLNSuperLight*, CCacheColour*>, eBlendModeTypes>;
    using SliceSet = std::vector<SliceEntry>;

    // Wraps an image of 2 x height by height pixels without owning it; only read and destroyed.
    CLiveRenderData(int height, CCacheColour* image, eRawFormat format, bool live,
                    ILightNodeProjectSettings* settings);
    // Owns a zeroed image of 2 x height by height pixels showing the whole map.
    CLiveRenderData(unsigned height, bool live, ILightNodeProjectSettings* settings);
    ~CLiveRenderData() override;

    // Sets the size to 2 x height by height and the zoom window (left and top edge as
    // fractions of the map, size as a fraction of the map); a call that changes nothing keeps
    // the pixels. flag only takes part in that comparison.
    virtual void Initialise(int height, float horizontalOffset, float verticalOffset,
                            float scale, bool flag);

    static SliceSet::iterator FindLightNodeFromSliceSet(SliceSet& sliceSet,
                                                        const CLNSuperLight* light);
    // Frees the light's old slice and keeps image; false (image not taken) without an entry.
    bool ReplaceNodeSlice(CLNSuperLight* light, CCacheColour* image);
    // Appends an entry (also for a light that has one) and takes image; false for null.
    bool AddNodeSlice(CLNSuperLight* light, CCacheColour* image, eBlendModeTypes mode);
    void FreeNodeSliceCache();
    // Brings the set in line with lights, in their order; false, and nothing changed, while a
    // renderable light has no slice yet.
    bool SyncSliceSet(std::vector<CLNSuperLight*>& lights);
    // The pixel at (u, v) of the whole map (0..1); false outside the map or the zoom window.
    bool GetValueAtNormalisedPos(float u, float v, Imath::Color4<float>& colour);

    float GetHorizontalOffset() const { return m_fHorizontalOffset; }
    float GetVerticalOffset() const { return m_fVerticalOffset; }
    float GetScale() const { return m_fScale; }
    bool GetGeometryFlag() const { return m_bGeometryFlag; }
    SliceSet& AccessSliceSet() { return m_vecSliceSet; }
    // Per slice-set entry, a number that no other slice this data held had: a slice is told
    // from a later one at the same address.
    const std::vector<uint64_t>& SliceSerials() const { return m_vecSliceSerials; }

private:
    float m_fHorizontalOffset = 0.0f;
    float m_fVerticalOffset = 0.0f;
    float m_fScale = 1.0f;
    bool m_bGeometryFlag = false;
    SliceSet m_vecSliceSet;
    std::vector<uint64_t> m_vecSliceSerials;
    uint64_t m_nNextSerial = 0;
};
