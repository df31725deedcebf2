#include "RenderFakes.h"

#include "render/CCanvasSliceCompChunk.h"
#include "render/CRowBandRule.h"
#include "render/CSliceStackCache.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace {

// A map of 2 x Height by Height pixels with a slice per light, and its stack cache.
template <unsigned Height> class CSliceMapFixture : public CManagerFixture
{
protected:
    static constexpr unsigned kHeight = Height;
    static constexpr size_t kPixels = size_t(2 * Height) * Height;

    CSliceMapFixture() : m_Data(Height, false, &m_Test.m_Project) {}

    CLNSuperLight* NewLight(bool invert)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
        light->SetToLightOn(true);
        light->m_bMasterInverseBlend = invert;
        m_Test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        m_vLights.push_back(light);
        return light;
    }

    // Whether the map's image has the bits of expected.
    bool ImageIs(const std::vector<CCacheColour>& expected) const
    {
        return std::memcmp(expected.data(), m_Data.GetImage(), kPixels * sizeof(CCacheColour))
               == 0;
    }

    // The map as bands made without a stack make it over zeros: every slice read in full.
    std::vector<CCacheColour> ReadInFull()
    {
        std::vector<CCacheColour> image(kPixels, CCacheColour{0, 0, 0, 0});
        const std::vector<char> renderable(m_vLights.size(), 1);
        CCanvasSliceCompChunk band(&m_Data.AccessSliceSet(), int(2 * Height), 0, int(Height),
                                   image.data(), nullptr, &renderable);
        CCanvasSliceCompChunk::ProcessSliceCompChunk(&band);
        return image;
    }

    std::vector<CLNSuperLight*> m_vLights;
    CLiveRenderData m_Data;
    CSliceStackCache m_Cache;
};

class SliceStackCacheTest : public CSliceMapFixture<24>
{
protected:
    SliceStackCacheTest()
    {
        // Modes that need no HSV, an HSV one and an inverted add that takes the stack below
        // zero, so a clamp between the kept part and the rest would show.
        const eBlendModeTypes modes[] = {eBMT_Add, eBMT_Over, eBMT_Add, eBMT_Colour, eBMT_Add};
        for (eBlendModeTypes mode : modes)
            EXPECT_TRUE(m_Data.AddNodeSlice(NewLight(false), NewSlice(), mode, Generation()));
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
        return ImageIs(expected);
    }

    std::mt19937 m_Random{44};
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

// Slices as lights leave them: one value over most of the map (zeros, ones, the low pass's
// largest float, negative zeros, a not-a-number alpha) and the light's own pixels in a patch
// that crosses block edges, with blocks that differ from their first pixel only in their last
// pixel or only in the sign of a zero. The map is 302 wide: blocks of 256 and 46 pixels a row.
class SliceBlocksTest : public CSliceMapFixture<151>
{
protected:
    static constexpr int kWidth = 2 * kHeight;

    struct CLayerCase
    {
        eBlendModeTypes m_eMode;
        bool m_bInvert;
        CCacheColour m_Fill;
    };

