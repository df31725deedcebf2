// Every render request of the controller builds its job and queues it on the right manager.
#include "RenderControllerFixture.h"

#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace
{
// Adds a canvas, production parameters and two lit lights to the started controller: 7 renders to
// a card, 8 does not. Tests that expect two nodes in a job's list count exactly these.
class RenderRequestsTest : public RenderControllerTest
{
public:
    void SetUp() override
    {
        // Must run first, because the managers, the lights and the card resolution all need the
        // started controller.
        RenderControllerTest::SetUp();
        // Paused managers keep every job queued, so the test can read it.
        for (CRenderManager* manager : Managers())
            manager->PauseJobManager();
        m_canvas.Initialise(400, 0.25f, 0.0f, 0.5f, false);
        m_pCard = AddLight(7, true);
        m_pPlain = AddLight(8);
        // Supplies the side expected of preview cards, whose table rows leave the size at 0. The
        // export resolution set next is what a production card is expected to use instead.
        m_pController->QueryProxyCardResolution(m_nCardSide);
        Project().m_nCardExportResolution = 24;
        Project().m_strExportColourSpace = "linear";
        // Odd on purpose: the production rows expect it to be rounded down to 4096, with a height
        // of 2048, while the job's copy of the parameters keeps 4097.
        m_parameters.m_nMapWidth = 4097;
        m_parameters.m_strColourSpace = "sRGB";
    }

    // Both the pausing in SetUp and the count in Queued go through this list, so a manager left
    // out of it would neither hold its jobs nor have them counted.
    std::vector<CRenderManager*> Managers()
    {
        return {&m_pController->GetMainRenderManager(), &m_pController->GetCanvasRenderManager(),
                &m_pController->GetLiveRenderManager()};
    }

    // Sums over all three managers, so a job that lands on the wrong one, or a second copy of it,
    // still shows up in the count.
    int Queued()
    {
        int count = 0;
        for (CRenderManager* manager : Managers())
            count += manager->GetQueueLength();
        return count;
    }

    // Requests go through the interface, so the tests exercise the signatures that callers of
    // IRenderManager see.
    IRenderManager& Requests() { return *m_pController; }

    // Canvas jobs point straight at this object instead of copying it. TearDown destroys the
    // controller before the fixture's members go, so the canvas outlives the controller.
    CLiveRenderSettings m_canvas{400, false};
    CProductionRenderParameters m_parameters;
    // Both lights belong to the project; these pointers only let a test name them in requests and
    // checks.
    CLNSuperLight* m_pCard = nullptr;
    CLNSuperLight* m_pPlain = nullptr;
    unsigned m_nCardSide = 0;
};

using Check = std::function<void(RenderRequestsTest&, const CRenderJob&)>;

// One row of the table: m_Request issues the request on the fixture, and the remaining fields are
// what the resulting job must hold. m_Check adds the expectations particular to that request and
// may be null.
struct CRequestCase
{
    const char* m_szName;
    std::function<CRenderJob*(RenderRequestsTest&)> m_Request;
    const char* m_szManager;
    unsigned m_nPurpose;
    unsigned m_nOutput;
    // Compared with the job's m_nDuplicateKind. Rows of the same sort of request share a value,
    // such as 5 for the three resizes, whereas the LightNode row expects the 77 it passed in
    // itself.
    unsigned m_nDuplicate;
    eJobType m_eType;
    // The size; 0 for the card side of the request.
    unsigned m_nWidth;
    // Tested for 0 separately from the width, though the rows that use 0 set both, as a card is
    // square.
    unsigned m_nHeight;
    Check m_Check;
};

const unsigned kPreview = CRenderJob::sm_nPurposePreview;
const unsigned kProduction = CRenderJob::sm_nPurposeProduction;
const unsigned kMemory = CRenderJob::sm_nOutputMemory;
const unsigned kFile = CRenderJob::sm_nOutputFile;
// Expected as the output kind of the resize rows, which name neither memory nor file.
const unsigned kUnset = CRenderJob::sm_nUnset;
// The canvas shows half of the map: its span is half a turn.
const float kHalfTurn = 3.14159274f;

// Canvas jobs: the target's span, the target itself, no colour space, channel 10.
Check Canvas(bool forRenderer, bool nodeList)
{
    // Captures by value because the returned check is stored in the table and runs long after this
    // call has ended.
    return [=](RenderRequestsTest& t, const CRenderJob& job) {
        EXPECT_FLOAT_EQ(job.m_fAngularWidth, kHalfTurn);
        EXPECT_EQ(job.m_pTargetRenderData, &t.m_canvas);
        EXPECT_FALSE(job.m_bOwnsTarget);
        EXPECT_EQ(job.m_bForRenderer, forRenderer);
        EXPECT_EQ(job.m_eDisplayedChannel, eCH_PremultipliedRGBA);
        EXPECT_TRUE(job.m_strColourSpace.empty());
        // Two is the number of lights added by SetUp; a slice carries its single light in m_pNode
        // and leaves the list empty.
        EXPECT_EQ(job.m_vecNodeList.size(), nodeList ? 2u : 0u);
    };
}

// Card jobs: a card of their own for the light, for the renderer, in the export colour space.
Check Card(bool production)
{
    return [=](RenderRequestsTest& t, const CRenderJob& job) {
        EXPECT_EQ(job.m_pNode, t.m_pCard);
        EXPECT_FLOAT_EQ(job.m_fAngularWidth, 0.0f);
        EXPECT_EQ(job.m_strColourSpace, "linear");
        EXPECT_TRUE(job.m_bForRenderer);
        // The opposite of a canvas job: the card was made for this request alone, so the job is
        // responsible for it.
        EXPECT_TRUE(job.m_bOwnsTarget);
        const auto* card =
            dynamic_cast<const CLiveRenderSettingsAreaLight*>(job.m_pTargetRenderData);
        // Leaves the check at once when the target is of another type, since the lines below read
        // through the pointer.
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetLightNodeId(), 7u);
        EXPECT_TRUE(card->GetRenderToCard());
        // Live is expected of the production card and not of the canvas preview card.
        EXPECT_EQ(card->IsLive(), production);
        EXPECT_EQ(card->GetWidth(), static_cast<int>(job.m_nWidth));
        // A production card owns a copy of the render's settings.
        EXPECT_EQ(job.m_pProductionParameters != nullptr, production);
        if (production)
        {
            // A different address with the same width shows a real copy, so later changes to the
            // caller's parameters do not reach the queued job.
            EXPECT_NE(job.m_pProductionParameters.get(), &t.m_parameters);
            EXPECT_EQ(job.m_pProductionParameters->m_nMapWidth, t.m_parameters.m_nMapWidth);
        }
        if (production)
        {
            EXPECT_EQ(job.m_strRawTempFolder, t.RawFolder());
            // The folder has to exist already when the request returns, although the paused
            // manager has not started the job.
            EXPECT_TRUE(QFileInfo(QString::fromStdString(t.RawFolder())).isDir());
        }
        else
        {
            EXPECT_TRUE(card->GetForce());
            EXPECT_TRUE(job.m_bForceAllNodes);
        }
    };
}

