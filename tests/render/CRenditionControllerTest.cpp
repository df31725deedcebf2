// The bridge drives our renderer library: each request reaches it as the bridge's table says.
#include "core/CCacheColour.h"
#include "render/CGlowvexCamera.h"
#include "render/CGlowvexShader.h"
#include "render/CRenditionController.h"
#include "render/IGlowvexExternalComms.h"
#include "scene/lightnode/CLightPaintData.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Records the bridge's callbacks.
class CRecordingCallbacks : public IGlowvexExternalComms
{
public:
    void ModelLoaded(const std::string& file, bool success, eUpVector up) override
    {
        // Appended, never overwritten: the fixture's Load spots an answer by this list growing,
        // and the tests read the latest one with back().
        m_vecLoads.push_back({file, success, up});
    }
    void UpdateInstigated() override { ++m_nInstigated; }
    void Error(const char* text) override { m_vecErrors.push_back(text); }
    void Success(const char* text) override { m_vecMessages.push_back(text); }
    // A test whose path reaches the camera cache ends in an exception here, because there is no
    // cache to return a reference to.
    CGlowvexCameraCache& AccessCameraCache() override { throw std::logic_error("unused"); }
    bool IsInFreecamMode() override { return true; }
    bool IsInLightcamMode() override { return false; }
    void NotifyLightPaint(const CLightPaintMouseEvent&) override {}
    const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const override
    {
        // Returns a reference to a member, so it stays valid as long as this object. The list
        // stays empty, since NotifyLightPaint drops its events.
        return m_vecEvents;
    }
    void CreateNodeFromPreset(const CLightPaintMouseEvent&, const CLightPaintData&,
                              const QString&) override
    {
    }
    void RenderComplete() override { ++m_nComplete; }
    void UpdateRenderViewMode(eRenderViewOperationMode) override {}
    bool GetTimeFrame(double&, double&) override { return false; }
    void UpdateCamearMatrixInProject(const float*) override {}
    bool LoadDroppedModel(const QString&) override { return false; }
    void ResetFreecamMatrix() override {}
    void PositionCurrentNodeViaLightCam() override {}

    struct Load
    {
        std::string file;
        bool success;
        eUpVector up;
    };
    std::vector<Load> m_vecLoads;
    std::vector<std::string> m_vecErrors;
    std::vector<std::string> m_vecMessages;
    std::vector<CLightPaintMouseEvent> m_vecEvents;
    int m_nInstigated = 0;
    int m_nComplete = 0;
};

