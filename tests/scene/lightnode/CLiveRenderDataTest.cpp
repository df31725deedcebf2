/*
 * Checks the pixel targets of live rendering: when a target keeps or clears its pixels, how a
 * normalised position finds a pixel, who owns an image, and how per-light slices are kept. The
 * generation number links these parts, as a change of size or window starts a new one, and slices
 * are handed in and spares taken back under the number they belong to. The slice tests add images
 * for lights and then let SyncSliceSet match the set to a list of lights.
 */
#include "LightNodeFakes.h"

#include "core/CCacheColour.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(LiveRenderData, UnchangedInitialiseKeepsPixelsAndCache)
{
    CLiveRenderSettings target(false, 8, false, nullptr, false);
    target.Initialise(8, 0.25f, 0.0f, 0.5f, true);
    // Pixel 5 serves as a marker: its blue value stays 3 while the pixels are kept and turns 0
    // once they are cleared.
    target.GetImage()[5] = {1, 2, 3, 4};
    const CCacheColour* image = target.GetImage();
    const std::shared_ptr<const CCanvasFrame> frame = target.GetFrame();
    const uint64_t generation = target.GetGeneration();
    target.Initialise(8, 0.25f, 0.0f, 0.5f, true);
    EXPECT_EQ(target.GetImage(), image);
    EXPECT_EQ(target.GetImage()[5].b, 3.0f);
    // Jobs hold on to the frame and generation, so a call that changes nothing must leave both as
    // they were.
    EXPECT_EQ(target.GetFrame(), frame);
    EXPECT_EQ(target.GetGeneration(), generation);

    // A scale change below 1e-4 keeps the stored window and the pixels.
    target.Initialise(8, 0.25f, 0.0f, 0.50005f, true);
    EXPECT_EQ(target.GetScale(), 0.5f);
    EXPECT_EQ(target.GetImage()[5].b, 3.0f);

    // The flag alone counts as a change: the image is cleared but not reallocated.
    target.Initialise(8, 0.25f, 0.0f, 0.5f, false);
    EXPECT_EQ(target.GetImage(), image);
    EXPECT_EQ(target.GetImage()[5].b, 0.0f);

    // Marked again because the step before cleared it; otherwise the zero check after the resize
    // would prove nothing.
    target.GetImage()[5] = {1, 2, 3, 4};
    target.UpdateRenderSize(6);
    // The given size is the height and the width is twice that. A resize keeps the zoom window but
    // not the pixels.
    EXPECT_EQ(target.GetWidth(), 12);
    EXPECT_EQ(target.GetHeight(), 6);
    EXPECT_EQ(target.GetHorizontalOffset(), 0.25f);
    EXPECT_EQ(target.GetImage()[5].b, 0.0f);
}

TEST(LiveRenderData, ValueAtNormalisedPosition)
{
    CLiveRenderData data(4u, false, nullptr);
    // Height 4 makes rows of 8 pixels, so this is index 30: column 6 of the last row, the pixel
    // that position (1, 1) is expected to read.
    data.GetImage()[3 * 8 + 6] = {0.5f, 0.25f, 0.125f, 1.0f};
    Imath::Color4<float> colour;
    ASSERT_TRUE(data.GetValueAtNormalisedPos(1.0f, 1.0f, colour));
    EXPECT_EQ(colour.r, 0.5f);
    EXPECT_EQ(colour.b, 0.125f);
    EXPECT_FALSE(data.GetValueAtNormalisedPos(1.5f, 0.5f, colour));
    EXPECT_FALSE(data.GetValueAtNormalisedPos(0.5f, -0.5f, colour));

    // A zoomed window reads relative to its corner; positions left of it are outside.
    data.Initialise(4, 0.5f, 0.0f, 0.5f, false);
    data.GetImage()[3 * 8 + 6] = {0.75f, 0, 0, 1};
    // With the corner at (0.5, 0) and scale 0.5, position (1.0, 0.5) becomes ((1.0 - 0.5) / 0.5,
    // 0.5 / 0.5) = (1, 1), the same pixel as before. An x of 0.25 becomes -0.5 and is refused.
    ASSERT_TRUE(data.GetValueAtNormalisedPos(1.0f, 0.5f, colour));
    EXPECT_EQ(colour.r, 0.75f);
    EXPECT_FALSE(data.GetValueAtNormalisedPos(0.25f, 0.25f, colour));
}

