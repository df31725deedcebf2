#pragma once

#include "scene/lightnode/CLiveRenderDataBase.h"
#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathColor.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CLNSuperLight;

// A 2:1 canvas render target (width = 2 x height): the image, the window of the map it shows and,
// per light, the light's last rendered slice with its blend mode, so the canvas can re-composite
// without re-rendering. Every change of the size or window starts a new generation and frees the
// slices; a slice is taken only for the generation it was rendered for, so every slice held has
// the present size. Everything here is read and changed under the mutex.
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
    // the pixels, the slices and the generation. flag only takes part in that comparison.
    virtual void Initialise(int height, float horizontalOffset, float verticalOffset,
                            float scale, bool flag);

    static SliceSet::iterator FindLightNodeFromSliceSet(SliceSet& sliceSet,
                                                        const CLNSuperLight* light);
    // Keeps image in place of the light's old slice, which becomes the spare slice (the spare
    // before it is freed); false (image not taken) without an entry or for a slice of another
    // generation.
    bool ReplaceNodeSlice(CLNSuperLight* light, CCacheColour* image, uint64_t generation);
    // The spare slice, now the caller's to fill and free, when it has pixels pixels (the
    // present size); else null. Spares save a large slice's allocation on every edit.
    CCacheColour* TakeSpareSlice(size_t pixels);
    // Appends an entry (also for a light that has one) and takes image; false (image not taken)
    // for null or a slice of another generation.
    bool AddNodeSlice(CLNSuperLight* light, CCacheColour* image, eBlendModeTypes mode,
                      uint64_t generation);
    // Frees the slices and the spare.
    void FreeNodeSliceCache();
    // Frees them and starts a new generation: no job started before adds a slice (nor its
    // light) to the set.
    void DiscardNodeSlices();
    // Brings the set in line with lights, in their order; false, and nothing changed, while a
    // renderable light has no slice yet: those lights are put in missing when it is given.
    bool SyncSliceSet(std::vector<CLNSuperLight*>& lights,
                      std::vector<CLNSuperLight*>* missing = nullptr);
    // The pixel at (u, v) of the whole map (0..1); false outside the map or the zoom window.
    bool GetValueAtNormalisedPos(float u, float v, Imath::Color4<float>& colour);

    float GetHorizontalOffset() const;
    float GetVerticalOffset() const;
    float GetScale() const;
    bool GetGeometryFlag() const;
    // Starts at 0; one more at every change of the size or window and at DiscardNodeSlices.
    uint64_t GetGeneration() const;
    // The set itself: read or changed only under the mutex.
    SliceSet& AccessSliceSet() { return m_vecSliceSet; }
    // Per slice-set entry, a number that no other slice this data held had: a slice is told
    // from a later one at the same address. Read under the mutex.
    const std::vector<uint64_t>& SliceSerials() const { return m_vecSliceSerials; }

protected:
    // Called under the mutex once a new generation has started and the slices are gone (during
    // construction only this one runs).
    virtual void GenerationStarted() {}

private:
    // The one place a generation starts: the slices go and GenerationStarted follows.
    void StartGeneration();

    float m_fHorizontalOffset = 0.0f;
    float m_fVerticalOffset = 0.0f;
    float m_fScale = 1.0f;
    bool m_bGeometryFlag = false;
    uint64_t m_nGeneration = 0;
    SliceSet m_vecSliceSet;
    std::vector<uint64_t> m_vecSliceSerials;
    uint64_t m_nNextSerial = 0;
    CCacheColour* m_pSpareSlice = nullptr;
};