TEST(RenditionController, RenderThreadsLeaveRoomForTheProgram)
{
    // Each pair is the count passed in and the count expected back. For 6, 8 and 16 the result is
    // four less, so 16 gives 12. The same sum would give 1 for 5, yet 0 is expected there, as for
    // the smaller counts listed.
    const std::pair<int, int> cases[] = {{8, 4}, {6, 2}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0},
                                         {16, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(CRenditionController::RenderThreadCount(c.first), c.second) << c.first;
}

TEST(RenditionController, EveryRequestFailsBeforeStartup)
{
    // Startup is not called in this test, so each request below has to answer false by itself,
    // even where its arguments would be acceptable later.
    CRenditionController bridge;
    float details[21] = {};
    int value = 0;
    unsigned width = 0, height = 0;
    double start = 0, end = 0;
    CLightPaintData data;
    Imath::V3f vector;
    CGlowvexCamera* cameras = nullptr;
    EXPECT_FALSE(bridge.RequestGetCameraMatrix(details));
    EXPECT_FALSE(bridge.RequestSetCameraMatrix(details));
    EXPECT_FALSE(bridge.RequestGetCameraWorldTranslation(vector));
    EXPECT_FALSE(bridge.RequestModelLoad("model.obj"));
    EXPECT_FALSE(bridge.RequestStartRendering());
    EXPECT_FALSE(bridge.RequestSetUpVector(2, false));
    EXPECT_FALSE(bridge.RequestGetRaytraceOptions(value));
    EXPECT_FALSE(bridge.RequestGetCurrentImageSize(width, height));
    EXPECT_FALSE(bridge.RequestGetTimeRange(start, end));
    EXPECT_FALSE(bridge.RequestTraceRay(0, 0, data));
    EXPECT_FALSE(bridge.RequestGetCameraDetails(value, &cameras, 2));
    EXPECT_FALSE(bridge.RequestSetLightPaintMode(true));
    EXPECT_FALSE(bridge.RequestCreateAreaLight(1));
}

// Gives each test a freshly started bridge with its own recorder and parent widget. Tests call the
// bridge directly and read the outcome from its return values or from the lists and counters in
// callbacks.
class RenditionBridge : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a bridge that did not start.
        ASSERT_TRUE(bridge.Startup(&parent, callbacks));
        // Turned on after Startup, so the recorded messages begin with the test's own requests.
        bridge.DoVerboseLogging(true);
    }

    // The renderer's load thread raises its status; the bridge hears it on this thread.
    bool Load(const std::string& path)
    {
        // The count is taken before the request, so an answer to an earlier load is not mistaken
        // for this one. qWaitFor keeps the event loop turning, which lets an answer queued from
        // the load thread arrive. False can mean a refused request, 20 seconds without an answer,
        // or a load reported as failed; tests that care which one look at the callbacks
        // afterwards.
        const size_t loads = callbacks.m_vecLoads.size();
        return bridge.RequestModelLoad(QString::fromStdString(path)) &&
               QTest::qWaitFor([&] { return callbacks.m_vecLoads.size() > loads; }, 20000) &&
               callbacks.m_vecLoads.back().success;
    }

    // Members are destroyed in reverse order: the bridge goes first, while the callbacks and the
    // parent widget it was given still exist. Keep the bridge last.
    QWidget parent;
    CRecordingCallbacks callbacks;
    CRenditionController bridge;
};

TEST_F(RenditionBridge, StartupParentsThePausedRendererToTheWidget)
{
    ASSERT_NE(bridge.GetGlowvexObject(), nullptr);
    EXPECT_EQ(bridge.GetGlowvexObject()->parent(), &parent);
    unsigned width = 0, height = 0;
    // No resize has been requested yet, so this is the size the renderer starts with.
    ASSERT_TRUE(bridge.RequestGetCurrentImageSize(width, height));
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(height, 100u);
}

TEST_F(RenditionBridge, VerboseLoggingNamesEachRequest)
{
    int depth = 0;
    ASSERT_TRUE(bridge.RequestSetRaytraceOptions(3));
    ASSERT_TRUE(bridge.RequestGetRaytraceOptions(depth));
    EXPECT_EQ(depth, 3);
    ASSERT_TRUE(bridge.RequestCreateAreaLight(4));
    // The whole list is compared, so each request must be logged once and in call order. The area
    // light request logs its name without the Request prefix.
    EXPECT_EQ(callbacks.m_vecMessages,
              (std::vector<std::string>{"RequestSetRaytraceOptions", "RequestGetRaytraceOptions",
                                        "CreateAreaLight"}));
    // With logging off the next request still succeeds, but the list must stay at the three
    // entries above.
    bridge.DoVerboseLogging(false);
    ASSERT_TRUE(bridge.RequestSetMaxPasses(4));
    EXPECT_EQ(callbacks.m_vecMessages.size(), 3u);
}

