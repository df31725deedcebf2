// The canvas's maps: adopting slices, compositing against hand-computed pixels, the host map,
// render bookkeeping, the resize debounce and the display image.
#include "CanvasTestSupport.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectPixel(const CCacheColour& actual, const CCacheColour& expected)
{
    EXPECT_NEAR(actual.r, expected.r, kTolerance);
    EXPECT_NEAR(actual.g, expected.g, kTolerance);
    EXPECT_NEAR(actual.b, expected.b, kTolerance);
    EXPECT_NEAR(actual.a, expected.a, kTolerance);
}

} // namespace

using CanvasRenderTest = CanvasFixture;

TEST_F(CanvasRenderTest, TwoOverlappingLightsCompositeByTheTopLightsBlendMode)
{
    struct Case
    {
        const char* name;
        eBlendModeTypes mode;
        bool invert;
        bool bottomOn;
        CCacheColour expected;
    };
    // Bottom light: add of (0.5, 0.25, 0, 1), giving (0.5, 0.25, 0, 1) on black. Top light:
    // (0.2, 0.4, 1, 0.5) by the mode, worked by hand:
    const Case cases[] = {
        // add: d + s a; alpha d.a + s.a, at most 1
        {"add", eBMT_Add, false, true, {0.6f, 0.45f, 0.5f, 1.0f}},
        // inverted add: d - s a, negative colour clamped to 0; alpha 1 - 0.5
        {"inverted add", eBMT_Add, true, true, {0.4f, 0.05f, 0.0f, 0.5f}},
        // over: d (1 - s.a) + s s.a; alpha d.a (1 - s.a) + s.a
        {"over", eBMT_Over, false, true, {0.35f, 0.325f, 0.5f, 1.0f}},
        // multiply: d s s.a; alpha d.a s.a
        {"multiply", eBMT_Multiply, false, true, {0.05f, 0.05f, 0.0f, 0.5f}},
        // the bottom light switched off: over black
        {"over alone", eBMT_Over, false, false, {0.1f, 0.2f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLNSuperLight* bottom = AddLight(L"Bottom", eBMT_Add);
        CLNSuperLight* top = AddLight(L"Top", c.mode);
        top->m_bMasterInverseBlend = c.invert;
        bottom->SetToLightOn(c.bottomOn);
        m_Fake.ClearLog();
        m_pCanvas->UpdateOverlay(true, true, false);
        EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"RequestCanvasRender(3,0,0)"});
        EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 1);
        CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
        CFinishedCanvasJob job(*m_pCanvas, canvas,
                               {{bottom, CFinishedCanvasJob::Flat({0.5f, 0.25f, 0.0f, 1.0f})},
                                {top, CFinishedCanvasJob::Flat({0.2f, 0.4f, 1.0f, 0.5f})}},
                               false, false);
        m_pCanvas->RenderComplete(job.Get());
        EXPECT_TRUE(job->m_vecSliceList.empty());
        for (const auto& at : {std::make_pair(0, 0), std::make_pair(15, 7), std::make_pair(9, 3)})
            ExpectPixel(Pixel(canvas, at.first, at.second), c.expected);
        EXPECT_EQ(m_Fake.Count("CanvasUpdateComplete"), 1);
        EXPECT_EQ(m_Fake.Count("LiveUpdateComplete"), 0);
        EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
        m_Project.DeleteNode(*bottom);
        m_Project.DeleteNode(*top);
    }
}

