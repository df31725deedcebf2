// The image pixels the model may cover, known ahead of the camera rays.
#include "glowvex/GlowvexCoverage.h"
#include "glowvex/GlowvexDevice.h"
#include "glowvex/GlowvexMatrix.h"
#include "glowvex/GlowvexTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;
// A covered pixel lies this close (in pixels, along either axis) to one whose rays hit: the
// test sphere's triangles span about 2 pixels at the nearest camera here, and the coverage
// widens each by a pixel.
constexpr int kNearHit = 4;

std::shared_ptr<const GlowvexModel> unitSphere()
{
    static const std::shared_ptr<const GlowvexModel> model = [] {
        std::string error;
        std::shared_ptr<const GlowvexModel> loaded =
            GlowvexModel::load(GlowvexDevice::device(), GLOWVEX_UNIT_SPHERE, nullptr, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }();
    return model;
}

struct CoverageCase
{
    const char* name;
    float tiltX; // radians, about X then Y
    float turnY;
    float scale; // of the camera's axes
    float eye[3];
    float focal;
    float filmX;
    float filmY;
    float zoom;
    bool all;           // every pixel is covered
    double minHitShare; // of the image hit by the rays, at least
    double maxShare;    // of the image covered, at most
};

GlowvexFrame frameFor(const CoverageCase& c)
{
    GlowvexFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    mi_matrix_rotate(frame.camera, c.tiltX, c.turnY, 0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            frame.camera[row * 4 + column] *= c.scale;
    }
    std::copy(c.eye, c.eye + 3, frame.camera + 12);
    frame.camera[CD_APERTURE] = 36.0f;
    frame.camera[CD_FOCAL_LENGTH] = c.focal;
    frame.camera[CD_FILM_BACK_X] = c.filmX;
    frame.camera[CD_FILM_BACK_Y] = c.filmY;
    frame.camera[CD_ASPECT] = float(kWidth) / kHeight;
    frame.zoom = c.zoom;
    frame.model = unitSphere();
    return frame;
}

// Whether the camera ray through image point (x, y) hits the model.
bool rayHits(const GlowvexFrame& frame, float x, float y)
{
    Imath::V3f origin;
    Imath::V3f direction;
    frame.cameraRay(x, y, origin, direction);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rayHit = GlowvexModel::ray(origin, direction);
    rtcIntersect1(frame.model->scene(), &context, &rayHit);
    return rayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

// Whether any of a grid of rays across image pixel (x, y) hits the model.
bool anyRayHits(const GlowvexFrame& frame, int x, int y)
{
    constexpr float kAcross[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.9999f};
    for (const float dx : kAcross) {
        for (const float dy : kAcross) {
            if (rayHits(frame, x + dx, y + dy))
                return true;
        }
    }
    return false;
}

class Coverage : public testing::TestWithParam<CoverageCase>
{
};

// Every pixel with a ray that hits the model is covered; a covered pixel is near one that is
// hit, unless the model reaches across the camera's plane and every pixel is covered.
TEST_P(Coverage, CoversEveryPixelARayHitsAndLittleElse)
{
    const CoverageCase& c = GetParam();
    const GlowvexFrame frame = frameFor(c);
    ASSERT_TRUE(frame.model);
    const GlowvexCoverage coverage(frame, CWorkerPool::Shared());
    std::vector<bool> hit(static_cast<size_t>(kWidth) * kHeight);
    int hits = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!anyRayHits(frame, x, y))
                continue;
            hit[static_cast<size_t>(y) * kWidth + x] = true;
            ++hits;
            EXPECT_TRUE(coverage.covers(x, y)) << x << "," << y;
        }
    }
    EXPECT_GE(hits, c.minHitShare * kWidth * kHeight);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!coverage.covers(x, y))
                continue;
            ++covered;
            if (c.all)
                continue;
            bool near = false;
            for (int v = std::max(0, y - kNearHit); v <= std::min(kHeight - 1, y + kNearHit); ++v) {
                for (int u = std::max(0, x - kNearHit); u <= std::min(kWidth - 1, x + kNearHit);
                     ++u)
                    near = near || hit[static_cast<size_t>(v) * kWidth + u];
            }
            EXPECT_TRUE(near) << x << "," << y;
        }
    }
    EXPECT_LE(covered, c.maxShare * kWidth * kHeight);
    if (c.all) {
        EXPECT_EQ(covered, kWidth * kHeight);
    }
}

