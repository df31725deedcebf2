#include "RenderFakes.h"

#include "render/CCanvasSliceCompChunk.h"
#include "render/CSliceStackCache.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

class SliceStackCacheTest : public CManagerFixture
{
protected:
    static constexpr unsigned kHeight = 24;
    static constexpr size_t kPixels = 2 * kHeight * kHeight;

    SliceStackCacheTest() : m_Data(kHeight, false, &m_Test.m_Project)
    {
        // Modes that need no HSV, an HSV one and an inverted add that takes the stack below
        // zero, so a clamp between the kept part and the rest would show.
        const eBlendModeTypes modes[] = {eBMT_Add, eBMT_Over, eBMT_Add, eBMT_Colour, eBMT_Add};
        for (eBlendModeTypes mode : modes) {
            auto* light = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier,
                                            m_Test.m_Controller);
            light->SetToLightOn(true);
            m_Test.m_Project.AddNode(light);
            m_vLights.push_back(light);
            EXPECT_TRUE(m_Data.AddNodeSlice(light, NewSlice(), mode, Generation()));
        }
        m_vLights[2]->m_bMasterInverseBlend = true;
    }

    uint64_t Generation() const { return m_Data.GetGeneration(); }

    CCacheColour* NewSlice()
    {
        auto* slice = new CCacheColour[kPixels];
        std::uniform_real_distribution<float> colour(-0.25f, 2.0f), alpha(0.0f, 1.0f);
        for (size_t i = 0; i < kPixels; ++i)
            slice[i] = {colour(m_Random), colour(m_Random), colour(m_Random), alpha(m_Random)};
        return slice;
    }

    // The map as the plain compositor makes it.
    std::vector<CCacheColour> Reference()
    {
        CCanvasSliceCompChunk::CompositeSlices(m_Data, &m_Test.m_Project);
        return {m_Data.GetImage(), m_Data.GetImage() + kPixels};
    }

    bool SameAsReference(const CLightNodeBase* current)
    {
        const std::vector<CCacheColour> expected = Reference();
        std::fill_n(m_Data.GetImage(), kPixels, CCacheColour{7, 7, 7, 7});
        m_Cache.Composite(m_Data, &m_Test.m_Project, current);
        return std::memcmp(expected.data(), m_Data.GetImage(), kPixels * sizeof(CCacheColour))
               == 0;
    }

    std::mt19937 m_Random{44};
    std::vector<CLNSuperLight*> m_vLights;
    CLiveRenderData m_Data;
    CSliceStackCache m_Cache;
};

// Every composite equals the plain one bit for bit, whatever changed under the current light.
TEST_F(SliceStackCacheTest, CompositesAsThePlainCompositorAfterEveryChange)
{
    CLNSuperLight* current = m_vLights[3];
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"first composite", [] {}},
        {"current light's slice",
         [&] { m_Data.ReplaceNodeSlice(current, NewSlice(), Generation()); }},
        {"light above", [&] { m_Data.ReplaceNodeSlice(m_vLights[4], NewSlice(), Generation()); }},
        {"light below", [&] { m_Data.ReplaceNodeSlice(m_vLights[1], NewSlice(), Generation()); }},
        {"blend of a light below", [&] { m_Data.AccessSliceSet()[0].second = eBMT_Multiply; }},
        {"inversion below", [&] { m_vLights[2]->m_bMasterInverseBlend = false; }},
        {"preserved alpha below", [&] { m_vLights[1]->m_bMasterPreserveAlphaBlend = true; }},
        {"light below off", [&] { m_vLights[0]->SetToLightOn(false); }},
        {"order", [&] {
             std::vector<CLNSuperLight*> order = {m_vLights[1], m_vLights[0], m_vLights[2],
                                                  m_vLights[3], m_vLights[4]};
             ASSERT_TRUE(m_Data.SyncSliceSet(order));
         }},
        {"slices dropped and made again", [&] {
             m_Data.FreeNodeSliceCache();
             for (CLNSuperLight* light : m_vLights)
                 m_Data.AddNodeSlice(light, NewSlice(), eBMT_Add, Generation());
         }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_TRUE(SameAsReference(current)) << name;
        EXPECT_TRUE(SameAsReference(current)) << name << ", again";
    }
    for (const CLightNodeBase* other : {static_cast<const CLightNodeBase*>(m_vLights[0]),
                                        static_cast<const CLightNodeBase*>(nullptr)})
        EXPECT_TRUE(SameAsReference(other));
}

// A second composite for the same light blends only from that light up: a change below it
// that the slice set did not record is not seen.
TEST_F(SliceStackCacheTest, StartsFromTheKeptCompositeUnderTheCurrentLight)
{
    CLNSuperLight* current = m_vLights[4];
    ASSERT_TRUE(SameAsReference(current));
    const std::vector<CCacheColour> before(m_Data.GetImage(), m_Data.GetImage() + kPixels);
    std::fill_n(m_Data.AccessSliceSet()[1].first.second, kPixels, CCacheColour{50, 50, 50, 1});
    m_Cache.Composite(m_Data, &m_Test.m_Project, current);
    EXPECT_EQ(std::memcmp(before.data(), m_Data.GetImage(), kPixels * sizeof(CCacheColour)), 0);
}

} // namespace