TEST_F(CanvasRenderTest, EveryLiveRenderEndsInOneLiveUpdateWithTheTurnedHostMap)
{
    struct Case
    {
        float degrees;
        bool flip;
        int shift; // of a 16-pixel-wide map
    };
    const Case cases[] = {{0.0f, false, 0},       {90.0f, false, 4},
                          {90.0f, true, 4},       {-90.0f, false, 12},
                          {450.0f, true, 4},      {std::nanf(""), false, 0},
                          {std::numeric_limits<float>::infinity(), true, 0}};
    CLNSuperLight* light = AddLight(L"Coded");
    // Each pixel names its own column and row.
    const auto coded = [](int x, int y) {
        return CCacheColour{static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, flip " << c.flip);
        m_Project.m_fCustomRotation = c.degrees;
        m_Project.m_bFlipLongitude = c.flip;
        m_Fake.ClearLog();
        CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
        CFinishedCanvasJob job(*m_pCanvas, renderer, {{light, coded}}, true, false);
        m_pCanvas->RenderComplete(job.Get());
        EXPECT_EQ(m_Fake.Count("LiveUpdateComplete"), 1);
        EXPECT_EQ(m_Fake.Count("CanvasUpdateComplete"), 0);
        const CLiveRenderData& host = m_pCanvas->GetHostRenderData();
        ASSERT_EQ(host.GetWidth(), 16);
        for (int y = 0; y < 8; ++y)
            for (int j = 0; j < 16; ++j) {
                const int column = c.flip ? ((16 - 1 - j - c.shift) % 16 + 16) % 16
                                          : (j + c.shift) % 16;
                ASSERT_EQ(Pixel(host, column, y).r, static_cast<float>(j)) << j << "," << y;
                ASSERT_EQ(Pixel(host, column, y).g, static_cast<float>(y));
            }
    }
}

// A map of several row bands, each band's rows reported in stretches and the last band longer:
// every row of the host map follows each new composite, turned and mirrored.
TEST_F(CanvasRenderTest, EveryRowOfAManyBandHostMapFollowsEachComposite)
{
    CLNSuperLight* light = AddLight(L"Coded");
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    renderer.UpdateRenderSize(121);
    const int width = renderer.GetWidth();
    ASSERT_EQ(width, 242);
    m_Project.m_fCustomRotation = 90.0f;
    const int shift = width / 4;
    for (const bool flip : {false, true}) {
        m_Project.m_bFlipLongitude = flip;
        for (int edit = 0; edit < 2; ++edit) {
            SCOPED_TRACE(testing::Message() << "flip " << flip << ", edit " << edit);
            const float base = static_cast<float>(1000 * (edit + 2 * flip));
            const auto coded = [base](int x, int y) {
                return CCacheColour{base + static_cast<float>(x), static_cast<float>(y), 0.0f,
                                    1.0f};
            };
            CFinishedCanvasJob job(*m_pCanvas, renderer, light, coded, true);
            m_pCanvas->RenderComplete(job.Get());
            const CLiveRenderData& host = m_pCanvas->GetHostRenderData();
            ASSERT_EQ(host.GetWidth(), width);
            ASSERT_EQ(host.GetHeight(), 121);
            for (int y = 0; y < 121; ++y)
                for (int j = 0; j < width; ++j) {
                    const int column = flip ? ((width - 1 - j - shift) % width + width) % width
                                            : (j + shift) % width;
                    ASSERT_EQ(Pixel(host, column, y).r, base + static_cast<float>(j))
                        << j << "," << y;
                    ASSERT_EQ(Pixel(host, column, y).g, static_cast<float>(y));
                }
        }
    }
}

// The host map lent to a live update stays as it was while the next composite writes the next
// map elsewhere; each lent map carries zlib's CRC of its pixels.
TEST_F(CanvasRenderTest, AHostMapLentToALiveUpdateIsNotOverwrittenByTheNextComposite)
{
    CLNSuperLight* light = AddLight(L"Coded");
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    const size_t count = 16 * 8;
    const auto edit = [&](float base) {
        CFinishedCanvasJob job(*m_pCanvas, renderer, light,
                               [base](int x, int y) {
                                   return CCacheColour{base + float(x), float(y), 0.0f, 1.0f};
                               },
                               true);
        m_pCanvas->RenderComplete(job.Get());
        return m_pCanvas->LendHostFrame();
    };
    const auto fromEdit = [&](const CCacheColour* pixels, float base) {
        for (size_t i = 0; i < count; ++i)
            if (pixels[i].r != base + float(i % 16) || pixels[i].g != float(i / 16))
                return false;
        return true;
    };
    const auto zlib = [&](const CCacheColour* pixels) {
        return static_cast<uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(pixels), count * sizeof(CCacheColour)));
    };
    std::shared_ptr<const CRawFrame> first = edit(100.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Pixels(), m_pCanvas->GetHostRenderData().GetImage());
    EXPECT_EQ(first->GetCRC(), zlib(first->Pixels()));
    const std::shared_ptr<const CRawFrame> second = edit(200.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Pixels(), first->Pixels());
    EXPECT_EQ(second->Pixels(), m_pCanvas->GetHostRenderData().GetImage());
    EXPECT_TRUE(fromEdit(first->Pixels(), 100.0f));
    EXPECT_TRUE(fromEdit(second->Pixels(), 200.0f));
    EXPECT_EQ(second->GetCRC(), zlib(second->Pixels()));
    EXPECT_NE(second->GetCRC(), first->GetCRC());
    // Once the first is sent, the map after the second goes back into it.
    const CCacheColour* freed = first->Pixels();
    first.reset();
    const std::shared_ptr<const CRawFrame> third = edit(300.0f);
    EXPECT_EQ(third->Pixels(), freed);
    EXPECT_TRUE(fromEdit(second->Pixels(), 200.0f));
    EXPECT_TRUE(fromEdit(third->Pixels(), 300.0f));
}