// The level camera sees the sphere (radius 1, 5 away) as a disc of 0.2041 / 0.36 x 32 = 18.1
// pixels radius, 34% of the image; three pixels more all round are 46%. The others see some of
// it, none of it behind the camera, and all of it from inside.
INSTANTIATE_TEST_SUITE_P(
    Glowvex, Coverage,
    testing::Values(
        CoverageCase{"Level", 0.0f, 0.0f, 1.0f, {0, 0, 5}, 50.0f, 0, 0, 1, false, 0.3, 0.46},
        CoverageCase{"FilmOffsetAndZoom", 0.0f, 0.0f, 1.0f, {0, 0, 4}, 50.0f, 0.2f, -0.15f, 1.6f,
                     false, 0.05, 1.0},
        // Looking down from above and to the side, through axes scaled by 2.
        CoverageCase{"TurnedAndScaled", -0.6f, 0.5f, 2.0f, {2.5f, 3.4f, 4.3f}, 35.0f, 0, 0, 1,
                     false, 0.05, 1.0},
        CoverageCase{"PartlyOutOfTheImage", 0.0f, 0.0f, 1.0f, {1.6f, 0.9f, 5}, 50.0f, 0, 0, 1,
                     false, 0.05, 0.3},
        CoverageCase{"BehindTheCamera", 0.0f, 0.0f, 1.0f, {0, 0, -3}, 50.0f, 0, 0, 1, false, 0.0,
                     0.0},
        CoverageCase{"InsideTheModel", 0.0f, 0.0f, 1.0f, {0, 0, 0.5f}, 50.0f, 0, 0, 1, true,
                     1.0, 1.0}),
    [](const testing::TestParamInfo<CoverageCase>& info) { return info.param.name; });

// Where the coverage cannot be worked out, or would cost more than it saves, every pixel counts.
TEST(GlowvexCoverage, EveryPixelIsCoveredWhereItCannotBeWorkedOut)
{
    struct Case
    {
        const char* name;
        void (*change)(GlowvexFrame&);
    };
    const Case cases[] = {
        {"no model", [](GlowvexFrame& frame) { frame.model = nullptr; }},
        {"flat camera axes",
         [](GlowvexFrame& frame) { std::fill(frame.camera, frame.camera + 12, 0.0f); }},
        {"eye not finite", [](GlowvexFrame& frame) { frame.camera[12] = NAN; }},
        // 5120 triangles over 16 x 8 pixels.
        {"more triangles than the image has room for",
         [](GlowvexFrame& frame) {
             frame.width = 16;
             frame.height = 8;
         }},
    };
    for (const Case& c : cases) {
        GlowvexFrame frame = frameFor({"", 0.0f, 0.0f, 1.0f, {0, 0, 5}, 50.0f, 0, 0, 1, false,
                                       0.0, 1.0});
        c.change(frame);
        const GlowvexCoverage coverage(frame, CWorkerPool::Shared());
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x)
                EXPECT_TRUE(coverage.covers(x, y)) << c.name << ": " << x << "," << y;
        }
    }
}

// A map of distinct pixels, so that a wrong one shows; every one has some blue.
std::shared_ptr<const GlowvexEnvironment> distinctMap()
{
    constexpr int kMapWidth = 64, kMapHeight = 32;
    std::vector<float> map(kMapWidth * kMapHeight * 4, 1.0f);
    for (int i = 0; i < kMapWidth * kMapHeight; ++i) {
        map[i * 4] = 0.01f * (i % kMapWidth);
        map[i * 4 + 1] = 0.02f * (i / kMapWidth);
    }
    return std::make_shared<const GlowvexEnvironment>(map.data(), kMapWidth, kMapHeight);
}

// How the samples of runs of pixels compare with those of each pixel alone.
struct Agreement
{
    int skipped = 0;  // pixels the coverage leaves out
    int streamed = 0; // samples of covered pixels
    int apart = 0;    // of those, the ones further apart than float rounding
    int onModel = 0;  // samples whose camera ray hits the model
    int lit = 0;      // of those, the ones that are not black
};

