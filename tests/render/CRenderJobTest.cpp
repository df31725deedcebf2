/*
 * Checks when a queued render job counts as replaced by a newer one, how a job's size and text
 * follow from its type, which jobs the manager refuses, and what canvas, production and area-light
 * jobs produce. The rules are held in tables whose rows each fill in fresh jobs, and those jobs
 * are never handed to the manager's queue. The remaining tests add a job to the running manager,
 * copy its results inside the requester's m_OnComplete and compare them once WaitForEvents has
 * returned. A job given to AddRenderJob belongs to the manager from then on; the other jobs are
 * freed by the test that made them.
 */
#include "RenderFakes.h"

#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// One row pairs a queued job with an incoming one. The kind numbers go into m_nDuplicateKind, not
// into m_eJobType, which the test leaves as the constructor set it.
struct DuplicateCase
{
    const char* m_szName;
    unsigned m_nQueuedKind;
    bool m_bQueuedForced;
    unsigned m_nQueuedNode; // 0: no node
    unsigned m_nIncomingKind;
    // 0 means no node here too. 12 selects a second light object with the same id as the queued
    // job's light, never the same object.
    unsigned m_nIncomingNode;
    bool m_bDuplicate;
    // Kept last with a default, so that only the rows with a forced incoming job need to spell it
    // out.
    bool m_bIncomingForced = false;
};

class RenderJobDuplicateTest : public CManagerFixture,
                               public testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(RenderJobDuplicateTest, FollowsTheDuplicateRule)
{
    const DuplicateCase& c = GetParam();
    CScriptedLight a(m_Test.m_Notifier, m_Test.m_Controller, 12, {});
    // Shares id 12 with the first light but has its own address. Rows that expect a match on 12
    // therefore fail if the rule compares pointers instead of ids.
    CScriptedLight sameId(m_Test.m_Notifier, m_Test.m_Controller, 12, {});
    CScriptedLight other(m_Test.m_Notifier, m_Test.m_Controller, 13, {});
    const auto node = [&](unsigned id) -> CLightNodeBase* {
        return id == 0 ? nullptr : id == 12 ? static_cast<CLightNodeBase*>(&a) : &other;
    };
    CRenderJob queued(m_Requester, &m_Manager);
    queued.m_nDuplicateKind = c.m_nQueuedKind;
    queued.m_bForceAllNodes = c.m_bQueuedForced;
    queued.m_pNode = node(c.m_nQueuedNode);
    CRenderJob incoming(m_Requester, &m_Manager);
    incoming.m_nDuplicateKind = c.m_nIncomingKind;
    incoming.m_bForceAllNodes = c.m_bIncomingForced;
    incoming.m_pNode = c.m_nIncomingNode == 12 ? &sameId : node(c.m_nIncomingNode);
    // The direction matters: the queued job is asked whether the incoming one may take its place.
    // A forced canvas job (kind 3) says no to a plain one but yes to another forced one.
    EXPECT_EQ(queued.IsPotentialDuplicateJob(incoming), c.m_bDuplicate);
    // Identity is stricter than duplication: even an incoming job of equal kind and light is not
    // this job.
    EXPECT_FALSE(queued.IsThisJob(incoming));
    EXPECT_TRUE(queued.IsThisJob(queued));
    // Ids rise by one with each job constructed, so this holds only while no other job is made
    // between the two.
    EXPECT_EQ(incoming.m_nUniqueId, queued.m_nUniqueId + 1);
}