// Joins the prepared fixture to a table row. Each row gets a fresh fixture, so a request may alter
// its members without affecting the others.
class RenderRequestTable : public RenderRequestsTest,
                           public ::testing::WithParamInterface<CRequestCase>
{
};

TEST_P(RenderRequestTable, BuildsTheJobOnItsManager)
{
    const CRequestCase& c = GetParam();
    CRenderJob* job = c.m_Request(*this);
    // Stops here on a refused request, because every later line reads the job. The same holds for
    // the manager pointer below.
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(Queued(), 1);
    ASSERT_NE(job->m_pManager, nullptr);
    EXPECT_EQ(job->m_pManager->GetName(), c.m_szManager);
    // Together with the total of 1 above, this shows that the job sits in the queue of the manager
    // it names and in no other.
    EXPECT_EQ(job->m_pManager->GetQueueLength(), 1);
    EXPECT_EQ(job->m_pRequester, &m_requester);
    EXPECT_EQ(job->m_nPurpose, c.m_nPurpose);
    EXPECT_EQ(job->m_nOutputKind, c.m_nOutput);
    EXPECT_EQ(job->m_nDuplicateKind, c.m_nDuplicate);
    EXPECT_EQ(job->m_eJobType, c.m_eType);
    // Read after the request has run, so a row can still change m_nCardSide inside its request, as
    // ProductionCard does.
    EXPECT_EQ(job->m_nWidth, c.m_nWidth ? c.m_nWidth : m_nCardSide);
    EXPECT_EQ(job->m_nHeight, c.m_nHeight ? c.m_nHeight : m_nCardSide);
    if (c.m_Check)
        c.m_Check(*this, *job);
}