TEST_F(CanvasRenderTest, SlicesReplaceCachedOnesAndADeletedLightsSliceIsDropped)
{
    CLNSuperLight* first = AddLight(L"First", eBMT_Add);
    CLNSuperLight* second = AddLight(L"Second", eBMT_Add);
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    CFinishedCanvasJob full(*m_pCanvas, canvas,
                            {{first, CFinishedCanvasJob::Flat({0.1f, 0.0f, 0.0f, 1.0f})},
                             {second, CFinishedCanvasJob::Flat({0.0f, 0.1f, 0.0f, 1.0f})}},
                            false, false);
    m_pCanvas->RenderComplete(full.Get());
    ExpectPixel(Pixel(canvas, 3, 3), {0.1f, 0.1f, 0.0f, 1.0f});

    CFinishedCanvasJob slice(*m_pCanvas, canvas, first,
                             CFinishedCanvasJob::Flat({0.3f, 0.0f, 0.0f, 1.0f}), false);
    m_pCanvas->RenderComplete(slice.Get());
    EXPECT_EQ(slice->m_pOwnImage, nullptr); // taken over by the canvas
    ExpectPixel(Pixel(canvas, 3, 3), {0.3f, 0.1f, 0.0f, 1.0f});
    EXPECT_EQ(canvas.AccessSliceSet().size(), 2u);

    // The second light is deleted while its new slice renders: the slice is freed and the
    // composite no longer holds the light.
    m_Project.DeleteNode(*second);
    CFinishedCanvasJob late(*m_pCanvas, canvas, second,
                            CFinishedCanvasJob::Flat({0.0f, 0.7f, 0.0f, 1.0f}), false);
    m_pCanvas->RenderComplete(late.Get());
    EXPECT_EQ(late->m_pOwnImage, nullptr);
    ExpectPixel(Pixel(canvas, 3, 3), {0.3f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(canvas.AccessSliceSet().size(), 1u);
}

// A whole-canvas render that started before a light left the project keeps no slice of it, even
// while another light's slice is still to come (the slice set is not synced then): the light may
// be freed before the set is synced again.
TEST_F(CanvasRenderTest, AWholeRenderKeepsNoSliceOfALightThatLeftTheProject)
{
    CLNSuperLight* kept = AddLight(L"Kept", eBMT_Add);
    CLNSuperLight* gone = AddLight(L"Gone", eBMT_Add);
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    CFinishedCanvasJob full(*m_pCanvas, canvas,
                            {{kept, CFinishedCanvasJob::Flat({0.1f, 0.0f, 0.0f, 1.0f})},
                             {gone, CFinishedCanvasJob::Flat({0.0f, 0.1f, 0.0f, 1.0f})}},
                            false, false);
    m_Project.DeleteNode(*gone);
    AddLight(L"Later", eBMT_Add);
    m_pCanvas->RenderComplete(full.Get());
    for (const auto& entry : canvas.AccessSliceSet())
        EXPECT_NE(entry.first.first, gone);
}

TEST_F(CanvasRenderTest, SwitchedOffLightKeepsItsSliceAndReturnsWithoutARender)
{
    CLNSuperLight* first = AddLight(L"First", eBMT_Add);
    CLNSuperLight* second = AddLight(L"Second", eBMT_Add);
    for (CLiveRenderSettings* target :
         {&m_pCanvas->GetCanvasRenderData(), &m_pCanvas->GetGlowvexRenderData()}) {
        CFinishedCanvasJob full(*m_pCanvas, *target,
                                {{first, CFinishedCanvasJob::Flat({0.1f, 0.0f, 0.0f, 1.0f})},
                                 {second, CFinishedCanvasJob::Flat({0.0f, 0.2f, 0.0f, 1.0f})}},
                                target == &m_pCanvas->GetGlowvexRenderData(), false);
        m_pCanvas->RenderComplete(full.Get());
    }
    second->SetToLightOn(false);
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(false, false, false);
    ExpectPixel(Pixel(m_pCanvas->GetCanvasRenderData(), 5, 5), {0.1f, 0.0f, 0.0f, 1.0f});
    ExpectPixel(Pixel(m_pCanvas->GetGlowvexRenderData(), 5, 5), {0.1f, 0.0f, 0.0f, 1.0f});
    ExpectPixel(Pixel(m_pCanvas->GetHostRenderData(), 5, 5), {0.1f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(m_Fake.CallsOf({"CanvasUpdateComplete", "LiveUpdateComplete", "RequestCanvasRender",
                              "RequestCanvasSliceRender"}),
              (std::vector<std::string>{"CanvasUpdateComplete()", "LiveUpdateComplete()"}));

    second->SetToLightOn(true);
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(false, false, false);
    ExpectPixel(Pixel(m_pCanvas->GetCanvasRenderData(), 5, 5), {0.1f, 0.2f, 0.0f, 1.0f});
    EXPECT_EQ(m_Fake.Count("Request"), 0);
}

TEST_F(CanvasRenderTest, AMissingSliceRerendersEverySlice)
{
    AddLight(L"Unrendered");
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(false, false, false);
    EXPECT_EQ(m_Fake.CallsOf({"RequestCanvasRender", "RequestCanvasAreaLightRenders",
                              "CanvasUpdateComplete", "LiveUpdateComplete"}),
              (std::vector<std::string>{"RequestCanvasRender(3,0,0)", "RequestCanvasRender(3,1,0)",
                                        "RequestCanvasAreaLightRenders(0)"}));
}

// A light whose slice never came (its render was dropped before it ran) is asked for again when
// another light's slice is composited, on the canvas map and on the renderer map; the map holds
// both lights once it comes.
TEST_F(CanvasRenderTest, ALightWithoutASliceIsAskedForAgainAtTheNextComposite)
{
    CLNSuperLight* first = AddLight(L"First", eBMT_Add);
    CLNSuperLight* second = AddLight(L"Second", eBMT_Add);
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "renderer map" : "canvas map");
        CLiveRenderSettings& target =
            live ? m_pCanvas->GetGlowvexRenderData() : m_pCanvas->GetCanvasRenderData();
        m_Fake.ClearLog();
        CFinishedCanvasJob slice(*m_pCanvas, target, first,
                                 CFinishedCanvasJob::Flat({0.25f, 0.0f, 0.0f, 1.0f}), live);
        m_pCanvas->RenderComplete(slice.Get());
        const std::string again = std::string("RequestCanvasSliceRender(4,") + (live ? "1," : "0,") +
                                  std::to_string(second->m_nNodeId) + ")";
        EXPECT_EQ(m_Fake.CallsOf({"RequestCanvasSliceRender", "RequestCanvasRender"}),
                  std::vector<std::string>{again});
        // The fake queues nothing: the canvas map's count of renders under way is back to none.
        EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);

        m_Fake.ClearLog();
        CFinishedCanvasJob late(*m_pCanvas, target, second,
                                CFinishedCanvasJob::Flat({0.0f, 0.5f, 0.0f, 1.0f}), live);
        m_pCanvas->RenderComplete(late.Get());
        EXPECT_EQ(m_Fake.Count("Request"), 0);
        ExpectPixel(Pixel(target, 3, 3), {0.25f, 0.5f, 0.0f, 1.0f});
        EXPECT_EQ(target.AccessSliceSet().size(), 2u);
    }
}

// Once the lights are discarded for another project, neither the host nor the renderer hears of
// a renderer map until it holds every light: a map short of a light, or one made while updates
// are held, makes no live update and lends no host frame; the whole map makes one.
TEST_F(CanvasRenderTest, AfterADiscardOnlyAMapOfEveryLightReachesTheHost)
{
    CLNSuperLight* first = AddLight(L"First", eBMT_Add);
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    {
        CFinishedCanvasJob whole(*m_pCanvas, renderer,
                                 {{first, CFinishedCanvasJob::Flat({0.25f, 0.0f, 0.0f, 1.0f})}},
                                 true, false);
        m_pCanvas->RenderComplete(whole.Get());
    }
    ASSERT_NE(m_pCanvas->LendHostFrame(), nullptr);

    m_pCanvas->DiscardNodeSlices();
    CLNSuperLight* second = AddLight(L"Second", eBMT_Add);
    EXPECT_EQ(m_pCanvas->LendHostFrame(), nullptr);
    m_Fake.ClearLog();
    CFinishedCanvasJob part(*m_pCanvas, renderer, first,
                            CFinishedCanvasJob::Flat({0.25f, 0.0f, 0.0f, 1.0f}), true);
    m_pCanvas->RenderComplete(part.Get());
    EXPECT_EQ(m_Fake.Count("LiveUpdateComplete"), 0);
    EXPECT_EQ(m_pCanvas->LendHostFrame(), nullptr);

    m_pCanvas->EnableUpdates(false);
    CFinishedCanvasJob held(*m_pCanvas, renderer, second,
                            CFinishedCanvasJob::Flat({0.0f, 0.5f, 0.0f, 1.0f}), true);
    m_pCanvas->RenderComplete(held.Get());
    EXPECT_EQ(m_Fake.Count("LiveUpdateComplete"), 0);
    EXPECT_TRUE(m_pCanvas->AwaitsWholeProject());

    m_pCanvas->EnableUpdates(true);
    CFinishedCanvasJob last(*m_pCanvas, renderer, second,
                            CFinishedCanvasJob::Flat({0.0f, 0.5f, 0.0f, 1.0f}), true);
    m_pCanvas->RenderComplete(last.Get());
    EXPECT_EQ(m_Fake.Count("LiveUpdateComplete"), 1);
    EXPECT_FALSE(m_pCanvas->AwaitsWholeProject());
    ExpectPixel(Pixel(m_pCanvas->GetHostRenderData(), 3, 3), {0.25f, 0.5f, 0.0f, 1.0f});
    EXPECT_NE(m_pCanvas->LendHostFrame(), nullptr);
}

TEST_F(CanvasRenderTest, ARenderForAnOldHeightIsDiscardedAndAForcedOneRequestedAgain)
{
    CLNSuperLight* light = AddLight(L"Light");
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        m_pCanvas->UpdateOverlay(true, true, force);
        ASSERT_EQ(m_pCanvas->GetRenderLockerCount(), 1);
        CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
        CFinishedCanvasJob job(*m_pCanvas, canvas,
                               {{light, CFinishedCanvasJob::Flat({1.0f, 1.0f, 1.0f, 1.0f})}},
                               false, force);
        canvas.UpdateRenderSize(10); // resized while the job ran
        m_Fake.ClearLog();
        m_pCanvas->RenderComplete(job.Get());
        EXPECT_TRUE(canvas.AccessSliceSet().empty());
        EXPECT_EQ(job->m_vecSliceList.size(), 1u); // not adopted
        EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), force ? 1 : 0);
        EXPECT_EQ(m_Fake.CallsOf({"RequestCanvasRender", "RequestCanvasAreaLightRenders",
                                  "CanvasUpdateComplete"}),
                  force ? (std::vector<std::string>{"RequestCanvasRender(3,0,1)",
                                                    "RequestCanvasRender(3,1,1)",
                                                    "RequestCanvasAreaLightRenders(1)"})
                        : std::vector<std::string>{});
        canvas.UpdateRenderSize(8);
        m_pCanvas->RenderSkipped(job.Get());
        EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
    }
}