// Runs of pixels give the samples of their pixels alone. Pixels the coverage leaves out are
// traced without the model, and those the backdrop knows whole without a ray: the same samples
// as with every pixel traced one ray at a time and looked up, but for float rounding where the
// floor's light adds up in another order. The model's hits are shaded together, their rays cast
// and map read in batches, as each alone would be but for float rounding.
void compareRunsWithPixelsAlone(const GlowvexFrame& frame, Agreement& agreement)
{
    const GlowvexCoverage coverage(frame, CWorkerPool::Shared());
    const GlowvexBackdrop backdrop(frame, CWorkerPool::Shared());
    const GlowvexTracer with(frame, &backdrop, &coverage);
    const GlowvexTracer without(frame);
    // Rays through covered pixels meet the model as a stream rather than one at a time: the
    // same samples but for float rounding, and for the rare ray that grazes a triangle's edge.
    constexpr float kRounding = 1e-5f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            agreement.skipped += !coverage.covers(x, y);
        // Runs of pixels along the row, the last one short.
        constexpr int kRun = GlowvexTracer::kRunLength;
        for (int first = 0; first < kWidth; first += kRun / 2 + 3) {
            const int count = std::min(kRun, kWidth - first);
            for (unsigned pass = 0; pass < 3; ++pass) {
                Imath::V3f samples[kRun];
                with.run(first, y, count, pass, samples);
                for (int i = 0; i < count; ++i) {
                    // A pixel's numbers: its point in the pixel (the centre in pass 0), then
                    // its shading's.
                    GlowvexSampler alone = GlowvexSampler::forSample(pass, first + i, y);
                    float dx = 0.5f;
                    float dy = 0.5f;
                    alone.pair(dx, dy);
                    if (pass == 0)
                        dx = dy = 0.5f;
                    const Imath::V3f expected = without.pixel(first + i, y, dx, dy, alone);
                    bool close = true;
                    for (int k = 0; k < 3; ++k)
                        close = close && std::fabs(samples[i][k] - expected[k]) <=
                                             kRounding * std::max(1.0f, std::fabs(expected[k]));
                    if (!coverage.covers(first + i, y)) {
                        ASSERT_TRUE(close) << first + i << "," << y << " pass " << pass << ": "
                                           << samples[i] << " against " << expected;
                        continue;
                    }
                    ++agreement.streamed;
                    if (rayHits(frame, first + i + dx, y + dy)) {
                        ++agreement.onModel;
                        agreement.lit += expected != Imath::V3f(0.0f);
                    }
                    agreement.apart += !close;
                }
            }
        }
    }
}

struct SameSamplesCase
{
    const char* name;
    bool floorAndLight;
    float roughness;
    int reflectionDepth;
};

class SameSamples : public testing::TestWithParam<SameSamplesCase>
{
};

TEST_P(SameSamples, AsWithEveryPixelTraced)
{
    GlowvexFrame frame = frameFor({"", -0.3f, 0.2f, 1.0f, {1.0f, 1.8f, 4.5f}, 40.0f, 0, 0, 1,
                                   false, 0.0, 1.0});
    frame.environment = distinctMap();
    frame.roughness = GetParam().roughness;
    frame.reflectionDepth = GetParam().reflectionDepth;
    if (GetParam().floorAndLight) {
        frame.floorVisible = true;
        frame.floorVisibility = 0.6f;
        auto light = std::make_shared<GlowvexAreaLight>();
        const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.8f, 0.5f, 0, 1};
        light->setMatrix(placed);
        frame.lights[1] = light;
    }
    Agreement agreement;
    ASSERT_NO_FATAL_FAILURE(compareRunsWithPixelsAlone(frame, agreement));
    EXPECT_GT(agreement.skipped, kWidth * kHeight / 4);
    EXPECT_GT(agreement.streamed, 0);
    EXPECT_LE(agreement.apart, agreement.streamed / 500);
}

INSTANTIATE_TEST_SUITE_P(Glowvex, SameSamples,
                         testing::Values(SameSamplesCase{"MapOnly", false, 0.0f, 2},
                                         SameSamplesCase{"FloorAndLight", true, 0.0f, 2},
                                         // Rough glossy rays, on to the floor and the light.
                                         SameSamplesCase{"RoughAndDeep", true, 0.4f, 4}),
                         [](const testing::TestParamInfo<SameSamplesCase>& info) {
                             return info.param.name;
                         });

// The inside of a box's corner: three square faces of side kCornerSide in the planes x = 0,
// y = 0 and z = 0, open towards (1, 1, 1). A mirror ray that enters it leaves each face's plane
// once, so it meets the model up to three times before it leaves the way it came.
constexpr float kCornerSide = 2.0f;

std::shared_ptr<const GlowvexModel> boxCorner()
{
    static const std::shared_ptr<const GlowvexModel> model = [] {
        std::vector<float> positions;
        std::vector<uint32_t> triangles;
        constexpr float kSquare[4][2] = {{0, 0}, {kCornerSide, 0}, {kCornerSide, kCornerSide},
                                         {0, kCornerSide}};
        for (int axis = 0; axis < 3; ++axis) {
            const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
            for (const auto& corner : kSquare) {
                float p[3] = {};
                p[(axis + 1) % 3] = corner[0];
                p[(axis + 2) % 3] = corner[1];
                positions.insert(positions.end(), p, p + 3);
            }
            triangles.insert(triangles.end(),
                             {first, first + 1, first + 2, first, first + 2, first + 3});
        }
        std::string error;
        std::shared_ptr<const GlowvexModel> built = GlowvexModel::fromMesh(
            GlowvexDevice::device(), std::move(positions), {}, std::move(triangles), error);
        EXPECT_TRUE(built) << error;
        return built;
    }();
    return model;
}

