// The map pixels behind the image, known ahead of the camera rays.
#include "glowvex/GlowvexBackdrop.h"
#include "glowvex/GlowvexMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kImageWidth = 64, kImageHeight = 48;

struct BackdropCase
{
    const char* name;
    float tilt; // about X, radians: negative looks down
    float focal;
    int mapWidth;
    int mapHeight;
    double known; // the backdrop answers for at least this share of the rays
};

class Backdrop : public testing::TestWithParam<BackdropCase>
{
};

GlowvexFrame frameFor(const BackdropCase& c)
{
    GlowvexFrame frame;
    frame.width = kImageWidth;
    frame.height = kImageHeight;
    mi_matrix_rotate(frame.camera, c.tilt, 0.0f, 0.0f);
    frame.camera[CD_FOCAL_LENGTH] = c.focal;
    frame.camera[CD_ASPECT] = float(kImageWidth) / kImageHeight;
    const std::vector<float> pixels(static_cast<size_t>(c.mapWidth) * c.mapHeight * 4, 1.0f);
    frame.environment =
        std::make_shared<const GlowvexEnvironment>(pixels.data(), c.mapWidth, c.mapHeight);
    return frame;
}

// Every ray the backdrop answers for, through the corners of the image pixels and across them,
// meets the map pixel that the map's own lookup finds; and it answers for most rays.
TEST_P(Backdrop, EveryRayItAnswersForMeetsTheMapPixelOfTheLookup)
{
    const GlowvexFrame frame = frameFor(GetParam());
    const GlowvexBackdrop backdrop(frame, CWorkerPool::Shared());
    int answered = 0;
    constexpr int kSteps = 8;
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            for (int i = 0; i <= kSteps; ++i) {
                for (int j = 0; j <= kSteps; ++j) {
                    Imath::V3f origin;
                    Imath::V3f direction;
                    frame.cameraRay(x + float(i) / kSteps, y + float(j) / kSteps, origin,
                                    direction);
                    uint32_t pixel = 0;
                    if (!backdrop.pixelBehind(x, y, direction, pixel))
                        continue;
                    ++answered;
                    ASSERT_EQ(pixel,
                              frame.environment->pixelAt(frame.toCanvasDirection(direction)))
                        << x << "," << y << " at " << i << "/8, " << j << "/8";
                }
            }
        }
    }
    const int rays = kImageWidth * kImageHeight * (kSteps + 1) * (kSteps + 1);
    EXPECT_GE(answered, GetParam().known * rays);
}

INSTANTIATE_TEST_SUITE_P(
    Glowvex, Backdrop,
    testing::Values(BackdropCase{"Level", 0.0f, 50.0f, 64, 32, 0.85},
                    BackdropCase{"LevelFineMap", 0.0f, 400.0f, 1024, 512, 0.8},
                    // Turned round to face the map's seam, where the last column meets the first.
                    BackdropCase{"AcrossTheSeam", 3.14159265f, 50.0f, 64, 32, 0.85},
                    BackdropCase{"Down", -0.61f, 100.0f, 256, 128, 0.8},
                    // Close to the pole, where map columns are narrower than image pixels.
                    BackdropCase{"NearThePole", 1.35f, 100.0f, 256, 128, 0.3}),
    [](const testing::TestParamInfo<BackdropCase>& info) { return info.param.name; });

TEST(GlowvexBackdrop, WithoutAMapEveryRayIsLookedUp)
{
    GlowvexFrame frame;
    frame.width = 8;
    frame.height = 4;
    const GlowvexBackdrop backdrop(frame, CWorkerPool::Shared());
    uint32_t pixel = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_FALSE(backdrop.pixelBehind(x, y, Imath::V3f(0, 0, -1), pixel));
    }
}

} // namespace