// A resize job frees the slices of its target as it changes the size: compositing without a
// current light then finds nothing of the old size and renders every light again.
TEST_F(CanvasRenderTest, AResizeFreesTheOldSlicesSoNoneIsComposited)
{
    CLNSuperLight* light = AddLight(L"Light");
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    for (CLiveRenderSettings* target : {&canvas, &renderer}) {
        CFinishedCanvasJob full(*m_pCanvas, *target,
                                {{light, CFinishedCanvasJob::Flat({0.5f, 0.0f, 0.0f, 1.0f})}},
                                target == &renderer, false);
        m_pCanvas->RenderComplete(full.Get());
        ASSERT_EQ(target->AccessSliceSet().size(), 1u);
    }
    // Both resize jobs ran on their threads; their completions have not reached the canvas.
    canvas.UpdateRenderSize(16);
    renderer.UpdateRenderSize(16);
    ASSERT_TRUE(canvas.AccessSliceSet().empty());
    ASSERT_TRUE(renderer.AccessSliceSet().empty());
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(false, false, false);
    EXPECT_EQ(m_Fake.CallsOf({"RequestCanvasRender", "RequestCanvasAreaLightRenders",
                              "CanvasUpdateComplete", "LiveUpdateComplete"}),
              (std::vector<std::string>{"RequestCanvasRender(3,0,0)", "RequestCanvasRender(3,1,0)",
                                        "RequestCanvasAreaLightRenders(0)"}));
    ExpectPixel(Pixel(canvas, 31, 15), {0.0f, 0.0f, 0.0f, 0.0f});
}

