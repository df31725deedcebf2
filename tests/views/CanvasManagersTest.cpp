// The canvas with real render managers: its jobs run on the managers' threads while the canvas
// pans, zooms, resizes and changes the renderer map's resolution.
#include "../scene/CNullRenderManager.h"
#include "CanvasTestSupport.h"

#include "render/CRenderManager.h"
#include "render/CRowBandRule.h"
#include "scene/lightnode/CCanvasFrame.h"
#include "scene/lightnode/CRenderJobChunk.h"
#include "scene/lightnode/IRenderJob.h"
#include "scene/project/CLightNodeLocker.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

class CNoFiles : public IOutputFileConversion
{
public:
    bool ExportRawDataToHdr(int, int, const CCacheColour*, const std::string&,
                            eRawFileFormatFlags) override
    {
        return false;
    }
    bool ExportRawDataToExr(int, int, const CCacheColour*, const std::string&,
                            eRawFileFormatFlags, unsigned) override
    {
        return false;
    }
    bool ExportRawDataToTiff(int, int, const CCacheColour*, const std::string&,
                             eRawFileFormatFlags, unsigned) override
    {
        return false;
    }
};

bool BuildIdentity(OCIO_NAMESPACE::ConstProcessorRcPtr& out, const char*, const char*,
                   const char*, float, const int*)
{
    out = OCIO_NAMESPACE::Config::CreateRaw()->getProcessor(
        OCIO_NAMESPACE::MatrixTransform::Create());
    return true;
}

// The canvas's requests as the controller builds them, queued on a canvas and a renderer
// manager of their own.
class CManagerRequests : public CNullRenderManager
{
public:
    explicit CManagerRequests(RUZOrAvaruziVazoridu& project)
        : m_rProject(project)
        , m_Canvas(project, "Canvas", m_Files)
        , m_Live(project, "Live", m_Files)
    {
        for (CRenderManager* manager : {&m_Canvas, &m_Live}) {
            manager->SetColourProcessorBuilder(&BuildIdentity);
            manager->Startup();
        }
    }

    // Neither manager has a job running or queued.
    bool Idle() const
    {
        return !m_Canvas.IsBusy() && !m_Live.IsBusy() && m_Canvas.GetQueueLength() == 0
            && m_Live.GetQueueLength() == 0;
    }

    int QueueLength(bool forRenderer) const
    {
        return (forRenderer ? m_Live : m_Canvas).GetQueueLength();
    }

    int CanvasResizes() const { return m_nCanvasResizes; }

    CRenderJob* RequestCanvasRender(IRenderRequester& requester, eJobType type,
                                    CLiveRenderSettings& target, bool forRenderer,
                                    bool forceAllNodes) override
    {
        return RequestSpecificSizeCanvasRender(requester, type, target, forRenderer,
                                               static_cast<unsigned>(target.GetHeight()),
                                               forceAllNodes);
    }
    CRenderJob* RequestSpecificSizeCanvasRender(IRenderRequester& requester, eJobType type,
                                                CLiveRenderSettings& target, bool forRenderer,
                                                unsigned height, bool forceAllNodes) override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_rProject.GetNodeListMutex());
        CRenderJob* job = NewJob(requester, type, target, forRenderer);
        job->InitialiseSize(static_cast<int>(height));
        job->m_vecNodeList = m_rProject.GetLightNodes();
        job->m_bForceAllNodes = forceAllNodes;
        return Queue(forRenderer, job);
    }
    CRenderJob* RequestCanvasSliceRender(IRenderRequester& requester, eJobType type,
                                         CLiveRenderSettings& target, bool forRenderer,
                                         CLightNodeBase* node) override
    {
        CRenderJob* job = NewJob(requester, type, target, forRenderer);
        job->InitialiseSize(target.GetHeight());
        job->m_pNode = node;
        return Queue(forRenderer, job);
    }
    CRenderJob* RequestCanvasResize(IRenderRequester& requester, unsigned height, bool,
                                    CLiveRenderSettings& target) override
    {
        ++m_nCanvasResizes;
        return RequestProxyResize(requester, height, target, false);
    }
    CRenderJob* RequestProxyResize(IRenderRequester& requester, unsigned height,
                                   CLiveRenderSettings& target, bool forRenderer) override
    {
        CRenderJob* job = NewJob(requester, JT_RESIZE_REQUEST, target, forRenderer);
        job->m_nOutputKind = CRenderJob::sm_nUnset;
        job->InitialiseSize(static_cast<int>(height));
        return Queue(forRenderer, job);
    }