// Node previews (kind 1) match whatever their lights, 12 against 13, while slices and cards need
// the same light id. A queued card (kind 8) also matches an incoming job of kind 1 for its light,
// although kinds 1 and 2 do not match each other. No row sets a target; the manager tests cover
// its part in the rule.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderJobDuplicateTest,
    testing::Values(DuplicateCase{"NodePreview", 1, false, 12, 1, 13, true},
                    DuplicateCase{"ListPreview", 2, false, 12, 2, 12, true},
                    DuplicateCase{"Canvas", 3, false, 0, 3, 0, true},
                    DuplicateCase{"ForcedCanvas", 3, true, 0, 3, 0, false},
                    DuplicateCase{"ForcedCanvasByForced", 3, true, 0, 3, 0, true, true},
                    DuplicateCase{"ForcedSliceByForcedCanvas", 4, true, 12, 3, 0, false, true},
                    DuplicateCase{"SliceOfTheSameLight", 4, false, 12, 4, 12, true},
                    DuplicateCase{"SliceOfAnotherLight", 4, false, 12, 4, 13, false},
                    DuplicateCase{"Resize", 5, false, 0, 5, 0, true},
                    DuplicateCase{"Production", 6, false, 0, 6, 0, true},
                    DuplicateCase{"PresetThumbnail", 7, false, 12, 7, 12, true},
                    DuplicateCase{"CardSameNodeId", 8, false, 12, 8, 12, true},
                    DuplicateCase{"CardSameIdOtherKind", 8, false, 12, 1, 12, true},
                    DuplicateCase{"CardOtherNode", 8, false, 12, 8, 13, false},
                    DuplicateCase{"CardIncomingWithoutNode", 8, false, 12, 8, 0, false},
                    DuplicateCase{"OtherKinds", 1, false, 12, 2, 12, false},
                    DuplicateCase{"PreviewAfterCanvas", 3, false, 0, 1, 12, false}),
    [](const testing::TestParamInfo<DuplicateCase>& info) { return info.param.m_szName; });

TEST_F(CManagerFixture, ProductionAndCanvasCardsOfOneLightNeverReplaceEachOther)
{
    CScriptedLight light(m_Test.m_Notifier, m_Test.m_Controller, 12, {});
    // These jobs are never queued, so a unique_ptr frees them. Only the purpose differs between
    // cards, which makes it the sole reason for a refusal.
    const auto card = [&](unsigned purpose) {
        auto job = std::make_unique<CRenderJob>(m_Requester, &m_Manager);
        job->m_nDuplicateKind = JT_AREA_LIGHT_RENDER;
        job->m_nPurpose = purpose;
        job->m_pNode = &light;
        return job;
    };
    const auto production = card(CRenderJob::sm_nPurposeProduction);
    const auto canvas = card(CRenderJob::sm_nPurposePreview);
    EXPECT_FALSE(production->IsPotentialDuplicateJob(*canvas));
    EXPECT_FALSE(canvas->IsPotentialDuplicateJob(*production));
    // The temporary job lives until the end of the full expression, long enough for the
    // comparison.
    EXPECT_TRUE(canvas->IsPotentialDuplicateJob(*card(CRenderJob::sm_nPurposePreview)));
    EXPECT_TRUE(production->IsPotentialDuplicateJob(*card(CRenderJob::sm_nPurposeProduction)));
}

// The type is a plain int so that rows can also hold 0 and 9, for which an unknown job's text and
// a size of 0 x 0 are expected.
struct SizeCase
{
    int m_nType;
    bool m_bForRenderer;
    unsigned m_nWidth;
    unsigned m_nHeight;
    const char* m_szText;
};

class RenderJobSizeTest : public CManagerFixture, public testing::WithParamInterface<SizeCase>
{
};

// Own size for previews, thumbnails and production; the target's (40 x 20) otherwise.
TEST_P(RenderJobSizeTest, SizeAndTextFollowTheType)
{
    const SizeCase& c = GetParam();
    CLiveRenderSettings target(20, false);
    // Only the resize text uses the name. Its number is the target's present width, 40, not the
    // job's own 6.
    target.SetName("Live");
    CRenderJob job(m_Requester, &m_Manager);
    job.m_eJobType = static_cast<eJobType>(c.m_nType);
    job.m_bForRenderer = c.m_bForRenderer;
    job.m_pTargetRenderData = &target;
    // Differs from the target's 40 x 20 in both directions, so the result shows which of the two
    // sizes was used.
    job.InitialiseSize(6, 3);
    EXPECT_EQ(job.GetRenderWidth(), c.m_nWidth);
    EXPECT_EQ(job.GetRenderHeight(), c.m_nHeight);
    EXPECT_EQ(job.GetJobIdentifierText(), c.m_szText);
}