// The face (0 to 2, the axis it is square to) where the ray from origin along direction first
// meets the corner, and the point, by the faces' planes; -1 where it meets none.
int meetsCorner(const Imath::V3f& origin, const Imath::V3f& direction, Imath::V3f& point)
{
    int face = -1;
    float nearest = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (!(direction[axis] < 0.0f))
            continue;
        const float distance = -origin[axis] / direction[axis];
        const Imath::V3f p = origin + direction * distance;
        const float a = p[(axis + 1) % 3];
        const float b = p[(axis + 2) % 3];
        if (distance > 1e-4f && distance < nearest && a >= 0.0f && a <= kCornerSide &&
            b >= 0.0f && b <= kCornerSide) {
            face = axis;
            nearest = distance;
            point = p;
        }
    }
    return face;
}

struct CornerCase
{
    const char* name;
    float roughness;
    int reflectionDepth;
    double minLitShare; // of the samples of the model, at least
};

class CornerSameSamples : public testing::TestWithParam<CornerCase>
{
};

// Glossy rays that meet the model again, from several depths, and still find the map: the runs
// shade them in batches as each pixel alone does one ray at a time.
TEST_P(CornerSameSamples, AsWithEveryPixelTraced)
{
    // The camera at (3.5, 3.5, 3.5) looks along -(1, 1, 1) into the corner, which fills the
    // middle of the image; its axes are (1, 0, -1) / sqrt 2, (-1, 2, -1) / sqrt 6 and
    // (1, 1, 1) / sqrt 3.
    GlowvexFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    const float camera[CD_COUNT] = {0.7071068f,  0.0f,       -0.7071068f, 0.0f,
                                    -0.4082483f, 0.8164966f, -0.4082483f, 0.0f,
                                    0.5773503f,  0.5773503f, 0.5773503f,  0.0f,
                                    3.5f,        3.5f,       3.5f,        1.0f,
                                    36.0f,       0.0f,       0.0f,        40.0f,
                                    float(kWidth) / kHeight};
    std::copy(camera, camera + CD_COUNT, frame.camera);
    frame.model = boxCorner();
    ASSERT_TRUE(frame.model);
    frame.environment = distinctMap();
    frame.roughness = GetParam().roughness;
    frame.reflectionDepth = GetParam().reflectionDepth;

    // Most mirror rays off the corner meet it again, by the planes' equations alone: along
    // the diagonal, the mirror ray off (0, y, z) goes along (1, -1, -1) and meets the face
    // y = 0 at (y, 0, z - y) when z >= y, else the face z = 0 at (z, y - z, 0).
    int seen = 0;
    int again = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Imath::V3f origin;
            Imath::V3f direction;
            frame.cameraRay(x + 0.5f, y + 0.5f, origin, direction);
            Imath::V3f point;
            const int face = meetsCorner(origin, direction, point);
            if (face < 0)
                continue;
            ++seen;
            direction[face] = -direction[face];
            Imath::V3f next;
            again += meetsCorner(point, direction, next) >= 0;
        }
    }
    EXPECT_GT(seen, kWidth * kHeight / 4);
    EXPECT_GT(again, seen * 3 / 4);

    Agreement agreement;
    ASSERT_NO_FATAL_FAILURE(compareRunsWithPixelsAlone(frame, agreement));
    EXPECT_GT(agreement.onModel, 0);
    EXPECT_LE(agreement.apart, agreement.streamed / 500);
    EXPECT_GE(agreement.lit, GetParam().minLitShare * agreement.onModel);
}

// The default shader follows the glossy lobe with chance 2/3 (glossy 0.5 against diffuse
// 0.25). A mirror path that stays glossy three times leaves the corner and lights its sample
// when the depth allows three surfaces: 8/27 of the samples; the rough lobe (exponent 20) stays
// near the mirror direction. At depth 2 the second surface's glossy ray is shadowed by the
// third face; a diffuse first surface (1/3) still sees a quarter or more of the sky past the
// other two faces.
INSTANTIATE_TEST_SUITE_P(Glowvex, CornerSameSamples,
                         testing::Values(CornerCase{"MirrorDepth2", 0.0f, 2, 1.0 / 12},
                                         CornerCase{"MirrorDepth3", 0.0f, 3, 0.25},
                                         CornerCase{"RoughDepth3", 0.3f, 3, 0.25}),
                         [](const testing::TestParamInfo<CornerCase>& info) {
                             return info.param.name;
                         });

} // namespace
