#include "RenderFakes.h"
#include "QtMessageLog.h"
#include "ThreadLimit.h"

#include "core/CWorkerPool.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

constexpr CCacheColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr CCacheColour kGreen{0.0f, 1.0f, 0.0f, 1.0f};

class RenderManagerTest : public CManagerFixture
{
};

TEST_F(RenderManagerTest, PreviewRunsOnThePoolAndReachesItsRequesterWithItsPixels)
{
    CScriptedLight* light = AddLight({0.5f, 0.25f, 0.0f, 1.0f});
    CRenderJob* job = NewPreview(light, 8, 50);
    job->m_fExposure = 2.0f;
    job->m_bDisplayImage = true;
    job->m_eDisplayedChannel = eCH_Red;
    std::vector<CCacheColour> seen;
    std::vector<unsigned char> bytes;
    m_Requester.m_OnComplete = [&](CRenderJob& done) {
        seen.assign(done.GetOutputImage(), done.GetOutputImage() + 8 * 50);
        bytes.assign(done.m_pDisplayImage, done.m_pDisplayImage + 8 * 50 * 3);
    };
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    ASSERT_EQ(seen.size(), 400u);
    // The exposure processor doubled the colour in every band.
    for (const CCacheColour& p : seen) {
        EXPECT_FLOAT_EQ(p.r, 1.0f);
        EXPECT_FLOAT_EQ(p.g, 0.5f);
    }
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 127); // 0.5 x 1 x 255 = 127.5, truncated
    EXPECT_EQ(bytes[3 * 399], 255);
    EXPECT_FALSE(m_Manager.IsBusy());
    EXPECT_EQ(m_Manager.GetQueueLength(), 0);
}

// Where the system makes no thread (a process limit): a manager that has its job thread renders
// its jobs, the bands on that thread alone; one that cannot make its job thread refuses to start,
// naming itself, where a thread pool that never made its thread would hold its jobs for ever.
TEST_F(RenderManagerTest, UnderAProcessLimitJobsRunOrTheManagerRefusesToStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run as a user of its own under a process limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!LeaveRoomForThreads(0) || !BecomeAUserOfItsOwn())
                std::_Exit(3);
            const bool added = m_Manager.AddRenderJob(NewPreview(AddLight(kRed)));
            const bool rendered = added && WaitForEvents(1) && m_Requester.Kinds() == "C";
            CRecordingManager other(m_Test.m_Project, "Preview Render Manager", m_Conversion);
            std::string refusal = "none";
            try {
                other.Startup();
            } catch (const std::system_error& error) {
                refusal = error.what();
            }
            std::fprintf(stderr, "rendered %d; refused: %s\n", rendered, refusal.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "rendered 1; refused: Preview Render Manager: Resource temporarily unavailable");
}

// A newer canvas job replaces the waiting one, which is reported skipped and freed.
TEST_F(RenderManagerTest, NewerCanvasJobReplacesAQueuedOne)
{
    AddLight(kRed);
    CLiveRenderSettings target(16, false);
    m_Manager.PauseJobManager();
    CRenderJob* older = NewCanvasJob(target);
    CRenderJob* newer = NewCanvasJob(target);
    const unsigned olderId = older->m_nUniqueId;
    ASSERT_TRUE(m_Manager.AddRenderJob(older));
    ASSERT_TRUE(m_Manager.AddRenderJob(newer));
    EXPECT_EQ(m_Requester.Kinds(), "S");
    EXPECT_EQ(m_Requester.m_vEvents[0].m_nJobId, olderId);
    EXPECT_EQ(m_Manager.GetQueueLength(), 1);
    m_Manager.UnpauseRenderManager();
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_Requester.Kinds(), "SC");
}