    SliceBlocksTest()
    {
        const float nan = std::nanf("");
        const CLayerCase layers[] = {
            {eBMT_Add, false, {0, 0, 0, 0}},
            {eBMT_Multiply, false, {1, 1, 1, 1}},
            {eBMT_Over, false, {-0.0f, 0, -0.0f, 0}},
            {eBMT_LowPass, false, {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
            {eBMT_Colour, false, {0, 0, 0, 0}},
            {eBMT_Saturation, true, {0.5f, 0, 0, 0.25f}},
            {eBMT_Hue, false, {0, 0, 0, nan}},
            {eBMT_Amplify, true, {0, 0, 0, 0}},
            {eBMT_Multiply, true, {0, 0, 0, 0}},
            {eBMT_Add, true, {0.25f, 0.5f, 0, 1}},
        };
        for (const CLayerCase& layer : layers)
            EXPECT_TRUE(m_Data.AddNodeSlice(NewLight(layer.m_bInvert), NewSlice(layer.m_Fill),
                                            layer.m_eMode, m_Data.GetGeneration()));
    }

    CCacheColour* NewSlice(const CCacheColour& fill)
    {
        auto* slice = new CCacheColour[kPixels];
        std::fill_n(slice, kPixels, fill);
        std::uniform_real_distribution<float> colour(-0.25f, 2.0f), alpha(0.0f, 1.0f);
        std::uniform_int_distribution<int> row(0, kHeight - 20), column(0, kWidth - 80);
        const int top = row(m_Random), left = column(m_Random);
        for (int y = top; y < top + 20; ++y)
            for (int x = left; x < left + 80; ++x)
                slice[size_t(y) * kWidth + x] = {colour(m_Random), colour(m_Random),
                                                 colour(m_Random), alpha(m_Random)};
        // A block whose last pixel differs a little, one whose only difference is a zero's sign.
        slice[size_t(kHeight - 1) * kWidth + 255].g = std::nextafter(fill.g, 3.0f);
        CCacheColour& signed0 = slice[size_t(kHeight - 2) * kWidth + kWidth - 1];
        signed0.b = fill.b == 0.0f ? -fill.b : signed0.b;
        return slice;
    }


    std::mt19937 m_Random{7};
};

// The first composite finds the blocks that hold one value, the next ones blend them as that
// value: bit for bit what reading every slice in full gives, in every mode, below and above the
// current light, for any band count.
TEST_F(SliceBlocksTest, BlocksOfOneValueCompositeAsTheFullSlices)
{
    const std::vector<CCacheColour> expected = ReadInFull();
    for (int threads : {1, 3, 8}) {
        CRowBandRule::SetIdealThreadCount(threads);
        for (const CLightNodeBase* current :
             {static_cast<const CLightNodeBase*>(nullptr),
              static_cast<const CLightNodeBase*>(m_vLights[4])}) {
            for (int pass = 0; pass < 3; ++pass) {
                std::fill_n(m_Data.GetImage(), kPixels, CCacheColour{7, 7, 7, 7});
                m_Cache.Composite(m_Data, &m_Test.m_Project, current);
                EXPECT_TRUE(ImageIs(expected)) << threads << " threads, pass " << pass;
            }
        }
    }
    CRowBandRule::SetIdealThreadCount(0);
    // A new slice is looked at afresh.
    m_Data.ReplaceNodeSlice(m_vLights[0], NewSlice({0.5f, 0.5f, 0.5f, 0.5f}),
                            m_Data.GetGeneration());
    const std::vector<CCacheColour> replaced = ReadInFull();
    for (int pass = 0; pass < 2; ++pass) {
        m_Cache.Composite(m_Data, &m_Test.m_Project, nullptr);
        EXPECT_TRUE(ImageIs(replaced)) << "after a replaced slice, pass " << pass;
    }
}

// Once known, a block of one value is not read again (a slice is never changed in place):
// a change written into such a block afterwards is not seen, one in a block of many values is.
TEST_F(SliceBlocksTest, KnownBlocksOfOneValueAreNotReadAgain)
{
    m_Cache.Composite(m_Data, &m_Test.m_Project, nullptr);
    // The top light's (an inverted add) first block of one value and first of many.
    CCacheColour* slice = m_Data.AccessSliceSet().back().first.second;
    size_t uniform = kPixels, mixed = kPixels;
    for (size_t first = 0; first < kPixels; first += kWidth) {
        const bool same = std::all_of(slice + first, slice + first + 256, [&](const CCacheColour& p) {
            return std::memcmp(&p, slice + first, sizeof p) == 0;
        });
        (same ? uniform : mixed) = std::min(same ? uniform : mixed, first);
    }
    ASSERT_LT(uniform, kPixels);
    ASSERT_LT(mixed, kPixels);
    const std::vector<CCacheColour> before(m_Data.GetImage(), m_Data.GetImage() + kPixels);
    slice[uniform + 100] = {-50, -50, -50, 1};
    slice[mixed + 100] = {-50, -50, -50, 1};
    m_Cache.Composite(m_Data, &m_Test.m_Project, nullptr);
    EXPECT_EQ(std::memcmp(&before[uniform + 100], m_Data.GetImage() + uniform + 100,
                          sizeof(CCacheColour)),
              0);
    EXPECT_NE(std::memcmp(&before[mixed + 100], m_Data.GetImage() + mixed + 100,
                          sizeof(CCacheColour)),
              0);
}

// Stacks of adds over zeros (plain, inverted, keeping alpha) with other modes between them, on
// slices of zeros with a few odd pixels (-0, alpha not a number or above 1, infinities,
// negatives): a block of zeros added onto what only adds made leaves it as it is, and the
// composite skips it; after any other mode it is blended. Bit for bit the full read.
class AddedZerosTest : public CSliceMapFixture<40>
{
protected:
    CCacheColour* NewSlice()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const CCacheColour odd[] = {{-0.0f, -0.0f, -0.0f, -0.0f}, {1, 2, 3, std::nanf("")},
                                    {0.5f, 0.5f, 0.5f, 3}, {-1, 0, 1, -1},
                                    {inf, -inf, 0, 0.5f}, {0.25f, -0.0f, 4, 0.75f}};
        auto* slice = new CCacheColour[kPixels];
        std::fill_n(slice, kPixels, CCacheColour{0, 0, 0, 0});
        std::uniform_int_distribution<size_t> at(0, kPixels - 1), pick(0, std::size(odd) - 1);
        for (int i = 0; i < 12; ++i)
            slice[at(m_Random)] = odd[pick(m_Random)];
        return slice;
    }

    std::mt19937 m_Random{19};
};

TEST_F(AddedZerosTest, ZeroBlocksAddedOntoAddsCompositeAsTheFullSlices)
{
    const eBlendModeTypes others[] = {eBMT_Multiply, eBMT_Over, eBMT_Amplify, eBMT_Hue};
    std::uniform_int_distribution<int> kind(0, 5), other(0, 3);
    for (int stack = 0; stack < 40; ++stack) {
        m_Data.FreeNodeSliceCache();
        for (int i = 0; i < 8; ++i) {
            CLNSuperLight* light = i < int(m_vLights.size()) ? m_vLights[size_t(i)]
                                                              : NewLight(false);
            // Mostly adds.
            const int k = kind(m_Random);
            light->m_bMasterInverseBlend = k == 1;
            light->m_bMasterPreserveAlphaBlend = k == 2;
            const eBlendModeTypes mode = k < 5 ? eBMT_Add : others[other(m_Random)];
            ASSERT_TRUE(m_Data.AddNodeSlice(light, NewSlice(), mode, m_Data.GetGeneration()));
        }
        const std::vector<CCacheColour> expected = ReadInFull();
        for (int pass = 0; pass < 2; ++pass) {
            std::fill_n(m_Data.GetImage(), kPixels, CCacheColour{7, 7, 7, 7});
            m_Cache.Composite(m_Data, &m_Test.m_Project, nullptr);
            EXPECT_TRUE(ImageIs(expected)) << "stack " << stack << ", pass " << pass;
        }
    }
}

// Every row is told done once, from the band that composited it, after its pixels are final.
TEST_F(SliceBlocksTest, EveryRowIsToldDoneOnceWhenItIsComposited)
{
    const std::vector<CCacheColour> expected = ReadInFull();
    for (int threads : {1, 8}) {
        CRowBandRule::SetIdealThreadCount(threads);
        std::fill_n(m_Data.GetImage(), kPixels, CCacheColour{7, 7, 7, 7});
        std::vector<int> told(kHeight, 0);
        std::atomic<int> wrong{0};
        std::mutex mutex;
        const CCanvasSliceCompChunk::RowsDone done = [&](int first, int end) {
            for (int row = first; row < end; ++row) {
                const size_t at = size_t(row) * kWidth;
                if (std::memcmp(&expected[at], m_Data.GetImage() + at,
                                kWidth * sizeof(CCacheColour))
                    != 0)
                    ++wrong;
                const std::lock_guard<std::mutex> lock(mutex);
                ++told[size_t(row)];
            }
        };
        m_Cache.Composite(m_Data, &m_Test.m_Project, nullptr, &done);
        EXPECT_EQ(wrong, 0) << threads << " threads";
        EXPECT_EQ(std::count(told.begin(), told.end(), 1), int(kHeight)) << threads << " threads";
    }
    CRowBandRule::SetIdealThreadCount(0);
}

} // namespace