// The preferences' new proxy size: the renderer job that was running completes before the resize
// runs; the resize frees its slice, and the forced render at the new size is the one shown.
TEST_F(CanvasRenderTest, AProxyResizeLetsTheForcedRenderAtTheNewSizeReplaceTheRunningJobs)
{
    CLNSuperLight* light = AddLight(L"Light");
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    CFinishedCanvasJob running(*m_pCanvas, renderer,
                               {{light, CFinishedCanvasJob::Flat({1.0f, 0.0f, 0.0f, 1.0f})}}, true,
                               false);
    m_pCanvas->UpdateLiveResolution(16);
    m_pCanvas->RenderComplete(running.Get());
    renderer.UpdateRenderSize(16);
    ASSERT_TRUE(renderer.AccessSliceSet().empty());
    CFinishedCanvasJob resize(*m_pCanvas, renderer);
    m_pCanvas->RenderComplete(resize.Get());
    CFinishedCanvasJob forced(*m_pCanvas, renderer,
                              {{light, CFinishedCanvasJob::Flat({0.0f, 1.0f, 0.0f, 1.0f})}}, true,
                              true);
    m_pCanvas->RenderComplete(forced.Get());
    ASSERT_EQ(renderer.AccessSliceSet().size(), 1u);
    EXPECT_TRUE(forced->m_vecSliceList.empty());
    ExpectPixel(Pixel(renderer, 31, 15), {0.0f, 1.0f, 0.0f, 1.0f});
    ExpectPixel(Pixel(m_pCanvas->GetHostRenderData(), 31, 15), {0.0f, 1.0f, 0.0f, 1.0f});
}