const CRequestCase kRequests[] = {
    {"CanvasAtTheTargetHeight",
     [](RenderRequestsTest& t) {
         return t.Requests().RequestCanvasRender(t.m_requester, JT_CANVAS_UPDATE, t.m_canvas,
                                                 false, true);
     },
     "Canvas Render Manager", kPreview, kMemory, 3, JT_CANVAS_UPDATE, 800, 400,
     [](RenderRequestsTest& t, const CRenderJob& job) {
         // Runs the shared canvas checks first and then adds the one that only this row needs: its
         // final argument asks for all nodes to be forced.
         Canvas(false, true)(t, job);
         EXPECT_TRUE(job.m_bForceAllNodes);
     }},
    {"CanvasForTheRenderer",
     [](RenderRequestsTest& t) {
         // Only the renderer flag moves the job from the canvas manager to the live one; size,
         // purpose and duplicate kind stay as in the row above.
         return t.Requests().RequestCanvasRender(t.m_requester, JT_CANVAS_UPDATE, t.m_canvas,
                                                 true, false);
     },
     "Live Render Manager", kPreview, kMemory, 3, JT_CANVAS_UPDATE, 800, 400,
     Canvas(true, true)},
    {"CanvasOfAGivenHeight",
     [](RenderRequestsTest& t) {
         // The given height replaces the canvas's own 400, and the width follows at twice the
         // height: 128 gives 256 x 128.
         return t.Requests().RequestSpecificSizeCanvasRender(t.m_requester, JT_CANVAS_UPDATE,
                                                             t.m_canvas, false, 128, false);
     },
     "Canvas Render Manager", kPreview, kMemory, 3, JT_CANVAS_UPDATE, 256, 128,
     Canvas(false, true)},
    {"CanvasSlice",
     [](RenderRequestsTest& t) {
         // Uses the light without a card, and expects a duplicate kind of 4 where whole canvas
         // updates have 3.
         return t.Requests().RequestCanvasSliceRender(t.m_requester, JT_CANVAS_SLICE_UPDATE,
                                                      t.m_canvas, false, t.m_pPlain);
     },
     "Canvas Render Manager", kPreview, kMemory, 4, JT_CANVAS_SLICE_UPDATE, 800, 400,
     [](RenderRequestsTest& t, const CRenderJob& job) {
         Canvas(false, false)(t, job);
         EXPECT_EQ(job.m_pNode, t.m_pPlain);
     }},
    {"CanvasSliceForTheRenderer",
     [](RenderRequestsTest& t) {
         return t.Requests().RequestCanvasSliceRender(t.m_requester, JT_CANVAS_SLICE_UPDATE,
                                                      t.m_canvas, true, t.m_pPlain);
     },
     "Live Render Manager", kPreview, kMemory, 4, JT_CANVAS_SLICE_UPDATE, 800, 400,
     Canvas(true, false)},
    {"CanvasCard",
     [](RenderRequestsTest& t) {
         // No job type or size is passed in: the request picks JT_AREA_LIGHT_RENDER itself, and
         // the size comes from the card side queried in SetUp.
         return t.Requests().RequestCanvasAreaLightRender(t.m_requester, t.m_pCard, true);
     },
     "Live Render Manager", kPreview, kMemory, 8, JT_AREA_LIGHT_RENDER, 0, 0, Card(false)},
    {"ProductionMapToFileOfEvenWidth",
     [](RenderRequestsTest& t) {
         return t.Requests().RequestProductionRender(t.m_requester, JT_PRODUCTION_RENDER,
                                                     t.m_parameters);
     },
     "Main Render Manager", kProduction, kFile, 6, JT_PRODUCTION_RENDER, 4096, 2048,
     [](RenderRequestsTest& t, const CRenderJob& job) {
         EXPECT_EQ(job.m_vecNodeList.size(), 2u);
         EXPECT_EQ(job.m_strColourSpace, "sRGB");
         ASSERT_NE(job.m_pProductionParameters, nullptr);
         EXPECT_NE(job.m_pProductionParameters.get(), &t.m_parameters);
         EXPECT_EQ(job.m_pProductionParameters->m_nMapWidth, t.m_parameters.m_nMapWidth);
         EXPECT_EQ(job.m_eDisplayedChannel, eCH_PremultipliedRGBA);
         EXPECT_EQ(job.m_strRawTempFolder, t.RawFolder());
         EXPECT_TRUE(QFileInfo(QString::fromStdString(t.RawFolder())).isDir());
     }},
    {"ProductionMapToTheHost",
     [](RenderRequestsTest& t) {
         // This output type turns the expected output from file to memory, and with it no raw
         // folder is set on the job.
         t.m_parameters.m_nOutputFileType = 2;
         return t.Requests().RequestProductionRender(t.m_requester, JT_PRODUCTION_RENDER,
                                                     t.m_parameters);
     },
     "Main Render Manager", kProduction, kMemory, 6, JT_PRODUCTION_RENDER, 4096, 2048,
     [](RenderRequestsTest&, const CRenderJob& job) {
         EXPECT_TRUE(job.m_strRawTempFolder.empty());
     }},
    {"ProductionCard",
     [](RenderRequestsTest& t) {
         // Matches the export resolution set in SetUp, so the zero sizes of this row stand for 24
         // x 24 and not for the preview card side.
         t.m_nCardSide = 24;
         return t.Requests().RequestProductionAreaLightRender(t.m_requester, t.m_pCard,
                                                              t.m_parameters);
     },
     "Live Render Manager", kProduction, kFile, 8, JT_AREA_LIGHT_RENDER, 0, 0, Card(true)},
    {"LightNode",
     [](RenderRequestsTest& t) {
         // Static, so the four values are still there when the check reads the job's mask after
         // this lambda has returned.
         static const int mask[4] = {1, 0, 1, 0};
         // Every argument has a distinctive value, so two of them swapped on their way into the
         // job would be noticed.
         return t.Requests().RequestLightNodeRender(t.m_requester, 77, JT_NODE_PREVIEW, 90, 60,
                                                    *t.m_pPlain, "space", "view", "display",
                                                    2.5f, mask, eCH_Green, true);
     },
     "Main Render Manager", kPreview, kMemory, 77, JT_NODE_PREVIEW, 90, 60,
     [](RenderRequestsTest& t, const CRenderJob& job) {
         EXPECT_EQ(job.m_pNode, t.m_pPlain);
         EXPECT_EQ(job.m_strColourSpace, "space");
         EXPECT_EQ(job.m_strViewName, "view");
         EXPECT_EQ(job.m_strDisplayName, "display");
         EXPECT_FLOAT_EQ(job.m_fExposure, 2.5f);
         EXPECT_EQ(std::vector<int>(job.m_anChannelMask, job.m_anChannelMask + 4),
                   std::vector<int>({1, 0, 1, 0}));
         EXPECT_EQ(job.m_eDisplayedChannel, eCH_Green);
         EXPECT_TRUE(job.m_bDisplayImage);
     }},
    {"CanvasResize",
     [](RenderRequestsTest& t) {
         // The new height of 100 gives 200 x 100, the same two to one shape as the canvas renders.
         return t.Requests().RequestCanvasResize(t.m_requester, 100, true, t.m_canvas);
     },
     "Canvas Render Manager", kPreview, kUnset, 5, JT_RESIZE_REQUEST, 200, 100,
     [](RenderRequestsTest& t, const CRenderJob& job) {
         EXPECT_EQ(job.m_pTargetRenderData, &t.m_canvas);
     }},
    {"ProxyResizeForTheRenderer",
     [](RenderRequestsTest& t) {
         // The last argument chooses the manager: true queues on the live one, false in the next
         // row on the canvas one.
         return t.Requests().RequestProxyResize(t.m_requester, 100, t.m_canvas, true);
     },
     "Live Render Manager", kPreview, kUnset, 5, JT_RESIZE_REQUEST, 200, 100, nullptr},
    {"ProxyResizeForTheCanvas",
     [](RenderRequestsTest& t) {
         return t.Requests().RequestProxyResize(t.m_requester, 100, t.m_canvas, false);
     },
     "Canvas Render Manager", kPreview, kUnset, 5, JT_RESIZE_REQUEST, 200, 100, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Requests, RenderRequestTable, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<CRequestCase>& info) {
                             // The row's name becomes the end of the test's name, so it must be
                             // unique in the table and use only letters, digits and underscores.
                             return std::string(info.param.m_szName);
                         });

