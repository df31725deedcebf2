// The map pixel behind each image pixel, known ahead of the camera rays.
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
    double known; // at least this share of the image pixels is known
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

// Every ray through a known image pixel, its corners included, meets the map pixel the backdrop
// names, as the map's own lookup finds it; and most pixels are known.
TEST_P(Backdrop, EveryRayThroughAKnownPixelMeetsItsMapPixel)
{
    const GlowvexFrame frame = frameFor(GetParam());
    const GlowvexBackdrop backdrop(frame);
    int known = 0;
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const uint32_t pixel = backdrop.at(x, y);
            if (pixel == GlowvexBackdrop::kMixed)
                continue;
            ++known;
            for (int i = 0; i <= 8; ++i) {
                for (int j = 0; j <= 8; ++j) {
                    Imath::V3f origin;
                    Imath::V3f direction;
                    frame.cameraRay(x + i / 8.0f, y + j / 8.0f, origin, direction);
                    ASSERT_EQ(frame.environment->pixelAt(frame.toCanvasDirection(direction)), pixel)
                        << x << "," << y << " at " << i << "/8, " << j << "/8";
                }
            }
        }
    }
    EXPECT_GE(known, GetParam().known * kImageWidth * kImageHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Glowvex, Backdrop,
    testing::Values(BackdropCase{"Level", 0.0f, 50.0f, 64, 32, 0.6},
                    BackdropCase{"LevelFineMap", 0.0f, 400.0f, 1024, 512, 0.4},
                    BackdropCase{"Down", -0.61f, 100.0f, 256, 128, 0.4},
                    // Close to the pole, where map columns are narrower than image pixels.
                    BackdropCase{"NearThePole", 1.35f, 100.0f, 256, 128, 0.01}),
    [](const testing::TestParamInfo<BackdropCase>& info) { return info.param.name; });

TEST(GlowvexBackdrop, WithoutAMapEveryPixelIsLookedUp)
{
    GlowvexFrame frame;
    frame.width = 8;
    frame.height = 4;
    const GlowvexBackdrop backdrop(frame);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(backdrop.at(x, y), GlowvexBackdrop::kMixed);
    }
}

} // namespace
