// Selection rays against the unit sphere test model.
#include "GlowvexHarness.h"

#include <cmath>

namespace {

constexpr int kSize = 65; // odd, so pixel 32's centre is the image centre

class GlowvexSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.load(GLOWVEX_UNIT_SPHERE));
        // Camera 3 units from the centre, the image 1 unit wide at 1 unit away.
        ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 36.0f));
    }

    vqx_glowvex_rayselection trace(int x, int y)
    {
        vqx_glowvex_rayselection result;
        EXPECT_TRUE(h.object.TraceSelectionRays(x, y, result));
        return result;
    }

    GlowvexHarness h{kSize, kSize};
};

TEST_F(GlowvexSelection, CentreHitsAtTheExpectedDistanceAndCanvasPoints)
{
    const vqx_glowvex_rayselection hit = trace(32, 32);
    // The sphere is tessellated: its faces sit up to 5e-4 inside the unit sphere.
    EXPECT_NEAR(hit.hitDistance, 2.0f, 1e-3f);
    // The normal and the mirror direction both face the camera (+Z, Y up): canvas u 0, v 0.5.
    EXPECT_NEAR(std::fmod(hit.illumination[0] + 0.5f, 1.0f), 0.5f, 2e-3f);
    EXPECT_NEAR(hit.illumination[1], 0.5f, 2e-3f);
    EXPECT_NEAR(std::fmod(hit.reflection[0] + 0.5f, 1.0f), 0.5f, 2e-3f);
    EXPECT_NEAR(hit.reflection[1], 0.5f, 2e-3f);
    // The view ray itself looks along -Z: canvas u 0.5, v 0.5.
    EXPECT_NEAR(hit.viewRay[0], 0.5f, 2e-3f);
    EXPECT_NEAR(hit.viewRay[1], 0.5f, 2e-3f);
}

TEST_F(GlowvexSelection, OffCentreHitFollowsTheRayGeometry)
{
    // Pixel 44's centre is at x = (44.5 / 65 - 0.5) on the image plane one unit away.
    const double sx = 44.5 / kSize - 0.5;
    const double length = std::sqrt(sx * sx + 1.0);
    const double dz = -1.0 / length;
    // |(0, 0, 3) + t d| = 1, nearest root.
    const double b = 3.0 * dz;
    const double t = -b - std::sqrt(b * b - 8.0);
    const vqx_glowvex_rayselection hit = trace(44, 32);
    EXPECT_NEAR(hit.hitDistance, t, 2e-3);
    // The normal turns towards +X, which is the canvas direction u = 0.25: u lies between.
    EXPECT_GT(hit.illumination[0], 0.0f);
    EXPECT_LT(hit.illumination[0], 0.25f);
    EXPECT_NEAR(hit.illumination[1], 0.5f, 2e-3f);
}

TEST_F(GlowvexSelection, CanvasPointsCountVUpwards)
{
    // Rows count from the bottom: a hit on row 44 lies above the centre and has a normal
    // tilted up, v above 0.5.
    EXPECT_GT(trace(32, 44).illumination[1], 0.5f);
    EXPECT_GT(trace(32, 44).viewRay[1], 0.5f);
    EXPECT_LT(trace(32, 20).illumination[1], 0.5f);
    EXPECT_LT(trace(32, 20).viewRay[1], 0.5f);
}

TEST_F(GlowvexSelection, CornersMiss)
{
    for (const auto& corner : {std::pair<int, int>{0, 0}, {kSize - 1, 0}, {0, kSize - 1},
                               {kSize - 1, kSize - 1}}) {
        const vqx_glowvex_rayselection miss = trace(corner.first, corner.second);
        EXPECT_EQ(miss.hitDistance, -1.0f);
        EXPECT_EQ(miss.illumination[0], -1.0f);
        EXPECT_EQ(miss.reflection[1], -1.0f);
        EXPECT_GE(miss.viewRay[0], 0.0f); // the view ray's point needs no hit
    }
}

TEST_F(GlowvexSelection, PixelsOutsideTheImageAreRefused)
{
    vqx_glowvex_rayselection result;
    EXPECT_FALSE(h.object.TraceSelectionRays(-1, 0, result));
    EXPECT_FALSE(h.object.TraceSelectionRays(0, kSize, result));
}

} // namespace