// Two quick zooms: the first window's job is not taken, the second's is, and a later full render
// of the same window replaces the slice it made.
TEST_F(CanvasRenderTest, OnlyJobsForThePresentWindowAreTakenAndTheNewestWins)
{
    CLNSuperLight* light = AddLight(L"Light");
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    const auto job = [&](CCacheColour colour) {
        return std::make_unique<CFinishedCanvasJob>(
            *m_pCanvas, canvas,
            std::vector<std::pair<CLNSuperLight*, CFinishedCanvasJob::PixelFunction>>{
                {light, CFinishedCanvasJob::Flat(colour)}},
            false, false);
    };
    m_pCanvas->RequestCanvasGeometryChange(8, 0.25f, 0.25f, 0.5f, canvas, false);
    const auto first = job({1.0f, 0.0f, 0.0f, 1.0f});
    const CFinishedCanvasJob firstSlice(*m_pCanvas, canvas, light,
                                        CFinishedCanvasJob::Flat({1.0f, 0.0f, 0.0f, 1.0f}), false);
    m_pCanvas->RequestCanvasGeometryChange(8, 0.5f, 0.25f, 0.5f, canvas, false);
    const auto second = job({0.0f, 1.0f, 0.0f, 1.0f});
    m_pCanvas->RenderComplete(first->Get());
    m_pCanvas->RenderComplete(firstSlice.Get());
    EXPECT_TRUE(canvas.AccessSliceSet().empty());
    EXPECT_EQ((*first)->m_vecSliceList.size(), 1u); // not taken
    m_pCanvas->RenderComplete(second->Get());
    ExpectPixel(Pixel(canvas, 15, 7), {0.0f, 1.0f, 0.0f, 1.0f});

    const auto third = job({0.0f, 0.0f, 1.0f, 1.0f});
    m_pCanvas->RenderComplete(third->Get());
    ASSERT_EQ(canvas.AccessSliceSet().size(), 1u);
    ExpectPixel(Pixel(canvas, 15, 7), {0.0f, 0.0f, 1.0f, 1.0f});
}