// A slice job renders into a slice of its own and leaves the map it is meant for as it was.
TEST_F(RenderManagerTest, SliceJobLeavesItsTargetMapAsItWas)
{
    CScriptedLight* light = AddLight(kRed);
    CLiveRenderSettings target(16, false);
    const size_t pixels = size_t(target.GetWidth()) * target.GetHeight();
    std::fill_n(target.GetImage(), pixels, CCacheColour{0.25f, 0.5f, 0.75f, 1.0f});
    CRenderJob* job = NewPreview(light);
    job->m_eJobType = JT_CANVAS_SLICE_UPDATE;
    job->m_nDuplicateKind = JT_CANVAS_SLICE_UPDATE;
    job->m_pTargetRenderData = &target;
    job->InitialiseSize(target.GetHeight());
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    EXPECT_TRUE(std::all_of(target.GetImage(), target.GetImage() + pixels,
                            [](const CCacheColour& p) {
                                return p.r == 0.25f && p.g == 0.5f && p.b == 0.75f && p.a == 1.0f;
                            }));
}

// A slice job of the target's present size renders into the target's spare slice, cleared
// first as fresh memory is (to the blend's neutral value): what the light does not draw (a card
// light draws nothing on the renderer map, a light of part of the map leaves the rest) holds
// nothing of the old slice.
TEST_F(RenderManagerTest, SliceJobRendersIntoTheTargetsClearedSpareSlice)
{
    // Two bands of 32 rows.
    CRowBandRule::SetIdealThreadCount(4);
    const struct
    {
        const char* m_pName;
        bool m_bCard;
        eBlendModeTypes m_eMode;
        float m_fNeutral;
    } cases[] = {{"card light", true, eBMT_Add, 0.0f},
                 {"light of the first band", false, eBMT_Add, 0.0f},
                 {"multiplying light of the first band", false, eBMT_Multiply, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pName);
        const bool card = c.m_bCard;
        CScriptedLight* light = AddLight(kRed);
        light->m_eBlend = c.m_eMode;
        light->m_bRenderToCard = card;
        light->m_bFirstBandOnly = !card;
        CLiveRenderSettings target(64, false);
        const size_t pixels = size_t(target.GetWidth()) * target.GetHeight();
        CLNSuperLight holder(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
        auto* spare = new CCacheColour[pixels];
        std::fill_n(spare, pixels, kGreen);
        ASSERT_TRUE(target.AddNodeSlice(&holder, spare, eBMT_Add, target.GetGeneration()));
        ASSERT_TRUE(target.ReplaceNodeSlice(&holder, new CCacheColour[pixels](),
                                            target.GetGeneration()));
        CRenderJob* job = NewPreview(light);
        job->m_eJobType = JT_CANVAS_SLICE_UPDATE;
        job->m_nDuplicateKind = JT_CANVAS_SLICE_UPDATE;
        job->m_pTargetRenderData = &target;
        job->m_bForRenderer = true;
        job->InitialiseSize(target.GetHeight());
        std::vector<CCacheColour> seen;
        const CCacheColour* output = nullptr;
        m_Requester.m_OnComplete = [&](CRenderJob& done) {
            output = done.GetOutputImage();
            seen.assign(output, output + pixels);
        };
        const size_t events = m_Requester.m_vEvents.size();
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
        ASSERT_TRUE(WaitForEvents(events + 1));
        EXPECT_EQ(output, spare);
        ASSERT_EQ(seen.size(), pixels);
        const auto clear = [&c](const CCacheColour& p) {
            return p.r == c.m_fNeutral && p.g == c.m_fNeutral && p.b == c.m_fNeutral &&
                   p.a == c.m_fNeutral;
        };
        const auto red = [](const CCacheColour& p) {
            return p.r == 1.0f && p.g == 0.0f && p.b == 0.0f && p.a == 1.0f;
        };
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(),
                                [&](const CCacheColour& p) { return clear(p) || red(p); }));
        EXPECT_EQ(red(seen.front()), !card);
        EXPECT_TRUE(clear(seen.back()));
        EXPECT_EQ(target.TakeSpareSlice(pixels), nullptr);
    }
    CRowBandRule::SetIdealThreadCount(0);
}

