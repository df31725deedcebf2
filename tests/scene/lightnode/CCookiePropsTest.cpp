/*
 * Checks the outline of each cookie shape, the test points laid along it and the angles worked out
 * for those points. InitialiseAs lays two rings of equal size, the front one at z 0.2 and then the
 * same points at z 0. An update call for the patch or world placement then stores one pair of
 * angles for each point of a ring, and the matching getter reads a pair by index. Containment is a
 * static check that needs no initialised object.
 */
#include "scene/lightnode/CCookieProps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

// The ellipse gets one test point for each of its 128 corners. The other two shapes get 32 for
// each edge, so 4 * 32 = 128 for the square and 6 * 32 = 192 for the hexagon.
TEST(CookiePropsTest, OutlinesAndTestPointCounts)
{
    const struct { eCookieTypes cookie; int corners; int testPoints; } cases[] = {
        {eCT_Ellipse, 128, 128},
        {eCT_Square, 4, 128},
        {eCT_Hexagon, 6, 192},
    };
    // One object goes through all three shapes, so each InitialiseAs has to replace the previous
    // outline and points, not add to them.
    CCookieProps props;
    EXPECT_EQ(props.GetTestPointCount(), 0);
    for (const auto& c : cases) {
        props.InitialiseAs(c.cookie);
        EXPECT_EQ(props.GetOutlineCornerCount(), c.corners) << c.cookie;
        EXPECT_EQ(props.GetOutlineVertexCount(), 2 * c.corners) << c.cookie;
        EXPECT_EQ(props.GetTestPointCount(), c.testPoints) << c.cookie;
        EXPECT_EQ(props.GetTestPointTotal(), 2 * c.testPoints) << c.cookie;
        const auto& points = props.GetTestPoints();
        for (int k = 0; k < c.testPoints; ++k) {
            EXPECT_EQ(points[k].z, 0.2f);
            // The back ring follows the whole front ring, so the partner of point k is testPoints
            // + k. For the square, point 5 pairs with point 133.
            EXPECT_EQ(points[c.testPoints + k], Imath::V3f(points[k].x, points[k].y, 0.0f));
            // Every test point lies on the outline.
            EXPECT_TRUE(CCookieProps::CheckShapeClipping(c.cookie, points[k] * 0.9999f))
                << c.cookie << " point " << k << " " << points[k];
            // The shapes are convex around the origin, so scaling a point by slightly less or more
            // than one moves it across the edge. The two checks together hold the point to the
            // outline within about one part in ten thousand.
            EXPECT_FALSE(CCookieProps::CheckShapeClipping(c.cookie, points[k] * 1.0001f))
                << c.cookie << " point " << k << " " << points[k];
        }
    }
}

TEST(CookiePropsTest, SquareAndHexagonTestPointsRunAlongTheEdges)
{
    CCookieProps props;
    props.InitialiseAs(eCT_Square);
    const auto& square = props.GetTestPoints();
    EXPECT_EQ(square[0], Imath::V3f(-1, -1, 0.2f));
    // An edge is 2 long and has 32 steps, so neighbours are 0.0625 apart. Point 32 is the next
    // corner, and point 127 stops one step short of point 0, so the starting corner is not
    // repeated.
    EXPECT_EQ(square[1], Imath::V3f(-1, -1 + 2.0f / 32, 0.2f));
    EXPECT_EQ(square[32], Imath::V3f(-1, 1, 0.2f));
    EXPECT_EQ(square[127], Imath::V3f(-1 + 2.0f / 32, -1, 0.2f));

    props.InitialiseAs(eCT_Hexagon);
    EXPECT_EQ(props.GetTestPoints()[32], Imath::V3f(0.8660254f, 0.5f, 0.2f));
    props.InitialiseAs(eCT_Ellipse);
    EXPECT_EQ(props.GetTestPointCount(), 128);
    EXPECT_EQ(props.GetTestPoints()[0], Imath::V3f(0, 1, 0.2f));
    // A quarter of the 128 points leads from (0, 1) to (1, 0). The check allows a small error
    // because the position on the circle is rounded.
    EXPECT_NEAR(props.GetTestPoints()[32].x, 1.0f, 1e-6f);
}

TEST(CookiePropsTest, ShapeContainmentAtAndAroundTheBoundaries)
{
    const float h = 0.8660254f;
    // Points on the boundary count as inside. For the ellipse, 0.7 squared twice is 0.98 and 0.71
    // squared twice is 1.0082. For the hexagon, the slanted edge at x = 0.5 lies at y = 1 - 0.5 /
    // 1.732 = 0.711, between the tested 0.7 and 0.72.
    const struct { eCookieTypes cookie; float x, y; bool inside; } cases[] = {
        {eCT_Ellipse, 0, 0, true},       {eCT_Ellipse, 1, 0, true},
        {eCT_Ellipse, 0, -1, true},      {eCT_Ellipse, 1.0001f, 0, false},
        {eCT_Ellipse, 0.7f, 0.7f, true}, {eCT_Ellipse, 0.71f, 0.71f, false},
        {eCT_Ellipse, 1, 1, false},
        {eCT_Square, 1, 1, true},        {eCT_Square, -1, -1, true},
        {eCT_Square, 1.0001f, 0, false}, {eCT_Square, 0, -1.0001f, false},
        {eCT_Square, 0.99f, -0.99f, true},
        {eCT_Hexagon, h, 0.5f, true},    {eCT_Hexagon, h, 0.6f, false},
        {eCT_Hexagon, 0, 1, true},       {eCT_Hexagon, 0, 1.0001f, false},
        {eCT_Hexagon, -h, -0.5f, true},  {eCT_Hexagon, h + 1e-4f, 0, false},
        {eCT_Hexagon, 0.5f, 0.7f, true}, {eCT_Hexagon, 0.5f, 0.72f, false},
        {eCT_Hexagon, 0, 0, true},       {eCT_Hexagon, 1, 1, false},
    };
    // The z of 5 is far from either ring, which shows that only x and y decide.
    for (const auto& c : cases)
        EXPECT_EQ(CCookieProps::CheckShapeClipping(c.cookie, Imath::V3f(c.x, c.y, 5.0f)),
                  c.inside)
            << c.cookie << " (" << c.x << ", " << c.y << ")";
    // The value 3 lies just past the three shapes, and an unknown shape contains nothing, not even
    // its centre.
    EXPECT_FALSE(CCookieProps::CheckShapeClipping(static_cast<eCookieTypes>(3),
                                                  Imath::V3f(0, 0, 0)));
}