private:
    CRenderJob* NewJob(IRenderRequester& requester, eJobType type, CLiveRenderSettings& target,
                       bool forRenderer)
    {
        auto* job = new CRenderJob(requester, forRenderer ? &m_Live : &m_Canvas);
        job->m_nPurpose = CRenderJob::sm_nPurposePreview;
        job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        job->m_nDuplicateKind = type;
        job->m_eJobType = type;
        job->m_pTargetRenderData = &target;
        job->m_bForRenderer = forRenderer;
        job->m_fAngularWidth = target.GetScale() * 6.2831855f;
        return job;
    }
    CRenderJob* Queue(bool forRenderer, CRenderJob* job)
    {
        return (forRenderer ? m_Live : m_Canvas).AddRenderJob(job) ? job : nullptr;
    }

    RUZOrAvaruziVazoridu& m_rProject;
    CNoFiles m_Files;
    int m_nCanvasResizes = 0;
    CRenderManager m_Canvas;
    CRenderManager m_Live;
};

// Paints its canvas slices in the colour it has when a band runs. After Hold every band waits,
// until Release or until Pass lets it through.
class CPaintedLight : public CLNSuperLight
{
public:
    CPaintedLight(eLightNodeTypes type, ILightNotifier& notifier,
                  IGlobalDataController& controller)
        : CLNSuperLight(type, notifier, controller)
        , m_rNotifier(notifier)
    {
    }

    // Render copies paint with the light they were taken from.
    std::unique_ptr<CLightNodeBase> CreateRenderSnapshot() override
    {
        auto copy = std::make_unique<CPaintedLight>(eLNT_SuperLight, m_rNotifier,
                                                    AccessGlobalDataController());
        copy->m_pSource = this;
        return copy;
    }

    bool RenderCanvasChunk(const CRenderJobChunk& band, CThreadState& state,
                           std::string& error) override
    {
        if (m_pSource)
            return m_pSource->RenderCanvasChunk(band, state, error);
        CCacheColour colour;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (m_bHeld) {
                ++m_nWaiting;
                m_Changed.notify_all();
                m_Changed.wait(lock, [this] { return !m_bHeld || m_nPasses > 0; });
                --m_nWaiting;
                if (m_bHeld)
                    --m_nPasses;
            }
            colour = m_Colour;
        }
        const IRenderJob* job = band.GetJob();
        const size_t width = static_cast<size_t>(job->GetCanvasFrame()->m_nWidth);
        std::fill(job->GetOutputImage() + band.GetFirstRow() * width,
                  job->GetOutputImage() + band.GetEndRow() * width, colour);
        return true;
    }

    void SetColour(CCacheColour colour)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Colour = colour;
    }
    void Hold()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHeld = true;
        m_nPasses = 0;
    }
    // True once a band waits that no pass has been given for (within ten seconds).
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10),
                                  [this] { return m_nWaiting > m_nPasses; });
    }
    // Whether a band waits that no pass has been given for.
    bool BandWaits()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nWaiting > m_nPasses;
    }
    // Lets one waiting band, or the next to come, through.
    void Pass()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_nPasses;
        m_Changed.notify_all();
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHeld = false;
        m_Changed.notify_all();
    }

private:
    ILightNotifier& m_rNotifier;
    CPaintedLight* m_pSource = nullptr;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bHeld = false;
    int m_nWaiting = 0;
    int m_nPasses = 0;
    CCacheColour m_Colour{0.0f, 0.0f, 0.0f, 0.0f};
};

// A shown canvas of 200 x 100 pixels whose display area is its maps' size, on real managers.
class CanvasManagersTest : public ::testing::Test
{
protected:
    CanvasManagersTest()
        : m_Project(m_Fake, m_Fake)
        , m_Requests(m_Project)
        , m_pCanvas(std::make_unique<CHdrCanvas>(nullptr, 100, m_Project, m_Fake, m_Fake, m_Fake,
                                                 m_Fake, m_Requests, m_Fake, m_Probe))
    {
        CSharedTextureSystem::InitialiseTextureSystem();
    }