// A slice is one light's part of one map: a newer slice job replaces only the queued or running
// one of its light and map, so back-to-back edits of several lights leave none without a slice.
TEST_F(RenderManagerTest, SliceJobGivesWayOnlyToOneOfItsOwnLightAndMap)
{
    CGate gate;
    const std::unique_ptr<CGate, void (*)(CGate*)> opener(&gate, [](CGate* g) { g->Open(); });
    CScriptedLight* first = AddLight(kRed);
    first->m_pGate = &gate;
    CScriptedLight* second = AddLight(kGreen);
    CLiveRenderSettings map(16, false);
    CLiveRenderSettings other(16, false);
    const auto slice = [this](CLightNodeBase* light, CLiveRenderSettings& target) {
        CRenderJob* job = NewPreview(light);
        job->m_eJobType = JT_CANVAS_SLICE_UPDATE;
        job->m_nDuplicateKind = JT_CANVAS_SLICE_UPDATE;
        job->m_pTargetRenderData = &target;
        job->InitialiseSize(target.GetHeight());
        return job;
    };
    CRenderJob* running = slice(first, map);
    ASSERT_TRUE(m_Manager.AddRenderJob(running));
    ASSERT_TRUE(gate.WaitForArrival());
    CRenderJob* queued = slice(second, map);
    const unsigned queuedId = queued->m_nUniqueId;
    for (CRenderJob* job : {queued, slice(first, other), slice(second, other)})
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
    EXPECT_FALSE(running->m_bCancelled);
    EXPECT_EQ(m_Requester.Kinds(), "");
    EXPECT_EQ(m_Manager.GetQueueLength(), 4);

    // The same light and map again: the queued one gives way, the running one stops.
    ASSERT_TRUE(m_Manager.AddRenderJob(slice(second, map)));
    ASSERT_EQ(m_Requester.Kinds(), "S");
    EXPECT_EQ(m_Requester.m_vEvents[0].m_nJobId, queuedId);
    ASSERT_TRUE(m_Manager.AddRenderJob(slice(first, map)));
    EXPECT_TRUE(running->m_bCancelled);
    gate.Open();
    ASSERT_TRUE(WaitForEvents(6));
    EXPECT_EQ(m_Requester.Kinds(), "SSCCCC");
}

TEST_F(RenderManagerTest, ForcedCanvasJobIsNotReplacedByAPlainOne)
{
    AddLight(kRed);
    CLiveRenderSettings target(16, false);
    m_Manager.PauseJobManager();
    CRenderJob* forced = NewCanvasJob(target);
    forced->m_bForceAllNodes = true;
    ASSERT_TRUE(m_Manager.AddRenderJob(forced));
    ASSERT_TRUE(m_Manager.AddRenderJob(NewCanvasJob(target)));
    EXPECT_EQ(m_Requester.Kinds(), "");
    EXPECT_EQ(m_Manager.GetQueueLength(), 2);
}

// Forced jobs asked for faster than they run do not pile up: a newer forced job of the same map
// replaces the queued one, while the running one finishes, so the map still updates. A forced
// job of another map stays.
TEST_F(RenderManagerTest, NewerForcedCanvasJobReplacesTheQueuedForcedJobOfItsMap)
{
    CGate gate;
    // A failed check must not leave the running job at the gate for the fixture to wait on.
    const std::unique_ptr<CGate, void (*)(CGate*)> opener(&gate, [](CGate* g) { g->Open(); });
    AddLight(kRed)->m_pGate = &gate;
    CLiveRenderSettings target(16, false);
    CLiveRenderSettings other(16, false);
    const auto forced = [this](CLiveRenderSettings& map) {
        CRenderJob* job = NewCanvasJob(map);
        job->m_bForceAllNodes = true;
        return job;
    };
    CRenderJob* running = forced(target);
    ASSERT_TRUE(m_Manager.AddRenderJob(running));
    ASSERT_TRUE(gate.WaitForArrival());
    CRenderJob* queued = forced(target);
    const unsigned queuedId = queued->m_nUniqueId;
    ASSERT_TRUE(m_Manager.AddRenderJob(queued));
    CRenderJob* otherMap = forced(other);
    ASSERT_TRUE(m_Manager.AddRenderJob(otherMap));
    EXPECT_EQ(m_Requester.Kinds(), "");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_Manager.AddRenderJob(forced(target)));
    EXPECT_FALSE(running->m_bCancelled);
    EXPECT_FALSE(otherMap->m_bCancelled);
    EXPECT_EQ(m_Manager.GetQueueLength(), 3);
    ASSERT_EQ(m_Requester.Kinds(), "SSSSSSSSSS");
    EXPECT_EQ(m_Requester.m_vEvents[0].m_nJobId, queuedId);
    const unsigned runningId = running->m_nUniqueId;
    gate.Open();
    ASSERT_TRUE(WaitForEvents(13));
    EXPECT_EQ(m_Requester.Kinds(), "SSSSSSSSSSCCC");
    EXPECT_EQ(m_Requester.m_vEvents[10].m_nJobId, runningId);
}