// The renderer flag is set only in rows of types 3 and 4, where it changes the text and leaves the
// size alone.
INSTANTIATE_TEST_SUITE_P(Types, RenderJobSizeTest,
                         testing::Values(SizeCase{1, false, 6, 3, "Node Preview"},
                                         SizeCase{2, false, 6, 3, "List Preview"},
                                         SizeCase{3, false, 40, 20, "Canvas Update"},
                                         SizeCase{3, true, 40, 20, "Glowvex Canvas Update"},
                                         SizeCase{4, false, 40, 20, "Canvas Slice Update"},
                                         SizeCase{4, true, 40, 20, "Glowvex Canvas Slice Update"},
                                         SizeCase{5, false, 40, 20, "Resize request 40 for Live"},
                                         SizeCase{6, false, 6, 3, "Production Render"},
                                         SizeCase{7, false, 6, 3, "Preset Thumbnail"},
                                         SizeCase{8, false, 40, 20, "Area Light Render"},
                                         SizeCase{0, false, 0, 0, "<UNKNOWN JOB TYPE>"},
                                         SizeCase{9, false, 0, 0, "<UNKNOWN JOB TYPE>"}));

TEST_F(CManagerFixture, SizeHelpersSetWidthTwiceTheHeight)
{
    CRenderJob job(m_Requester, &m_Manager);
    // The single argument is the height: 5 gives a width of 10, and IsHeight must not accept that
    // width.
    job.InitialiseSize(5);
    EXPECT_EQ(job.m_nWidth, 10u);
    EXPECT_TRUE(job.IsHeight(5));
    EXPECT_FALSE(job.IsHeight(10));
    EXPECT_FALSE(job.ForceAllNodesToRender());
}

struct ValidationCase
{
    const char* m_szName;
    // Receives the job, its light and a spare target. The target has no effect unless the change
    // stores it in the job.
    std::function<void(CRenderJob&, CLightNodeBase*, CLiveRenderDataBase*)> m_Change;
    bool m_bValid;
};

class RenderJobValidationTest : public CManagerFixture,
                                public testing::WithParamInterface<ValidationCase>
{
};

// Each case changes a valid node preview (8 x 4, purpose 2).
TEST_P(RenderJobValidationTest, RefusesJobsThatDoNotFitTheirType)
{
    CScriptedLight* light = AddLight({});
    CLiveRenderSettings target(4, false);
    CRenderJob* job = NewPreview(light);
    GetParam().m_Change(*job, light, &target);
    // ValidateJob only judges and leaves the job with the caller, unlike AddRenderJob, which frees
    // a job it refuses. An EXPECT rather than an ASSERT lets a failing row still reach the delete.
    EXPECT_EQ(m_Manager.ValidateJob(*job), GetParam().m_bValid);
    delete job;
}