TEST_F(CanvasRenderTest, FailedAndSkippedRendersReleaseTheLocker)
{
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_pCanvas->UpdateOverlay(false, false, false);
    m_pCanvas->UpdateOverlay(false, true, false);
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 2);
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    CFinishedCanvasJob first(*m_pCanvas, canvas, light, CFinishedCanvasJob::Flat({}), false);
    CFinishedCanvasJob second(*m_pCanvas, canvas, light, CFinishedCanvasJob::Flat({}), false);
    CFinishedCanvasJob live(*m_pCanvas, m_pCanvas->GetGlowvexRenderData(), light,
                            CFinishedCanvasJob::Flat({}), true);
    m_pCanvas->RenderFailed(live.Get()); // renderer jobs hold no lock
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 2);
    m_pCanvas->RenderFailed(first.Get());
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 1);
    m_pCanvas->RenderSkipped(second.Get());
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
}

TEST_F(CanvasRenderTest, CurrentLightRendersItsSlicesAndItsCard)
{
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(false, true, false);
    m_pCanvas->UpdateOverlay(false, false, false);
    light->m_RenderableNodeData.m_bRenderToCard = true;
    m_pCanvas->UpdateOverlay(false, false, true);
    const std::string id = std::to_string(light->m_nNodeId);
    EXPECT_EQ(m_Fake.m_vecCalls,
              (std::vector<std::string>{
                  "RequestCanvasSliceRender(4,0," + id + ")",
                  "RequestCanvasSliceRender(4,0," + id + ")",
                  "RequestCanvasSliceRender(4,1," + id + ")",
                  "RequestCanvasSliceRender(4,0," + id + ")",
                  "RequestCanvasSliceRender(4,1," + id + ")",
                  "RequestCanvasAreaLightRender(" + id + ",1)"}));
}