// A production job waits for the head of the queue and production jobs queued before it, not
// for the previews queued before it: the user waits on it.
TEST_F(RenderManagerTest, ProductionJobGoesAheadOfQueuedPreviews)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CProductionRenderParameters parameters;
    CScriptedLight* light = AddLight(kRed);
    CLiveRenderSettings target(16, false);
    m_Manager.PauseJobManager();
    CRenderJob* head = NewPreview(light);
    CRenderJob* canvas = NewCanvasJob(target);
    CRenderJob* production = NewProduction(parameters, folder.path().toStdString());
    CRenderJob* preview = NewPreview(light);
    preview->m_nDuplicateKind = JT_LIST_PREVIEW;
    std::vector<unsigned> order;
    for (CRenderJob* job : {head, canvas, production, preview}) {
        order.push_back(job->m_nUniqueId);
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
    }
    unsigned index = 0;
    EXPECT_EQ(m_Manager.GetJobFromJobList(order[2], index), production);
    EXPECT_EQ(index, 1u);
    m_Manager.UnpauseRenderManager();
    ASSERT_TRUE(WaitForEvents(4));
    std::vector<unsigned> outcomes;
    for (const CRecordingRequester::CEvent& event : m_Requester.m_vEvents)
        outcomes.push_back(event.m_nJobId);
    EXPECT_EQ(outcomes, (std::vector<unsigned>{order[0], order[2], order[1], order[3]}));
    EXPECT_EQ(m_Requester.Kinds(), "CCCC");
}

// A running duplicate ends with the light it is on and is reported skipped, not complete: its
// few slices are no result. Then the newer job runs.
TEST_F(RenderManagerTest, RunningDuplicateStopsAfterItsCurrentLight)
{
    CGate gate;
    CScriptedLight* first = AddLight(kRed);
    AddLight(kGreen);
    AddLight(kRed);
    first->m_pGate = &gate;
    CLiveRenderSettings target(16, false);
    std::vector<size_t> sliceCounts;
    m_Requester.m_OnComplete = [&](CRenderJob& done) {
        sliceCounts.push_back(done.m_vecSliceList.size());
    };
    CRenderJob* running = NewCanvasJob(target);
    ASSERT_TRUE(m_Manager.AddRenderJob(running));
    ASSERT_TRUE(gate.WaitForArrival());
    ASSERT_TRUE(m_Manager.AddRenderJob(NewCanvasJob(target)));
    EXPECT_TRUE(running->m_bCancelled);
    EXPECT_EQ(m_Manager.GetQueueLength(), 2);
    gate.Open();
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_Requester.Kinds(), "SC");
    EXPECT_EQ(sliceCounts, (std::vector<size_t>{3}));
}

TEST_F(RenderManagerTest, PurgeKeepsTheHeadAndFailsDroppedProductionJobs)
{
    CProductionRenderParameters parameters;
    AddLight(kRed);
    m_Manager.PauseJobManager();
    CRenderJob* head = NewPreview(m_vLights[0]);
    CRenderJob* preview = NewPreview(m_vLights[0]);
    preview->m_nDuplicateKind = JT_LIST_PREVIEW;
    CRenderJob* production = NewProduction(parameters, "/nonexistent");
    const unsigned productionId = production->m_nUniqueId;
    for (CRenderJob* job : {head, preview, production})
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
    m_Manager.PurgeRenderQueue();
    EXPECT_EQ(m_Manager.GetQueueLength(), 1);
    unsigned index = 0;
    EXPECT_EQ(m_Manager.GetJobFromJobList(head->m_nUniqueId, index), head);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(m_Requester.Kinds(), "F");
    EXPECT_EQ(m_Requester.m_vEvents[0].m_nJobId, productionId);
}