TEST_F(RenditionBridge, CameraDetailsRoundTrip)
{
    // The bridge fills all the values first, so the edits below change four of them and leave the
    // rest as the renderer had them. The first sixteen are the matrix, with the translation at 12
    // to 14.
    float details[21];
    ASSERT_TRUE(bridge.RequestGetCameraMatrix(details));
    details[12] = 1.0f;
    details[13] = 2.0f;
    details[14] = 3.0f;
    details[19] = 80.0f;
    ASSERT_TRUE(bridge.RequestSetCameraDetails(details));
    float back[21];
    ASSERT_TRUE(bridge.RequestGetCameraMatrix(back));
    EXPECT_EQ(back[19], 80.0f);
    // Y up: renderer (x, y, z) is world (z, -x, y).
    ASSERT_TRUE(bridge.RequestSetUpVector(1, false));
    // With the translation (1, 2, 3), the world position is (z, -x, y) = (3, -1, 2). The three
    // values differ so that a swapped axis or a lost sign shows up.
    Imath::V3f world;
    ASSERT_TRUE(bridge.RequestGetCameraWorldTranslation(world));
    EXPECT_EQ(world, Imath::V3f(3.0f, -1.0f, 2.0f));
    // The point one unit ahead, (1, 2, 2), negated and normalised: -(1, 2, 2) / 3, which is
    // world (-2, 1, -2) / 3.
    Imath::V3f look;
    ASSERT_TRUE(bridge.RequestGetCameraWorldLookPos(look));
    EXPECT_NEAR(look.x, -2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(look.y, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(look.z, -2.0f / 3.0f, 1e-6f);
}

TEST_F(RenditionBridge, LiveUpdateSendsHalfAsManyRowsAsColumns)
{
    // The update call is given a width but no height, so the row count has to be derived from the
    // width: 1024 columns make 512 rows.
    const std::vector<CCacheColour> map(1024 * 512, CCacheColour{0.5f, 0.5f, 0.5f, 1.0f});
    ASSERT_TRUE(bridge.RequestChangeProperties(1024, 512, 4, 32));
    // 1024 x 512 x 4 = 2,097,152 floats: the renderer takes exactly that many.
    EXPECT_TRUE(bridge.RequestLiveUpdate(map.data(), 1024, true));
    // Now the renderer expects 1024 x 511 x 4 = 2,093,056 floats, while the bridge still sends
    // 2,097,152, so the update must be refused.
    ASSERT_TRUE(bridge.RequestChangeProperties(1024, 511, 4, 32));
    EXPECT_FALSE(bridge.RequestLiveUpdate(map.data(), 1024, true));
}

// The map is built away from this thread; the picture shows each update once its map is in.
TEST_F(RenditionBridge, EachLiveUpdateReachesThePictureOnceItsMapIsBuilt)
{
    ASSERT_TRUE(bridge.RequestImageResize(4, 2));
    // The map has to be visible here: no model is loaded, so the pixels show the map's colour
    // directly.
    ASSERT_TRUE(bridge.RequestSetEnvironmentVisibility(true, 0, false));
    ASSERT_TRUE(bridge.RequestChangeProperties(64, 32, 4, 32));
    ASSERT_TRUE(bridge.RequestSetMaxPasses(1));
    // The renderer starts out paused, so sampling is released before rendering is started.
    ASSERT_TRUE(bridge.RequestPauseSampling(false));
    ASSERT_TRUE(bridge.RequestStartRendering());
    // Two clearly different colours: a picture left over from the first update cannot satisfy the
    // check for the second.
    for (const CCacheColour colour : {CCacheColour{0.1f, 0.7f, 0.2f, 1.0f},
                                      CCacheColour{0.9f, 0.3f, 0.0f, 1.0f}}) {
        const std::vector<CCacheColour> map(64 * 32, colour);
        ASSERT_TRUE(bridge.RequestLiveUpdate(map.data(), 64, true));
        // Polled until it holds. The pixel pointer is fetched anew each time, and the && order
        // means it is read only after the request succeeded and the width matched.
        const auto shown = [&] {
            float* pixels = nullptr;
            int width = 0, height = 0;
            return bridge.RequestGetImageData(&pixels, width, height) && width == 4 &&
                   std::abs(pixels[0] - colour.r) < 1e-5f &&
                   std::abs(pixels[1] - colour.g) < 1e-5f &&
                   std::abs(pixels[2] - colour.b) < 1e-5f;
        };
        EXPECT_TRUE(QTest::qWaitFor(shown, 20000)) << colour.r;
    }
}

TEST_F(RenditionBridge, PackedColourAndFloorReachTheImage)
{
    // A red background with alpha 128 and the map hidden: the solid colour fills the image.
    ASSERT_TRUE(bridge.RequestImageResize(4, 2));
    // The packed value holds alpha, red, green and blue from the top byte down: 0x80 is 128, 0xFF
    // is full red, and green and blue are 0.
    ASSERT_TRUE(bridge.RequestSetEnvironmentVisibility(false, 0x80FF0000ul, false));
    ASSERT_TRUE(bridge.RequestSetMaxPasses(1));
    ASSERT_TRUE(bridge.RequestPauseSampling(false));
    ASSERT_TRUE(bridge.RequestStartRendering());
    // Read before the wait below processes events, so the requests up to here must have reported
    // exactly one update.
    EXPECT_EQ(callbacks.m_nInstigated, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callbacks.m_nComplete > 0; }, 20000));
    // Gives a second completion that is already queued the chance to arrive, so that the count of
    // one below would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(callbacks.m_nComplete, 1);
    float* pixels = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(bridge.RequestGetImageData(&pixels, width, height));
    ASSERT_EQ(width, 4);
    // Red comes back as 255 / 255 = 1.0 rather than about 0.5: the alpha of 128 does not scale the
    // colour.
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    EXPECT_FLOAT_EQ(pixels[1], 0.0f);
    // Without a place to store the pixel pointer the request is refused, even though a finished
    // image exists.
    EXPECT_FALSE(bridge.RequestGetImageData(nullptr, width, height));
    int pass = 0;
    unsigned counter = 0;
    // The limit was set to one pass, so a finished render reports pass 1.
    ASSERT_TRUE(bridge.RequestGetCurrentlyAvailablePass(pass, counter));
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(counter, 1u);
    unsigned status = 0;
    ASSERT_TRUE(bridge.RequestGetCurrentRenderStatus(status));
    EXPECT_EQ(status, 3u);
}

