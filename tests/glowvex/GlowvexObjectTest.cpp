// The renderer's calls: loading, status, image layout, checks of sizes and indices.
#include "GlowvexHarness.h"

#include "../support/ThreadLimit.h"

#include "glowvex/GlowvexDevice.h"
#include "glowvex/GlowvexModel.h"

#include <QCoreApplication>
#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct BadFile
{
    const char* name;
    const char* file;
    const char* text;
};

class GlowvexBadModel : public testing::TestWithParam<BadFile>
{
};

// A file that cannot be read fails with OpenFileStatus(false) and the sphere stays loaded.
TEST_P(GlowvexBadModel, FailsCleanlyAndKeepsThePreviousModel)
{
    GlowvexHarness h(33, 33);
    ASSERT_TRUE(h.load(GLOWVEX_UNIT_SPHERE));
    const std::string path = GetParam().text ? h.write(GetParam().file, GetParam().text)
                                             : h.folder.filePath(GetParam().file).toStdString();
    EXPECT_FALSE(h.load(path));
    EXPECT_FALSE(h.object.isOpeningFile());
    ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 36.0f));
    vqx_glowvex_rayselection hit;
    ASSERT_TRUE(h.object.TraceSelectionRays(16, 16, hit));
    EXPECT_NEAR(hit.hitDistance, 2.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexBadModel,
    testing::Values(BadFile{"MiThatIsNotObjText", "scene.mi", "version \"3.4\"\nlink \"base\"\n"},
                    BadFile{"MiWithNulBytes", "nul.mi", "v 0 0 0\0garbage"},
                    BadFile{"Alembic", "scene.abc", "Ogawa"},
                    BadFile{"MissingFile", "missing.obj", nullptr},
                    BadFile{"FaceIndexOutOfRange", "broken.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n"},
                    BadFile{"NoTriangles", "empty.obj", "# nothing\n"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(GlowvexObject, RendersTheRequestedPassesThenSignalsComplete)
{
    GlowvexHarness h(8, 4);
    ASSERT_TRUE(h.setMap(8, 4, [](int, int) { return 0.5f; }));
    EXPECT_EQ(h.object.getStatus(), eGlowvexStatus_Stopped);
    const std::vector<float> image = h.render(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.completes, 1);
    ASSERT_EQ(image.size(), 8u * 4u * 4u);
    EXPECT_FLOAT_EQ(image[1], 0.5f);
    EXPECT_FLOAT_EQ(image[3], 1.0f);

    int width = 0, height = 0, pass = 0;
    unsigned counter = 0;
    h.object.getPixels32Bit(width, height, &pass, &counter);
    EXPECT_EQ(counter, 3u);
    EXPECT_EQ(h.object.getStatus(), eGlowvexStatus_Stopped);
    h.object.startRendering();
    EXPECT_EQ(h.object.getStatus(), eGlowvexStatus_Finished);
    h.object.stopRendering();
}

TEST(GlowvexObject, ImageComesBottomRowFirst)
{
    // Looking at the horizon: the upper half of the map is bright sky, the lower half black.
    GlowvexHarness h(4, 4);
    ASSERT_TRUE(h.setMap(16, 8, [](int, int row) { return row < 4 ? 1.0f : 0.0f; }));
    ASSERT_TRUE(h.lookDownZ(0.0f, 36.0f, 18.0f));
    const std::vector<float> image = h.render(1);
    ASSERT_EQ(image.size(), 4u * 4u * 4u);
    EXPECT_EQ(image[1], 0.0f);                  // first row: the bottom of the view
    EXPECT_EQ(image[(3 * 4) * 4 + 1], 1.0f);    // last row: the top
}

TEST(GlowvexObject, VisibleAreaLightShowsItsCardPixels)
{
    GlowvexHarness h(4, 4);
    ASSERT_TRUE(h.setMap(8, 4, [](int, int) { return 0.0f; }));
    ASSERT_TRUE(h.lookDownZ(2.0f, 36.0f, 18.0f));
    h.object.createLight(7);
    // A 2 x 2 card with a red left half and a green right half, filling the view.
    const float matrix[16] = {8, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(h.object.setLightMatrix(7, matrix, 2));
    const vqxColor card[2] = {vqxColor(1, 0, 0, 1), vqxColor(0, 1, 0, 1)};
    ASSERT_TRUE(h.object.setLightPixels(7, 2, 1, card));
    std::vector<float> image = h.render(1);
    ASSERT_EQ(image.size(), 64u);
    EXPECT_EQ(image[0], 1.0f);       // left pixel: red
    EXPECT_EQ(image[3 * 4 + 1], 1.0f); // right pixel: green

    ASSERT_TRUE(h.object.setLightVisibility(7, false));
    image = h.render(1);
    EXPECT_EQ(image[0], 0.0f);
    EXPECT_FALSE(h.object.setLightVisibility(8, false)); // no such light
}

TEST(GlowvexObject, ChecksSizesAndIndices)
{
    GlowvexObject object(10, 10);
    const std::vector<float> pixels(16 * 8 * 4, 1.0f);
    EXPECT_FALSE(object.setDIDOPixels(pixels.data(), pixels.size(), true)); // no size yet
    EXPECT_FALSE(object.setDIDOProperties(16, 8, 3, 32));
    EXPECT_FALSE(object.setDIDOProperties(0, 8, 4, 32));
    EXPECT_FALSE(object.setDIDOProperties(GlowvexObject::kMaxMapSide + 1, 8, 4, 32));
    ASSERT_TRUE(object.setDIDOProperties(16, 8, 4, 32));
    EXPECT_FALSE(object.setDIDOPixels(pixels.data(), pixels.size() - 4, true));
    EXPECT_FALSE(object.setDIDOPixels(nullptr, pixels.size(), true));
    EXPECT_TRUE(object.setDIDOPixels(pixels.data(), pixels.size(), true));

    EXPECT_FALSE(object.requestResize(0, 10));
    EXPECT_FALSE(object.requestResize(10, GlowvexObject::kMaxImageSide + 1));
    int width = 0, height = 0;
    object.requestSize(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 10);

    const vqxColor pixel(1, 1, 1, 1);
    EXPECT_FALSE(object.setLightPixels(3, 1, 1, &pixel)); // no light 3
    object.createLight(3);
    EXPECT_TRUE(object.setLightPixels(3, 1, 1, &pixel));
    EXPECT_FALSE(object.setLightPixels(3, 0, 1, &pixel));
    EXPECT_FALSE(object.setLightFalloff(3, 9));
    object.deleteLight(3);
    EXPECT_FALSE(object.setLightFalloff(3, 0));

    float details[21];
    ASSERT_TRUE(object.getCameraDetails(details, 2));
    details[19] = 0.0f; // focal length
    EXPECT_FALSE(object.setCameraDetails(details, 2));
    EXPECT_FALSE(object.setTraceOptions(-1, 1, 1));
    double range[2];
    EXPECT_FALSE(object.getTimeRange(range, 2)); // no model
    object.jumpToCameraInstance(5);              // no such camera: nothing happens
    QStringList names;
    int count = -1;
    object.getAllFixedCameraInstances(names, count);
    EXPECT_EQ(count, 0);
}

// A film-back pan and zoom are in the camera details read: set on a renderer of its own, they
// give the same picture, pixel for pixel.
TEST(GlowvexObject, CameraDetailsReadAfterAFilmBackPanAndZoomGiveTheSamePicture)
{
    GlowvexHarness shown(33, 33);
    ASSERT_TRUE(shown.load(GLOWVEX_UNIT_SPHERE));
    ASSERT_TRUE(shown.lookDownZ(5.0f, 36.0f, 36.0f));
    shown.object.AlterProjectionOffset(4, -3);
    shown.object.ScaleProjectionOffset(1.5f);
    shown.object.AlterProjectionOffset(-2, 5);
    float details[21];
    ASSERT_TRUE(shown.object.getCameraDetails(details, 2));

    GlowvexHarness reopened(33, 33);
    ASSERT_TRUE(reopened.load(GLOWVEX_UNIT_SPHERE));
    ASSERT_TRUE(reopened.object.setCameraDetails(details, 2));
    int hits = 0;
    int misses = 0;
    for (int y = 0; y < 33; y += 2) {
        for (int x = 0; x < 33; x += 2) {
            vqx_glowvex_rayselection before;
            vqx_glowvex_rayselection after;
            ASSERT_TRUE(shown.object.TraceSelectionRays(x, y, before));
            ASSERT_TRUE(reopened.object.TraceSelectionRays(x, y, after));
            ASSERT_EQ(before.hitDistance < 0.0f, after.hitDistance < 0.0f) << x << "," << y;
            if (before.hitDistance < 0.0f) {
                ++misses;
                continue;
            }
            ++hits;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(before.hitPosition[i], after.hitPosition[i], 1e-4f) << x << "," << y;
        }
    }
    EXPECT_GT(hits, 20);
    EXPECT_GT(misses, 20);
}

// The rows and columns of the pixels whose selection ray hits the model, rows from the top.
QRect HitBox(const GlowvexObject& object, int width, int height)
{
    QRect box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            vqx_glowvex_rayselection hit;
            if (object.TraceSelectionRays(x, height - 1 - y, hit) && hit.hitDistance >= 0.0f)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The camera's aspect is the picture's, whatever aspect the details bring; a film-back pan
// moves the picture by its pixels (left and down for positive steps); framing clears it.
TEST(GlowvexObject, PictureKeepsItsAspectAndTheFilmBackPanMovesItByItsPixels)
{
    GlowvexHarness shown(80, 40);
    ASSERT_TRUE(shown.load(GLOWVEX_UNIT_SPHERE));
    float details[21] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 8, 1, 36, 0, 0, 50, 1};
    ASSERT_TRUE(shown.object.setCameraDetails(details, 2));
    ASSERT_TRUE(shown.object.getCameraDetails(details, 2));
    EXPECT_EQ(details[20], 2.0f);
    // A unit sphere 8 ahead: a radius of 50 / 36 x 80 x tan(asin(1 / 8)) = 14.0 pixels.
    const QRect round = HitBox(shown.object, 80, 40);
    EXPECT_NEAR(round.width(), 28, 2);
    EXPECT_NEAR(round.height(), round.width(), 1);
    EXPECT_NEAR(round.center().x(), 39.5, 1);

    shown.object.AlterProjectionOffset(5, 3);
    const QRect moved = HitBox(shown.object, 80, 40);
    EXPECT_NEAR(moved.left(), round.left() - 5, 1);
    EXPECT_NEAR(moved.right(), round.right() - 5, 1);
    EXPECT_NEAR(moved.top(), round.top() + 3, 1);
    EXPECT_NEAR(moved.bottom(), round.bottom() + 3, 1);
    ASSERT_TRUE(shown.object.getCameraDetails(details, 2));
    EXPECT_NEAR(details[17], 5.0f / 80.0f * 36.0f, 1e-5f); // millimetres of film
    EXPECT_NEAR(details[18], 3.0f / 40.0f * 18.0f, 1e-5f);

    shown.object.ScaleProjectionOffset(2.0f);
    ASSERT_TRUE(shown.object.setCameraFrameAll());
    ASSERT_TRUE(shown.object.getCameraDetails(details, 2));
    EXPECT_EQ(details[17], 0.0f);
    EXPECT_EQ(details[18], 0.0f);
    EXPECT_EQ(details[19], 50.0f);
}

TEST(GlowvexObject, ModelCamerasAreListedAndJumpedTo)
{
    GlowvexHarness h(16, 16);
    const std::string scene = h.write("cameras.dae", R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_cameras>
    <camera id="cam-a" name="Front"><optics><technique_common><perspective>
      <xfov>40</xfov><aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar>
    </perspective></technique_common></optics></camera>
  </library_cameras>
  <library_geometries>
    <geometry id="tri"><mesh>
      <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#pa" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="s">
    <node id="Front" name="Front"><translate>0 0 7</translate>
      <instance_camera url="#cam-a"/></node>
    <node id="mesh" name="mesh"><instance_geometry url="#tri"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)");
    ASSERT_TRUE(h.load(scene));
    QStringList names;
    int count = 0;
    h.object.getAllFixedCameraInstances(names, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names.at(0), "Front");
    h.object.jumpToCameraInstance(0);
    float details[21];
    ASSERT_TRUE(h.object.getCameraDetails(details, 2));
    EXPECT_NEAR(details[14], 7.0f, 1e-4f); // the camera node's translation
    EXPECT_NEAR(details[10], 1.0f, 1e-4f); // looking along -Z
}

// Where the system makes no thread (a process limit) nothing aborts: the ray tracing library
// builds a large scene on the calling thread, a model load fails with that reason and rendering
// stays stopped; with room for one thread the load runs on it.
TEST(GlowvexObjectLimit, NoThreadFailsTheLoadWithItsReasonAndNothingAborts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run as a user of its own under a process limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!LeaveRoomForThreads(0) || !BecomeAUserOfItsOwn())
                std::_Exit(3);
            // Enough triangles for the library to build in parallel where it can.
            constexpr uint32_t kTriangles = 200000;
            std::vector<float> positions;
            std::vector<uint32_t> triangles;
            for (uint32_t i = 0; i < kTriangles * 3; ++i) {
                positions.insert(positions.end(), {static_cast<float>(i % 977),
                                                   static_cast<float>(i % 113),
                                                   static_cast<float>(i % 7)});
                triangles.push_back(i);
            }
            std::string error;
            const bool built = GlowvexModel::fromMesh(GlowvexDevice::device(), std::move(positions),
                                                      {}, std::move(triangles), error) != nullptr;
            GlowvexHarness h(8, 4);
            const bool refused = !h.load(GLOWVEX_UNIT_SPHERE);
            const std::string reason = h.object.openFileError().toStdString();
            h.object.startRendering();
            const bool stopped = h.object.getStatus() == eGlowvexStatus_Stopped;
            const bool loaded = LeaveRoomForThreads(1) && h.load(GLOWVEX_UNIT_SPHERE);
            std::fprintf(stderr, "%s\nbuilt %d, refused %d, stopped %d, loaded %d\n",
                         reason.c_str(), built, refused, stopped, loaded);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Cannot load .*UnitSphere.obj: the system made no thread: .*built 1, refused 1, "
        "stopped 1, loaded 1");
}

} // namespace