// Each job queued logs the queue; a long queue by its first sixteen jobs and a count of the rest,
// so that queueing many lights' jobs does not log the square of their number.
TEST_F(RenderManagerTest, QueueLogListsAShortQueueWholeAndALongOneByItsHead)
{
    m_Manager.PauseJobManager();
    auto logLines = [](const CQtMessageLog& log) {
        std::vector<std::string> lines;
        bool inList = false;
        for (const std::string& line : log.m_vecLines) {
            if (line.rfind("Job list of", 0) == 0)
                inList = true;
            else if (inList && line.rfind("  ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    };
    for (int i = 0; i < 40; ++i) {
        CRenderJob* job = NewPreview(AddLight(kRed));
        // Kinds of their own, as the preset thumbnails have: no job replaces another.
        job->m_nDuplicateKind = 0xAB000000u | unsigned(i + 1);
        CQtMessageLog log;
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
        const std::vector<std::string> lines = logLines(log);
        if (i < 16) {
            EXPECT_EQ(lines.size(), size_t(i + 1));
        } else {
            ASSERT_EQ(lines.size(), 17u);
            EXPECT_EQ(lines.back(), "  ... and " + std::to_string(i + 1 - 16) + " more");
        }
        EXPECT_EQ(lines.front().rfind("  \"", 0), 0u);
    }
    m_Manager.PurgeRenderQueue();
}

// Pausing returns once the running task has ended; its successor waits for the unpause.
TEST_F(RenderManagerTest, PauseWaitsForThePoolAndHoldsTheNextJob)
{
    CGate gate;
    CScriptedLight* light = AddLight(kRed);
    light->m_pGate = &gate;
    CRenderJob* first = NewPreview(light);
    CRenderJob* second = NewPreview(light);
    second->m_nDuplicateKind = JT_LIST_PREVIEW;
    ASSERT_TRUE(m_Manager.AddRenderJob(first));
    ASSERT_TRUE(m_Manager.AddRenderJob(second));
    ASSERT_TRUE(gate.WaitForArrival());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    m_Manager.PauseJobManager();
    opener.join();
    // Every row of the first preview's one band.
    EXPECT_EQ(light->m_nPaints, 4);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Manager.GetQueueLength(), 1);
    EXPECT_EQ(m_Manager.GetCurrentJob(), nullptr);
    m_Manager.UnpauseRenderManager();
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(m_Requester.Kinds(), "CC");
}

TEST_F(RenderManagerTest, JobAfterShutdownIsQueuedButNotStarted)
{
    CScriptedLight* light = AddLight(kRed);
    m_Manager.Shutdown();
    ASSERT_TRUE(m_Manager.AddRenderJob(NewPreview(light)));
    EXPECT_EQ(m_Manager.GetQueueLength(), 1);
    EXPECT_EQ(m_Manager.GetCurrentJob(), nullptr);
    QTest::qWait(20);
    EXPECT_EQ(light->m_nPaints, 0);
    EXPECT_EQ(m_Requester.Kinds(), "");
}

// Shutdown cancels the running job and waits only for the rows under way: a large job does not
// hold up the program's end. Its requester hears nothing.
TEST_F(RenderManagerTest, ShutdownCancelsTheRunningJobAndWaitsOnlyForItsRowsUnderWay)
{
    CGate gate;
    CScriptedLight* light = AddLight(kRed);
    light->m_pGate = &gate;
    const unsigned rows = 64;
    CRenderJob* job = NewPreview(light, 8, rows);
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(gate.WaitForArrival());
    // The rows go on once the job is cancelled (or after ten seconds without a cancel), while
    // Shutdown waits for them.
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!job->m_bCancelled && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.Open();
    });
    m_Manager.Shutdown();
    opener.join();
    // A row of each band that had begun one; without the cancel, every row.
    EXPECT_LT(light->m_nPaints, static_cast<int>(rows) / 2);
    EXPECT_EQ(m_Manager.GetCurrentJob(), nullptr);
    EXPECT_EQ(m_Manager.GetQueueLength(), 0);
    EXPECT_EQ(m_Requester.Kinds(), "");
}

// Refused jobs are freed; only a production requester hears of it.
TEST_F(RenderManagerTest, RefusedJobsAreFreedAndProductionRequestersFail)
{
    CScriptedLight* light = AddLight(kRed);
    CRenderJob* noSize = NewPreview(light, 0, 4);
    EXPECT_FALSE(m_Manager.AddRenderJob(noSize));
    EXPECT_EQ(m_Requester.Kinds(), "");

    CProductionRenderParameters parameters;
    CRenderJob* withNode = NewProduction(parameters, "/tmp");
    withNode->m_pNode = light;
    EXPECT_FALSE(m_Manager.AddRenderJob(withNode));
    EXPECT_EQ(m_Requester.Kinds(), "F");
    EXPECT_EQ(m_Manager.GetQueueLength(), 0);
}

TEST_F(RenderManagerTest, ProductionJobReplacedByADuplicateFails)
{
    CProductionRenderParameters parameters;
    AddLight(kRed);
    m_Manager.PauseJobManager();
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(parameters, "/tmp")));
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(parameters, "/tmp")));
    EXPECT_EQ(m_Requester.Kinds(), "F");
}