    void SetUp() override
    {
        m_pCanvas->resize(200, 100);
        m_pCanvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pCanvas.get()));
        // The resize the shown canvas asks for once its size settles lands before the test
        // starts: on a slow machine it would otherwise come in the middle of a test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_Requests.CanvasResizes() > 0; }, 20000));
        ASSERT_TRUE(WaitUntilIdle());
    }

    ~CanvasManagersTest() override
    {
        WaitUntilIdle();
        m_pCanvas.reset();
    }

    template <typename Light> Light* AddLight(float longitude, float latitude)
    {
        auto* light = new Light(eLNT_SuperLight, m_Fake, m_Fake);
        light->m_nNodeId = ++m_nNextId;
        light->UpdatePosition(longitude, latitude);
        m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        m_Fake.m_vecNodes.push_back(light);
        return light;
    }

    // Runs the GUI thread's events until both managers have been idle twice in a row.
    bool WaitUntilIdle()
    {
        return QTest::qWaitFor(
            [this] {
                if (!m_Requests.Idle())
                    return false;
                QCoreApplication::processEvents();
                return m_Requests.Idle();
            },
            60000);
    }

    void SendMouse(QEvent::Type type, const QPointF& position)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, position, m_pCanvas->mapToGlobal(position.toPoint()),
                          Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pCanvas.get(), &event);
    }

    // A drag from one point to the other in the given mode.
    void Drag(CHdrCanvas::eCanvasOperationalMode mode, QPointF from, QPointF to)
    {
        m_pCanvas->UpdateCurrentOperationMode(mode);
        SendMouse(QEvent::MouseButtonPress, from);
        SendMouse(QEvent::MouseMove, (from + to) / 2.0);
        SendMouse(QEvent::MouseMove, to);
        SendMouse(QEvent::MouseButtonRelease, to);
    }

    CFakeController m_Fake;
    RUZOrAvaruziVazoridu m_Project;
    CCanvasProbeRecorder m_Probe;
    CManagerRequests m_Requests;
    std::unique_ptr<CHdrCanvas> m_pCanvas;
    uint32_t m_nNextId = 0;
};

} // namespace

// The first zoom's job is slow: it has rendered the bottom light and waits in the top one when a
// second zoom replaces it. The canvas ends with what the second job made, not with the first
// job's slice for the old window.
TEST_F(CanvasManagersTest, TwoQuickZoomsWithASlowFirstJobShowTheSecondJobsPixels)
{
    auto* bottom = AddLight<CPaintedLight>(3.1415927f, 1.5707964f);
    auto* top = AddLight<CPaintedLight>(3.1415927f, 1.5707964f);
    bottom->SetColour({1.0f, 0.0f, 0.0f, 1.0f});
    top->SetColour({0.0f, 1.0f, 0.0f, 1.0f});
    top->Hold();
    Drag(CHdrCanvas::COMZoom, {100, 50}, {100, 75});
    ASSERT_TRUE(top->WaitUntilHeld());
    const float firstScale = m_pCanvas->GetZoomWindow().m_fScale;
    bottom->SetColour({0.0f, 0.0f, 1.0f, 1.0f});
    Drag(CHdrCanvas::COMZoom, {100, 50}, {100, 75});
    top->Release();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_LT(firstScale, 1.0f);
    EXPECT_LT(m_pCanvas->GetZoomWindow().m_fScale, firstScale);
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    for (const size_t at : {size_t(0), size_t(200 * 100 - 1)}) {
        const CCacheColour pixel = canvas.GetImage()[at];
        EXPECT_EQ(pixel.r, 0.0f) << at;
        EXPECT_EQ(pixel.g, 1.0f) << at;
        EXPECT_EQ(pixel.b, 1.0f) << at;
    }
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
}

// Forced full refreshes asked for faster than the maps render (undo steps with a solo light,
// lights deleted in a row) leave one forced job per map waiting, not one per request: on a large
// renderer map they would hold back every later job, a production card too, for minutes.
TEST_F(CanvasManagersTest, ForcedRefreshesInARowLeaveOneWaitingJobPerMap)
{
    auto* light = AddLight<CPaintedLight>(3.1415927f, 1.5707964f);
    light->SetColour({1.0f, 0.0f, 0.0f, 1.0f});
    for (int i = 0; i < 10; ++i)
        m_pCanvas->UpdateOverlay(true, false, true);
    EXPECT_LE(m_Requests.QueueLength(false), 2);
    EXPECT_LE(m_Requests.QueueLength(true), 2);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
    for (CLiveRenderSettings* map :
         {&m_pCanvas->GetCanvasRenderData(), &m_pCanvas->GetGlowvexRenderData()}) {
        const CCacheColour pixel = map->GetImage()[0];
        EXPECT_EQ(pixel.r, 1.0f);
        EXPECT_EQ(pixel.g, 0.0f);
    }
}