TEST(LiveRenderData, WrappedImageIsNotOwned)
{
    // Filled with ones so that a wrapper that cleared the pixels would be noticed. The vector
    // frees them, so the wrapper must not.
    std::vector<CCacheColour> pixels(8 * 4, CCacheColour{1, 1, 1, 1});
    {
        CLiveRenderData wrapper(4, pixels.data(), eRawFormatRGBAFloat, true, nullptr);
        EXPECT_EQ(wrapper.GetWidth(), 8);
        EXPECT_EQ(wrapper.GetImage(), pixels.data());
    }
    EXPECT_EQ(pixels[0].r, 1.0f);
}

TEST(LiveRenderData, AreaLightTargetIsSquareAndZeroed)
{
    // This target is 6 x 6 instead of twice as wide as high, so index 35 is its last pixel. The
    // second argument is the light node id.
    CLiveRenderSettingsAreaLight card(6, 12, true, true, nullptr, false);
    EXPECT_EQ(card.GetWidth(), 6);
    EXPECT_EQ(card.GetHeight(), 6);
    ASSERT_NE(card.GetImage(), nullptr);
    EXPECT_EQ(card.GetImage()[35].a, 0.0f);
    EXPECT_EQ(card.GetLightNodeId(), 12u);
}

class SliceSetTest : public testing::Test
{
protected:
    // The fixture owns the light and the caller gets a plain pointer, which stays valid as the
    // vector grows because each light has its own allocation.
    CLNSuperLight* NewLight(bool on, bool card = false)
    {
        m_vLights.push_back(std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_Notifier,
                                                            m_Controller));
        CLNSuperLight* light = m_vLights.back().get();
        light->SetToLightOn(on);
        light->m_RenderableNodeData.m_bRenderToCard = card;
        return light;
    }
    // An 8 x 4 image, the size of a target of height 4. A successful add or replace takes
    // ownership of it; after a refusal it still belongs to the caller.
    static CCacheColour* Slice() { return new CCacheColour[8 * 4](); }
    static uint64_t G(const CLiveRenderData& data) { return data.GetGeneration(); }

    // Declared before the lights, which are built with the notifier and controller, so these
    // outlive them on teardown.
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CFakeProjectSettings m_Project;
    std::vector<std::unique_ptr<CLNSuperLight>> m_vLights;
};