TEST(CookiePropsTest, PlanarLocationsAreCanvasAnglesAroundTheAnchor)
{
    CCookieProps props;
    props.InitialiseAs(eCT_Square);
    props.UpdateTestPointsPatch(1.5f, 3.0f, g_fPi, g_fPi / 2, Imath::V2f(0, 0));
    float theta = 0, phi = 0;
    ASSERT_TRUE(props.GetTestPointLocationPatch(32 + 16, theta, phi)); // halfway to (1, 1)
    ASSERT_TRUE(props.GetTestPointLocationPatch(64, theta, phi));      // (1, 1)
    // With the 1.5 by 3 size used here, x = 1 moves theta by 1.5 / 20 = 0.075 of a full turn, and
    // y = 1 moves phi by 3 / 20 = 0.15 of pi.
    EXPECT_NEAR(theta, g_fPi + 0.075f * g_fTwoPi, 1e-5f);
    EXPECT_NEAR(phi, g_fPi / 2 + 0.15f * g_fPi, 1e-5f);

    // Past the canvas edges theta wraps once and phi is clamped.
    props.UpdateTestPointsPatch(1.5f, 30.0f, 0.1f, 0.2f, Imath::V2f(0.5f, 0.5f));
    ASSERT_TRUE(props.GetTestPointLocationPatch(0, theta, phi)); // (-1, -1)
    // The offset of 0.5 takes x from -1 to -1.5, which gives -0.707 + 0.1 = -0.607. One full turn
    // is added to bring it into range, at about 5.676.
    EXPECT_NEAR(theta, (-1.5f) * 0.075f * g_fTwoPi + 0.1f + g_fTwoPi, 1e-5f);
    EXPECT_EQ(phi, 0.0f);
    ASSERT_TRUE(props.GetTestPointLocationPatch(64, theta, phi)); // (1, 1)
    EXPECT_EQ(phi, g_fPi);

    theta = phi = -7;
    // Locations are indexed over one ring, so 128 is already out of range for the square although
    // the object holds 256 points.
    EXPECT_FALSE(props.GetTestPointLocationPatch(128, theta, phi));
    EXPECT_FALSE(props.GetTestPointLocationPatch(-1, theta, phi));
    EXPECT_FALSE(props.GetTestPointLocationPolar(128, theta, phi));
    EXPECT_FALSE(props.GetTestPointLocationWorld(128, theta, phi));
    EXPECT_EQ(theta, -7.0f) << "outputs unchanged";
}

TEST(CookiePropsTest, WorldLocationsAreTheDirectionsOfTheTransformedBackRing)
{
    CCookieProps props;
    props.InitialiseAs(eCT_Hexagon);
    // Scaled by 2, then lifted by 2 along z: a back-ring corner (x, y, 0) lands on
    // (2x, 2y, 2), the direction of (x, y, 1), 45 degrees from the pole.
    Imath::M44f world;
    world.scale(Imath::V3f(2.0f, 2.0f, 2.0f));
    // Imath multiplies row vectors, so the matrix on the right acts last. The lift comes after the
    // scaling and stays 2; in the other order it would be doubled to 4.
    world *= Imath::M44f().translate(Imath::V3f(0.0f, 0.0f, 2.0f));
    props.UpdateTestPointsWorld(world);
    const struct {
        int k;       // back-ring test point: 32 per edge from corner (0, 1)
        float theta; // by hand from the unit direction (x, y, z)
    } cases[] = {
        {0, 1.5f * g_fPi},          // (0, 1): asin(1) - pi, brought into [0, 2 pi]
        {32, 11.0f / 6.0f * g_fPi}, // (0.866, 0.5): pi - (asin(0.5) - pi)
        {96, 0.5f * g_fPi},         // (0, -1): asin(-1) - pi + 2 pi
        {128, 5.0f / 6.0f * g_fPi}, // (-0.866, -0.5): asin(-0.5) - pi + 2 pi
    };
    for (const auto& c : cases) {
        float theta = 0, phi = 0;
        ASSERT_TRUE(props.GetTestPointLocationWorld(c.k, theta, phi)) << c.k;
        EXPECT_NEAR(theta, c.theta, 1e-4f) << c.k;
        EXPECT_NEAR(phi, 0.25f * g_fPi, 1e-4f) << c.k;
    }

    // A matrix that collapses the ring onto the centre leaves no direction to find.
    props.UpdateTestPointsWorld(Imath::M44f().scale(Imath::V3f(0, 0, 0)));
    float theta = 0, phi = 0;
    EXPECT_FALSE(props.GetTestPointLocationWorld(0, theta, phi));
}

} // namespace