using J = CRenderJob;
// The changes leave m_nDuplicateKind at the preview's value unless they test it, and ProductionMap
// still passes, so the kind need not agree with the job type. Exposure 0 passes for a preview but
// not for a production map.
INSTANTIATE_TEST_SUITE_P(
    Rules, RenderJobValidationTest,
    testing::Values(
        ValidationCase{"Preview", [](J&, CLightNodeBase*, CLiveRenderDataBase*) {}, true},
        ValidationCase{"InvalidKind", [](J& j, auto, auto) { j.m_nDuplicateKind = ~0u; }, false},
        ValidationCase{"NoWidth", [](J& j, auto, auto) { j.InitialiseSize(0, 4); }, false},
        ValidationCase{"UnsetPurpose", [](J& j, auto, auto) { j.m_nPurpose = 255; }, false},
        ValidationCase{"PreviewWithoutNode", [](J& j, auto, auto) { j.m_pNode = nullptr; },
                       false},
        ValidationCase{"PreviewIgnoresExposure", [](J& j, auto, auto) { j.m_fExposure = 0.0f; },
                       true},
        ValidationCase{"CanvasWithoutNode",
                       [](J& j, auto, CLiveRenderDataBase* t) {
                           j.m_eJobType = JT_CANVAS_UPDATE;
                           // A canvas job covers the project's lights and so needs no node, while
                           // a slice job, changed in the same way below, is refused without one.
                           j.m_pNode = nullptr;
                           j.m_pTargetRenderData = t;
                       },
                       true},
        ValidationCase{"SliceWithoutNode",
                       [](J& j, auto, CLiveRenderDataBase* t) {
                           j.m_eJobType = JT_CANVAS_SLICE_UPDATE;
                           j.m_pNode = nullptr;
                           j.m_pTargetRenderData = t;
                       },
                       false},
        ValidationCase{"CardWithoutTarget",
                       [](J& j, auto, auto) { j.m_eJobType = JT_AREA_LIGHT_RENDER; }, false},
        ValidationCase{"ResizeWithBadMask",
                       [](J& j, auto, CLiveRenderDataBase* t) {
                           j.m_eJobType = JT_RESIZE_REQUEST;
                           j.m_pTargetRenderData = t;
                           // Apart from the type and the target, this mask entry is all that
                           // differs from the valid preview.
                           j.m_anChannelMask[2] = 2;
                       },
                       false},
        ValidationCase{"ProductionMap",
                       [](J& j, auto, auto) {
                           j.m_eJobType = JT_PRODUCTION_RENDER;
                           j.m_nPurpose = 1;
                           // A production map must have no node: the next row keeps the preview's
                           // light and is refused.
                           j.m_pNode = nullptr;
                       },
                       true},
        ValidationCase{"ProductionMapWithNode",
                       [](J& j, auto, auto) {
                           j.m_eJobType = JT_PRODUCTION_RENDER;
                           j.m_nPurpose = 1;
                       },
                       false},
        ValidationCase{"ProductionZeroExposure",
                       [](J& j, auto, auto) {
                           j.m_eJobType = JT_PRODUCTION_RENDER;
                           j.m_nPurpose = 1;
                           j.m_pNode = nullptr;
                           // The one difference from the valid ProductionMap row.
                           j.m_fExposure = 0.0f;
                       },
                       false},
        ValidationCase{"ProductionUnknownType",
                       [](J& j, auto, auto) {
                           j.m_eJobType = static_cast<eJobType>(9);
                           j.m_nPurpose = 1;
                           j.m_pNode = nullptr;
                       },
                       false},
        ValidationCase{"ProductionCard",
                       [](J& j, CLightNodeBase*, CLiveRenderDataBase* t) {
                           // Keeps the preview's light: with purpose 1 a card job is accepted with
                           // a node, where a production map is not.
                           j.m_eJobType = JT_AREA_LIGHT_RENDER;
                           j.m_nPurpose = 1;
                           j.m_pTargetRenderData = t;
                       },
                       true}),
    [](const testing::TestParamInfo<ValidationCase>& info) { return info.param.m_szName; });

class CanvasJobTest : public CManagerFixture
{
protected:
    // Runs a canvas job over the project's lights; the slice list as (light id, first pixel).
    std::vector<std::pair<unsigned, CCacheColour>> RunCanvasJob(bool forced, bool forRenderer)
    {
        // The job refers to this local map, so the helper waits for the job's outcome before
        // returning. Height 10 gives a map of 20 x 10.
        CLiveRenderSettings target(10, false);
        CRenderJob* job = NewCanvasJob(target);
        job->m_bForceAllNodes = forced;
        job->m_bForRenderer = forRenderer;
        std::vector<std::pair<unsigned, CCacheColour>> slices;
        m_Requester.m_OnComplete = [&](CRenderJob& done) {
            // An entry's first member pairs the light with its slice's pixels. The id and one
            // pixel are copied here, while the finished job is still at hand.
            for (const CRenderJob::SliceEntry& entry : done.m_vecSliceList)
                slices.push_back({entry.first.first->m_nNodeId, entry.first.second[0]});
        };
        // Counted before the job is added, so a second run in the same test waits for its own
        // event: the first run goes from 0 to 1, the second from 1 to 2.
        const size_t events = m_Requester.m_vEvents.size();
        EXPECT_TRUE(m_Manager.AddRenderJob(job));
        EXPECT_TRUE(WaitForEvents(events + 1));
        return slices;
    }
};

TEST_F(CanvasJobTest, SwitchedOffLightsAreLeftOutUnlessForced)
{
    AddLight({1, 0, 0, 1});
    // The false switches this light off. Its id is 101, so the plain run must give slices for 100
    // and 102 in project order.
    AddLight({0, 1, 0, 1}, false);
    AddLight({0, 0, 1, 1});
    const auto slices = RunCanvasJob(false, false);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].first, 100u);
    EXPECT_EQ(slices[0].second.r, 1.0f);
    EXPECT_EQ(slices[1].first, 102u);
    EXPECT_EQ(slices[1].second.b, 1.0f);
    // The same three lights again: forcing brings the switched-off one back, 3 slices instead of
    // 2.
    EXPECT_EQ(RunCanvasJob(true, false).size(), 3u);
}