TEST_F(CanvasRenderTest, UpdatesDisabledRenderNothingButZoomStillResets)
{
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_pCanvas->RequestCanvasGeometryChange(8, 0.25f, 0.25f, 0.5f,
                                           m_pCanvas->GetCanvasRenderData(), false);
    m_pCanvas->EnableUpdates(false);
    m_Fake.ClearLog();
    m_pCanvas->UpdateOverlay(true, false, true);
    m_pCanvas->UpdateOverlay(false, false, false);
    m_pCanvas->ResetZoom();
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{});
    EXPECT_EQ(m_pCanvas->GetZoomWindow(), CCanvasZoomWindow());
    m_pCanvas->EnableUpdates(true);
    m_pCanvas->UpdateOverlay(false, true, false);
    EXPECT_EQ(m_Fake.Count("RequestCanvasSliceRender"), 1);
}

TEST_F(CanvasRenderTest, LiveResolutionResizesAndRerendersTheRendererMap)
{
    CLNSuperLight* light = AddLight(L"Light");
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    CFinishedCanvasJob full(*m_pCanvas, renderer,
                            {{light, CFinishedCanvasJob::Flat({1.0f, 1.0f, 1.0f, 1.0f})}}, true,
                            false);
    m_pCanvas->RenderComplete(full.Get());
    ASSERT_EQ(renderer.AccessSliceSet().size(), 1u);
    m_Fake.ClearLog();
    m_pCanvas->UpdateLiveResolution(8); // the height it has: still a full re-render
    EXPECT_TRUE(renderer.AccessSliceSet().empty());
    EXPECT_EQ(m_Fake.m_vecCalls,
              (std::vector<std::string>{"RequestProxyResize(8,1)",
                                        "RequestSpecificSizeCanvasRender(3,1,8,1)"}));
}

TEST_F(CanvasRenderTest, AResizeBurstMakesOneRequestAndItsCompletionRerenders)
{
    m_pCanvas->resize(200, 100);
    m_pCanvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pCanvas.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Fake.Count("RequestCanvasResize") == 1; }, 20000));
    m_Fake.ClearLog();
    for (const int width : {300, 340, 380, 420, 460})
        m_pCanvas->resize(width, 200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_Fake.Count("RequestCanvasResize") == 1; }, 20000));
    // No second request follows: timers fire in the order of their ends, and one of twice the
    // canvas's 500 ms started now ends after any that the burst started.
    bool after = false;
    QTimer::singleShot(1000, [&after] { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&after] { return after; }, 60000));
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"RequestCanvasResize(200,0)"});
    EXPECT_EQ(m_pCanvas->GetCanvasHeight(), 200);
    EXPECT_EQ(m_pCanvas->GetCanvasWidth(), 400);

    // Until the target has the new height the display image is not rebuilt.
    m_pCanvas->RefreshControlImage(false);
    QImage preview;
    m_pCanvas->GetCanvasPreviewCopy(preview);
    EXPECT_NE(preview.height(), 200);
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    canvas.UpdateRenderSize(200);
    CFinishedCanvasJob resize(*m_pCanvas, canvas);
    m_Fake.ClearLog();
    m_pCanvas->RenderComplete(resize.Get());
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"RequestCanvasRender(3,0,1)"});
}

TEST_F(CanvasRenderTest, DisplayImageIsTheClampedEightBitCanvas)
{
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->ColourChannelChanged(eCH_HSV); // colour unchanged, alpha 1
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    // Column 0: above 1 and a fraction; column 1: a colour that the blend leaves negative.
    CFinishedCanvasJob job(*m_pCanvas, canvas,
                           {{light, [](int x, int) {
                                 return x == 0 ? CCacheColour{2.0f, 0.5f, 0.003f, 1.0f}
                                               : CCacheColour{-1.0f, 1.0f, 0.25f, 1.0f};
                             }}},
                           false, false);
    m_pCanvas->RenderComplete(job.Get());
    QImage image;
    m_pCanvas->GetCanvasPreviewCopy(image);
    ASSERT_EQ(image.size(), QSize(16, 8));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(0, 4), qRgb(255, 127, 0));
    EXPECT_EQ(image.pixel(1, 4), qRgb(0, 255, 63));
}