struct FileOutputCase
{
    const char* m_szName;
    unsigned m_nFileType;
    int m_nProxyFormat;
    const char* m_szCalls;
    const char* m_szOutcome;
};

class RenderManagerFileOutputTest : public CManagerFixture,
                                    public testing::WithParamInterface<FileOutputCase>
{
};

// The temporary file is written, converted by the output file type and removed.
TEST_P(RenderManagerFileOutputTest, ConvertsByFileTypeAndRemovesTheTemporaryFile)
{
    const FileOutputCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AddLight({0.25f, 0.5f, 0.75f, 1.0f});
    m_Test.m_Project.m_eProxyImageFormat = static_cast<eExportFileTypes>(c.m_nProxyFormat);
    CProductionRenderParameters parameters;
    parameters.m_nOutputFileType = c.m_nFileType;
    bool temporaryExisted = false;
    m_Requester.m_OnComplete = [&](CRenderJob& done) {
        temporaryExisted = QFile::exists(QString::fromStdString(done.m_strTempOutputFile));
    };
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(parameters, folder.path().toStdString())));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Manager.m_strCalls, c.m_szCalls);
    EXPECT_EQ(m_Requester.Kinds(), c.m_szOutcome);
    EXPECT_FALSE(temporaryExisted);
    EXPECT_FALSE(QFile::exists(folder.filePath("PD-TMP.exr")));
}

INSTANTIATE_TEST_SUITE_P(
    Types, RenderManagerFileOutputTest,
    testing::Values(FileOutputCase{"Exr", 0, 0, "EXR;", "C"},
                    FileOutputCase{"Hdr", 1, 0, "HDR;", "C"},
                    FileOutputCase{"ProxyExr", 2, 0, "EXR;", "C"},
                    FileOutputCase{"ProxyHdr", 2, 1, "HDR;", "C"},
                    FileOutputCase{"ProxyUnknown", 2, 7, "", "F"},
                    FileOutputCase{"Unknown", 3, 0, "", "F"}),
    [](const testing::TestParamInfo<FileOutputCase>& info) { return info.param.m_szName; });

TEST_F(RenderManagerTest, FileJobWhoseTemporaryFileCannotBeOpenedFails)
{
    CProductionRenderParameters parameters;
    AddLight(kRed);
    ASSERT_TRUE(m_Manager.AddRenderJob(NewProduction(parameters, "/nonexistent/folder")));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "F");
    EXPECT_EQ(m_Manager.m_strCalls, "");
}

// Without a processor the job cannot run: completed at once as cancelled, so a memory job is
// reported complete with the image it has.
TEST_F(RenderManagerTest, JobWithoutAProcessorCompletesUnrendered)
{
    CScriptedLight* light = AddLight(kRed);
    m_Manager.SetColourProcessorBuilder(nullptr);
    ASSERT_TRUE(m_Manager.AddRenderJob(NewPreview(light)));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    EXPECT_EQ(light->m_nPaints, 0);
}