TEST_F(RenditionBridge, ModelLoadAnswersThroughTheCallbacks)
{
    ASSERT_TRUE(Load(GLOWVEX_DEFAULT_MODEL));
    EXPECT_EQ(callbacks.m_vecLoads.back().file, GLOWVEX_DEFAULT_MODEL);
    // By the time the callback is heard, loading must already be over and the percentage at its
    // full value.
    EXPECT_FALSE(bridge.RequestIsLoadingGeometry());
    float percentage = 0.0f;
    ASSERT_TRUE(bridge.RequestGetCurrentLoadPercentage(percentage));
    EXPECT_EQ(percentage, 100.0f);

    QTemporaryDir folder;
    const std::string alembic = folder.filePath("scene.abc").toStdString();
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the load. The file holds just the format's opening signature and no data behind it, so
    // reading it has to fail.
    std::ofstream(alembic) << "Ogawa";
    EXPECT_FALSE(Load(alembic));
    // Load also returns false when no answer comes. The second entry proves that the failure was
    // reported.
    ASSERT_EQ(callbacks.m_vecLoads.size(), 2u);
    EXPECT_FALSE(callbacks.m_vecLoads.back().success);

    // A file name in UTF-8 comes back as it went in.
    const std::string named =
        folder.filePath("Lumi\xc3\xa8re \xe6\x9d\xb1\xe4\xba\xac.obj").toStdString();
    // Copies a model that is known to load, byte for byte in binary mode, so that only the file
    // name differs from the first load.
    std::ifstream model(GLOWVEX_DEFAULT_MODEL, std::ios::binary);
    std::ofstream(named, std::ios::binary) << model.rdbuf();
    ASSERT_TRUE(Load(named));
    EXPECT_EQ(callbacks.m_vecLoads.back().file, named);
}