// Forced full refreshes asked for while every render is still under way, as in a resize or proxy
// burst: each request comes while a band of the running jobs waits. A running forced job
// finishes, so both maps keep updating during the burst, and no more than two jobs per map wait.
TEST_F(CanvasManagersTest, ForcedRefreshesFasterThanTheRendersStillUpdateTheMaps)
{
    // Two bands per map, so that every job spans at least two requests.
    CRowBandRule::SetIdealThreadCount(4);
    auto* light = AddLight<CPaintedLight>(3.1415927f, 1.5707964f);
    light->Hold();
    const std::shared_ptr<void> atEnd(nullptr, [light](void*) {
        light->Release();
        CRowBandRule::SetIdealThreadCount(0);
    });
    CLiveRenderSettings* maps[] = {&m_pCanvas->GetCanvasRenderData(),
                                   &m_pCanvas->GetGlowvexRenderData()};
    int updates[2] = {0, 0};
    float shown[2] = {0.0f, 0.0f};
    m_pCanvas->UpdateOverlay(true, false, true);
    for (int request = 1; request <= 60; ++request) {
        // Finished jobs are taken in and the next ones started while the test waits.
        ASSERT_TRUE(QTest::qWaitFor([light] { return light->BandWaits(); }, 10000)) << request;
        light->SetColour({float(request), 0.0f, 0.0f, 1.0f});
        m_pCanvas->UpdateOverlay(true, false, true);
        EXPECT_LE(m_Requests.QueueLength(false), 2) << request;
        EXPECT_LE(m_Requests.QueueLength(true), 2) << request;
        light->Pass();
        QCoreApplication::processEvents();
        for (size_t map = 0; map < 2; ++map) {
            const std::lock_guard<std::recursive_mutex> lock(maps[map]->GetMutex());
            const float red = maps[map]->GetImage()[0].r;
            if (red != shown[map]) {
                shown[map] = red;
                ++updates[map];
            }
        }
    }
    light->Release();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_GE(updates[0], 3);
    EXPECT_GE(updates[1], 3);
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
    for (CLiveRenderSettings* map : maps)
        EXPECT_EQ(map->GetImage()[0].r, 60.0f);
}

// Pans, zooms, resizes, proxy changes, light edits and picks while the lights render on both
// managers: the run the thread sanitizer build watches. Afterwards every map has the size asked
// for last and one slice per light.
TEST_F(CanvasManagersTest, PanZoomResizeAndProxyChangesWhileRendersRun)
{
    std::vector<CLNSuperLight*> lights;
    for (int i = 0; i < 3; ++i)
        lights.push_back(AddLight<CLNSuperLight>(1.0f + 1.5f * i, 1.0f + 0.3f * i));
    m_pCanvas->UpdateOverlay(true, false, true);
    const QSize sizes[] = {{240, 120}, {200, 100}, {160, 80}};
    const unsigned proxies[] = {24, 40, 32};
    for (int round = 0; round < 6; ++round) {
        const double step = round;
        m_pCanvas->SetCurrentlySelectedNode(lights[static_cast<size_t>(round) % lights.size()]);
        Drag(CHdrCanvas::COMPan, {100, 50}, {90 - step, 45});
        Drag(CHdrCanvas::COMZoom, {100, 50}, {100, 40 + 4 * step});
        Drag(CHdrCanvas::COMMove, {100, 50}, {60 + 10 * step, 30});
        m_pCanvas->resize(sizes[round % 3]);
        m_pCanvas->slotResizeTimer();
        m_pCanvas->UpdateLiveResolution(proxies[round % 3]);
        m_pCanvas->UpdateOverlay(false, false, false);
        for (int pick = 0; pick < 20; ++pick) {
            std::vector<CLightNodeBase*> nodes;
            CLightNodeLocker(m_Project).GetNodesUnderUVPos(
                0.05f * static_cast<float>(pick), 0.5f, m_pCanvas->GetGlowvexRenderData(), nodes);
            QCoreApplication::processEvents();
        }
    }
    m_pCanvas->resize(200, 100);
    m_pCanvas->slotResizeTimer();
    m_pCanvas->SetCurrentlySelectedNode(nullptr);
    ASSERT_TRUE(WaitUntilIdle());
    m_pCanvas->UpdateOverlay(false, false, false);
    ASSERT_TRUE(WaitUntilIdle());
    CLiveRenderSettings& canvas = m_pCanvas->GetCanvasRenderData();
    CLiveRenderSettings& renderer = m_pCanvas->GetGlowvexRenderData();
    EXPECT_EQ(canvas.GetHeight(), 100);
    EXPECT_EQ(renderer.GetHeight(), 32);
    EXPECT_EQ(m_pCanvas->GetHostRenderData().GetHeight(), 32);
    EXPECT_EQ(canvas.AccessSliceSet().size(), lights.size());
    EXPECT_EQ(renderer.AccessSliceSet().size(), lights.size());
    EXPECT_EQ(m_pCanvas->GetRenderLockerCount(), 0);
}