// The empty queue is told once, after the last job's requester heard its outcome: not between
// two jobs, not for a replaced job, also for a job that could not run.
TEST_F(RenderManagerTest, AnEmptyQueueIsToldOnceAfterTheLastOutcome)
{
    CScriptedLight* light = AddLight(kRed);
    std::vector<std::string> heardAtEmpty;
    QObject::connect(&m_Manager, &CRenderManager::signalQueueEmpty,
                     [&] { heardAtEmpty.push_back(m_Requester.Kinds()); });
    m_Manager.PauseJobManager();
    CRenderJob* replaced = NewPreview(light);
    CRenderJob* second = NewPreview(light);
    CRenderJob* third = NewPreview(light);
    third->m_nDuplicateKind = JT_LIST_PREVIEW;
    for (CRenderJob* job : {replaced, second, third})
        ASSERT_TRUE(m_Manager.AddRenderJob(job));
    EXPECT_TRUE(heardAtEmpty.empty());
    m_Manager.UnpauseRenderManager();
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(heardAtEmpty, (std::vector<std::string>{"SCC"}));

    m_Manager.SetColourProcessorBuilder(nullptr);
    ASSERT_TRUE(m_Manager.AddRenderJob(NewPreview(light)));
    EXPECT_EQ(heardAtEmpty, (std::vector<std::string>{"SCC", "SCCC"}));
}

TEST_F(RenderManagerTest, ResizeJobChangesTheTargetHeightOnThePool)
{
    CLiveRenderSettings target(16, false);
    target.SetName("Canvas");
    auto* job = new CRenderJob(m_Requester, &m_Manager);
    job->m_eJobType = JT_RESIZE_REQUEST;
    job->m_nDuplicateKind = JT_RESIZE_REQUEST;
    job->m_nPurpose = CRenderJob::sm_nPurposePreview;
    job->m_pTargetRenderData = &target;
    job->InitialiseSize(24);
    EXPECT_EQ(job->GetRenderWidth(), 32u);
    EXPECT_EQ(job->GetJobIdentifierText(), "Resize request 32 for Canvas");
    ASSERT_TRUE(m_Manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "C");
    EXPECT_EQ(target.GetHeight(), 24);
    EXPECT_EQ(target.GetWidth(), 48);
}

} // namespace

// Managers busy at once on a two-thread worker pool, as on a two-core machine: band workers
// start nested maps, yet no pool thread is left waiting for work that no thread can run.
TEST_F(RenderManagerTest, PreviewsOfSeveralManagersFinishOnASmallPool)
{
    struct CSmallPool
    {
        CSmallPool() { pool.SetThreadCount(2); CRowBandRule::SetIdealThreadCount(8); }
        ~CSmallPool() { pool.SetThreadCount(threads); CRowBandRule::SetIdealThreadCount(0); }
        CWorkerPool& pool = CWorkerPool::Shared();
        unsigned threads = pool.GetThreadCount();
    } smallPool;
    CRecordingManager thumbnails(m_Test.m_Project, "Thumbnail Render Manager", m_Conversion);
    CRecordingManager presets(m_Test.m_Project, "Preset Render Manager", m_Conversion);
    for (CRecordingManager* manager : {&thumbnails, &presets}) {
        manager->SetColourProcessorBuilder(&BuildExposureProcessor);
        manager->Startup();
    }
    CScriptedLight* light = AddLight({0.5f, 0.25f, 0.0f, 1.0f});
    constexpr unsigned kJobsPerManager = 4;
    for (unsigned i = 0; i < kJobsPerManager; ++i) {
        for (CRecordingManager* manager : {&m_Manager, &thumbnails, &presets}) {
            auto* job = new CRenderJob(m_Requester, manager);
            job->m_eJobType = manager == &m_Manager ? JT_NODE_PREVIEW : JT_LIST_PREVIEW;
            job->m_nDuplicateKind = 1000 + i; // none replaces another
            job->m_nPurpose = CRenderJob::sm_nPurposePreview;
            job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
            job->m_bDisplayImage = true;
            job->m_eDisplayedChannel = eCH_HSV;
            job->m_pNode = light;
            job->InitialiseSize(64, 200);
            ASSERT_TRUE(manager->AddRenderJob(job));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_Requester.m_vEvents.size() == 3 * kJobsPerManager; }, 60000));
    EXPECT_EQ(m_Requester.Kinds(), std::string(3 * kJobsPerManager, 'C'));
}