// The reader's reason for a failed load reaches the log, and the controller while it hears of
// the load.
TEST_F(RenditionBridge, FailedModelLoadLogsTheReason)
{
    QTemporaryDir folder;
    const std::string missing = folder.filePath("missing.mi").toStdString();
    EXPECT_FALSE(Load(missing));
    // Must be fatal: back() on an empty vector is undefined.
    ASSERT_FALSE(callbacks.m_vecErrors.empty());
    EXPECT_EQ(callbacks.m_vecErrors.back(), "Model load failed: Cannot open " + missing);
    // The renderer and the request below hold the bare reason; the "Model load failed: " prefix
    // belongs to the logged text.
    EXPECT_EQ(bridge.GetGlowvexObject()->openFileError().toStdString(), "Cannot open " + missing);
    QString reason;
    ASSERT_TRUE(bridge.RequestGetModelLoadError(reason));
    EXPECT_EQ(reason.toStdString(), "Cannot open " + missing);

    // A successful load has to clear the earlier reason in both places, or callers would read a
    // stale error.
    ASSERT_TRUE(Load(GLOWVEX_DEFAULT_MODEL));
    EXPECT_TRUE(bridge.GetGlowvexObject()->openFileError().isEmpty());
    ASSERT_TRUE(bridge.RequestGetModelLoadError(reason));
    EXPECT_TRUE(reason.isEmpty());
}

TEST_F(RenditionBridge, TraceRayFillsTheLightPaintData)
{
    ASSERT_TRUE(Load(GLOWVEX_UNIT_SPHERE));
    // An odd size puts a pixel exactly in the middle: the centre of pixel 32 is 32.5, which is 65
    // / 2.
    ASSERT_TRUE(bridge.RequestImageResize(65, 65));
    // An unrotated camera at z = 3 facing the unit sphere at the origin. The central ray meets the
    // surface at z = 1, hence the hit distance of 3 - 1 = 2. It strikes head on and reflects
    // straight back, level with the horizon, which is 0.5 down the map.
    float details[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1, 36, 0, 0, 36, 1};
    ASSERT_TRUE(bridge.RequestSetCameraDetails(details));
    ASSERT_TRUE(bridge.RequestSetUpVector(1, false));
    CLightPaintData data;
    ASSERT_TRUE(bridge.RequestTraceRay(32, 32, data));
    EXPECT_NEAR(data.GetHitDistance(), 2.0f, 1e-3f);
    EXPECT_NEAR(data.GetReflectionUV().y, 0.5f, 1e-3f);
    EXPECT_NEAR(data.GetViewRayUV().x, 0.5f, 1e-3f);
}

TEST_F(RenditionBridge, TraceRayOffTheImageFailsWithoutRetrying)
{
    // Valid positions run from 0 to 63 across and 0 to 31 down, so {64, 0} and {0, 32} are each
    // one step too far. ~0u and ~1u are what -1 and -2 become as unsigned.
    ASSERT_TRUE(bridge.RequestImageResize(64, 32));
    CLightPaintData data;
    // Past either edge, or a negative position handed over as unsigned.
    const unsigned positions[][2] = {{64, 0}, {0, 32}, {5000, 5000}, {~0u, 3}, {3, ~1u}};
    for (const auto& at : positions) {
        // Cleared for each position, so comparing with a list of one proves a single attempt; a
        // retry would add a second error.
        callbacks.m_vecErrors.clear();
        EXPECT_FALSE(bridge.RequestTraceRay(at[0], at[1], data));
        EXPECT_EQ(callbacks.m_vecErrors,
                  std::vector<std::string>{"RequestTraceRay: position off the image."})
            << at[0] << "," << at[1];
    }
}