TEST_F(SliceSetTest, AddAndReplaceTakeOverImages)
{
    CLiveRenderData data(4u, false, &m_Project);
    CLNSuperLight* light = NewLight(true);
    // Offered to two calls that must refuse it, one without a light and one for a light that has
    // no slice to replace. The test then frees it, which would be a double delete had either call
    // kept it.
    CCacheColour* unused = Slice();
    EXPECT_FALSE(data.AddNodeSlice(nullptr, unused, eBMT_Add, G(data)));
    EXPECT_FALSE(data.AddNodeSlice(light, nullptr, eBMT_Add, G(data)));
    EXPECT_FALSE(data.ReplaceNodeSlice(light, unused, G(data)));
    delete[] unused;
    EXPECT_TRUE(data.AddNodeSlice(light, Slice(), eBMT_Add, G(data)));
    // A second add for the same light does not replace the first; a light can hold several slices.
    EXPECT_TRUE(data.AddNodeSlice(light, Slice(), eBMT_Over, G(data)));
    EXPECT_EQ(data.AccessSliceSet().size(), 2u);
    // Replacing affects the light's first entry, so this pointer is the one expected back as the
    // spare.
    CCacheColour* first = data.AccessSliceSet()[0].first.second;
    CCacheColour* replacement = Slice();
    EXPECT_TRUE(data.ReplaceNodeSlice(light, replacement, G(data)));
    EXPECT_EQ(data.AccessSliceSet()[0].first.second, replacement);
    // The replaced slice is kept as the spare, once, and only for its own generation.
    EXPECT_EQ(data.TakeSpareSlice(G(data) + 1), nullptr);
    // Taking the spare hands over ownership, hence the delete below and the null from the next
    // take.
    CCacheColour* spare = data.TakeSpareSlice(G(data));
    EXPECT_EQ(spare, first);
    EXPECT_EQ(data.TakeSpareSlice(G(data)), nullptr);
    delete[] spare;
    // A new generation frees a spare.
    EXPECT_TRUE(data.ReplaceNodeSlice(light, Slice(), G(data)));
    const uint64_t old = G(data);
    // The new height changes the generation, and afterwards neither the old number nor the new one
    // yields the spare.
    data.Initialise(5, 0.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(data.TakeSpareSlice(old), nullptr);
    EXPECT_EQ(data.TakeSpareSlice(G(data)), nullptr);
}

TEST_F(SliceSetTest, SyncWaitsForRenderableLightsWithoutASlice)
{
    CLiveRenderData data(4u, false, &m_Project);
    CLNSuperLight* a = NewLight(true);
    CLNSuperLight* b = NewLight(true);
    CCacheColour* sliceA = Slice();
    ASSERT_TRUE(data.AddNodeSlice(a, sliceA, eBMT_Add, G(data)));
    std::vector<CLNSuperLight*> lights = {a, b};
    // Light b is on but has no slice yet, so the sync fails and leaves the set as it was, with the
    // slice of a still in it.
    EXPECT_FALSE(data.SyncSliceSet(lights));
    ASSERT_EQ(data.AccessSliceSet().size(), 1u);
    EXPECT_EQ(data.AccessSliceSet()[0].first.second, sliceA);

    // A light that is not rendered needs no slice.
    b->SetToLightOn(false);
    EXPECT_TRUE(data.SyncSliceSet(lights));
}

TEST_F(SliceSetTest, SyncFreesGoneLightsAndFollowsTheListOrder)
{
    CLiveRenderData data(4u, false, &m_Project);
    CLNSuperLight* a = NewLight(true);
    CLNSuperLight* b = NewLight(true);
    CLNSuperLight* gone = NewLight(true);
    // Added out of list order, with one light missing from the list and a second slice for a. The
    // sync must keep one slice each for a and b, in list order.
    for (CLNSuperLight* light : {gone, b, a, a})
        ASSERT_TRUE(data.AddNodeSlice(light, Slice(), eBMT_Add, G(data)));
    // The slices were added with eBMT_Add; the sync is expected to take the blend mode from the
    // light again.
    b->m_eMasterBlend = eBMT_Hue;
    std::vector<CLNSuperLight*> lights = {a, b};
    ASSERT_TRUE(data.SyncSliceSet(lights));
    const CLiveRenderData::SliceSet& set = data.AccessSliceSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].first.first, a);
    EXPECT_EQ(set[1].first.first, b);
    EXPECT_EQ(set[1].second, eBMT_Hue);
}

TEST_F(SliceSetTest, LiveDataLeavesOutCardLights)
{
    CLiveRenderData live(4u, true, &m_Project);
    CLiveRenderData canvas(4u, false, &m_Project);
    CLNSuperLight* card = NewLight(true, true);
    ASSERT_TRUE(live.AddNodeSlice(card, Slice(), eBMT_Add, G(live)));
    std::vector<CLNSuperLight*> lights = {card};
    // Live data drops the card light's slice and needs none for it, so an empty set counts as
    // complete. The canvas target does count the light and fails for want of a slice.
    EXPECT_TRUE(live.SyncSliceSet(lights));
    EXPECT_TRUE(live.AccessSliceSet().empty());
    EXPECT_FALSE(canvas.SyncSliceSet(lights));
}

} // namespace