// A null light is answered with null by each request that takes a light pointer, and nothing
// reaches a queue.
TEST_F(RenderRequestsTest, RequestsWithoutANodeBuildNothing)
{
    EXPECT_EQ(Requests().RequestCanvasSliceRender(m_requester, JT_CANVAS_SLICE_UPDATE, m_canvas,
                                                  false, nullptr),
              nullptr);
    EXPECT_EQ(Requests().RequestCanvasAreaLightRender(m_requester, nullptr, false), nullptr);
    EXPECT_EQ(Requests().RequestProductionAreaLightRender(m_requester, nullptr, m_parameters),
              nullptr);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(RenderRequestsTest, RefusedJobIsAnsweredAsNullAndItsRequesterHearsTheFailure)
{
    m_parameters.m_nMapWidth = 1; // 0 x 0 after rounding down to an even width
    EXPECT_EQ(Requests().RequestProductionRender(m_requester, JT_PRODUCTION_RENDER, m_parameters),
              nullptr);
    // Checked straight after the call: the failure is reported before the request returns, and
    // only once.
    EXPECT_EQ(m_requester.m_nFailed, 1);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(RenderRequestsTest, CanvasCardsOfLightsThatRenderOrOfAllCardLightsWhenForced)
{
    // Leaves three lights: 7 is lit with a card, 8 has no card, and 9 has a card but is switched
    // off. Without force only 7 qualifies, hence one queued job.
    AddLight(9, true, false);
    EXPECT_TRUE(Requests().RequestCanvasAreaLightRenders(m_requester, false));
    CRenderManager& live = m_pController->GetLiveRenderManager();
    EXPECT_EQ(live.GetQueueLength(), 1);
    // Forced: the switched-off card light too; the lit one replaces its queued card.
    EXPECT_TRUE(Requests().RequestCanvasAreaLightRenders(m_requester, true));
    // Force brings in 9, while 7 is requested again. Its new job takes the place of the waiting
    // one, so the queue holds two jobs and not three.
    EXPECT_EQ(live.GetQueueLength(), 2);
    // The replaced job of light 7 is reported to its requester as skipped, not as failed.
    EXPECT_EQ(m_requester.m_nSkipped, 1);
    EXPECT_EQ(Queued(), 2);
}

TEST_F(RenderRequestsTest, NoCanvasCardsWithoutCardLights)
{
    // Light 8 never had a card, so this leaves no card light at all. Even a forced request then
    // answers false.
    m_pCard->m_RenderableNodeData.m_bRenderToCard = false;
    EXPECT_FALSE(Requests().RequestCanvasAreaLightRenders(m_requester, true));
    EXPECT_EQ(Queued(), 0);
}

// Only the report of the production job the render waits for ends the wait: a preview, or a
// production job it does not wait for (a cancelled one reporting late), changes nothing,
// whether skipped, failed or complete.
TEST_F(RenderRequestsTest, ReportsOfJobsTheRenderDoesNotWaitForChangeNothing)
{
    int outcomes = 0;
    QObject::connect(m_pController.get(), &CMainUI::itemProductionRenderComplete,
                     [&outcomes] { ++outcomes; });
    for (const unsigned purpose :
         {CRenderJob::sm_nPurposePreview, CRenderJob::sm_nPurposeProduction})
    {
        // Built directly and never requested, so the controller cannot be waiting for it. The
        // production round shows that a matching purpose alone is not enough to end a wait.
        CRenderJob job(*m_pController, &m_pController->GetMainRenderManager());
        job.m_nPurpose = purpose;
        // The controller is itself a requester, so the reports can be delivered by hand, without
        // any manager running the job.
        m_pController->RenderSkipped(&job);
        m_pController->RenderFailed(&job);
        m_pController->RenderComplete(&job);
    }
    EXPECT_EQ(outcomes, 0);
}
} // namespace