TEST_F(RenditionBridge, CameraListKeepsTheReservedEntriesFirst)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("cameras.dae").toStdString();
    // Three nodes share one camera definition and differ by name, so the names show which entry
    // came from which node.
    std::string nodes;
    for (const char* name : {"Front", "Side", "Top"}) {
        nodes += std::string("<node id=\"") + name + "\" name=\"" + name +
                 "\"><translate>0 0 5</translate><instance_camera url=\"#cam\"/></node>";
    }
    std::ofstream(path) << R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><up_axis>Y_UP</up_axis></asset>
<library_cameras><camera id="cam"><optics><technique_common><perspective><xfov>40</xfov>
<aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective>
</technique_common></optics></camera></library_cameras>
<library_geometries><geometry id="tri"><mesh><source id="p"><float_array id="pa" count="9">
0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#pa" count="3" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/>
</vertices><triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p>
</triangles></mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">)" + nodes +
                                R"(<node id="m" name="m"><instance_geometry url="#tri"/></node>
</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene>
</COLLADA>)";
    ASSERT_TRUE(Load(path));
    int count = 0;
    // The array has room for one entry, yet five are read back. The pointer is passed by address
    // so that the bridge can replace it with a larger array, which this test then frees with
    // delete[].
    CGlowvexCamera* cameras = new CGlowvexCamera[1];
    ASSERT_TRUE(bridge.RequestGetCameraDetails(count, &cameras, 2));
    // Two reserved entries plus three cameras from the file.
    ASSERT_EQ(count, 5);
    // Ids count the file's cameras from 0 and leave out the reserved entries, so camera i sits at
    // index 2 + i: Side has id 1 and index 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cameras[2 + i].GetId(), static_cast<unsigned>(i));
    EXPECT_EQ(cameras[3].GetName(), "Side");
    EXPECT_TRUE(cameras[0].GetName().empty());
    delete[] cameras;
    EXPECT_FALSE(bridge.RequestGetCameraDetails(count, nullptr, 2));
    EXPECT_EQ(callbacks.m_vecErrors.back(), "Invalid camera array passed");
}

TEST_F(RenditionBridge, AreaLightRequests)
{
    EXPECT_FALSE(bridge.RequestSetAreaLightFalloff(3, 1)); // no light 3 yet
    ASSERT_TRUE(bridge.RequestCreateAreaLight(3));
    EXPECT_TRUE(bridge.RequestSetAreaLightFalloff(3, 1));
    EXPECT_TRUE(bridge.RequestSetAreaLightTransform(3, Imath::M44f(), 1.0f, 1.0f));
    // Four zeroed colours, one for each cell of the 2 x 2 update below.
    const CCacheColour card[4] = {};
    EXPECT_TRUE(bridge.RequestLiveAreaLightUpdate(3, 2, 2, card));
    EXPECT_TRUE(bridge.RequestSetAreaLightVisibility(3, false));
    ASSERT_TRUE(bridge.RequestDeleteAreaLight(3));
    // After deletion the id is unknown again, so the same kind of request that just succeeded must
    // fail.
    EXPECT_FALSE(bridge.RequestSetAreaLightVisibility(3, true));
    // The values the renderer holds already: nothing to change, still true.
    EXPECT_TRUE(bridge.RequestSetAreaLightIlluminationParameters(1.0f, 0.0f));
    EXPECT_TRUE(bridge.RequestSetAreaLightIlluminationParameters(2.0f, 0.5f));
}

TEST_F(RenditionBridge, VersionKeepsTheLowSixteenBits)
{
    unsigned version = 0;
    ASSERT_TRUE(bridge.RequestGetGlowvexVersion(version));
    // The mask drops everything above bit 15: a version of 0x12345 would come back as 0x2345.
    EXPECT_EQ(version, GlowvexObject::getVersion() & 0xFFFFu);
    EXPECT_LE(version, 0xFFFFu);
}

} // namespace