// A card light of a renderer canvas job gets its slice unrendered, at its blend's neutral value.
TEST_F(CanvasJobTest, CardLightsForTheRendererGetNeutralSlices)
{
    // Expected values by blend mode: 0 for adding, 1 for multiplying, FLT_MAX for low pass and 0
    // for inverted low pass.
    const struct
    {
        eBlendModeTypes m_eBlend;
        bool m_bInvert;
        float m_fValue;
    } cases[] = {{eBMT_Add, false, 0.0f},
                 {eBMT_Multiply, false, 1.0f},
                 {eBMT_LowPass, false, FLT_MAX},
                 {eBMT_LowPass, true, 0.0f}};
    for (const auto& c : cases) {
        // No case expects 0.5, so a slice that had been rendered after all would show in its red
        // value.
        CScriptedLight* card = AddLight({0.5f, 0.5f, 0.5f, 1.0f});
        card->m_bRenderToCard = true;
        card->m_eBlend = c.m_eBlend;
        card->m_bInvert = c.m_bInvert;
    }
    const auto slices = RunCanvasJob(false, true);
    // An ASSERT, since the loop below indexes four entries. Slices come in the order the lights
    // were added, so slice i belongs to case i.
    ASSERT_EQ(slices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(slices[i].second.r, cases[i].m_fValue) << i;
        // Alpha takes the neutral value as well: 0 for an adding light, not an opaque 1.
        EXPECT_EQ(slices[i].second.a, cases[i].m_fValue) << i;
    }
    // Right pixels alone could hide wasted work, so the paint counts must show that no light was
    // drawn.
    for (CScriptedLight* light : m_vLights)
        EXPECT_EQ(light->m_nPaints, 0);
}

TEST_F(CManagerFixture, ProductionSkipsCardLights)
{
    CScriptedLight* plain = AddLight({0.25f, 0.25f, 0.25f, 1.0f});
    CScriptedLight* card = AddLight({1, 1, 1, 1});
    card->m_bRenderToCard = true;
    CProductionRenderParameters parameters;
    CRenderJob* job = NewProduction(parameters, "");
    // NewProduction's job would otherwise go through a temporary file. Memory output keeps the
    // image in the job, where the callback can read it.
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    CCacheColour first{};
    m_Requester.m_OnComplete = [&](CRenderJob& done) { first = done.GetOutputImage()[0]; };
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_GT(plain->m_nPaints, 0);
    EXPECT_EQ(card->m_nPaints, 0);
    // The plain light's colour alone; any share of the white card would raise it above 0.25.
    EXPECT_EQ(first.r, 0.25f);
}

// An area-light job renders straight into its own square target, which the manager frees.
TEST_F(CManagerFixture, CardJobRendersIntoItsTarget)
{
    CScriptedLight* light = AddLight({0.5f, 0.5f, 0.5f, 1.0f});
    auto* job = new CRenderJob(m_Requester, &m_Manager);
    // The type decides how the job runs and the kind what it may replace; they are separate fields
    // and both have to be set.
    job->m_eJobType = JT_AREA_LIGHT_RENDER;
    job->m_nDuplicateKind = JT_AREA_LIGHT_RENDER;
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
    job->m_pNode = light;
    // No InitialiseSize call is needed, because a job of this type takes its size from its target,
    // here 24 x 24 rather than twice as wide as high.
    job->m_pTargetRenderData = new CLiveRenderSettingsAreaLight(24, 100, true, true, nullptr, false);
    // Hands the target over to be freed with the job. It must stay unset for targets on the stack,
    // as in the canvas tests.
    job->m_bOwnsTarget = true;
    CCacheColour last{};
    m_Requester.m_OnComplete = [&](CRenderJob& done) {
        // Index 575, the last pixel of the square, is reached only if the final row was rendered
        // to its end. It is copied here because the target does not outlive the job.
        last = done.m_pTargetRenderData->GetImage()[24 * 24 - 1];
    };
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(last.r, 0.5f);
}

} // namespace
