/*
 * Tests the mappings of CProjectionProps from a canvas pixel or world direction into light space,
 * where the light spans -1 to 1: the planar patch, the spherical projection and the 3D card. The
 * first tests compare chosen pixels and rays with worked-out results. The round-trip tests send a
 * cookie's outline points out to canvas angles and expect the mapping to bring them back. The node
 * holds the placement; the matrix-based mappings see a change only after UpdateProjections, while
 * the planar one takes the placement as arguments.
 */
#include "LightNodeFakes.h"

#include "core/CCoordinateTransforms.h"
#include "scene/lightnode/CCookieProps.h"
#include "scene/lightnode/CProjectionProps.h"
#include "scene/lightnode/IMatrixValidation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

// A node with projection matrices that the test keeps current by hand.
class ProjectionPropsTest : public ::testing::Test, public IMatrixValidation
{
protected:
    // The fixture passes itself as the validator, so m_Props asks it whether the matrices are
    // current and has it recalculate them.
    ProjectionPropsTest()
        : m_Node(m_Notifier, m_Controller)
        , m_Props(*this)
    {
        m_Node.InitialiseFromDefaultParameters();
    }

    bool AreMatriciesValid() override { return !m_Node.AreMatricesDirty(); }
    // Validate comes last to mark the node clean. Without it each later check would find the
    // matrices stale and recalculate again.
    void RecalcualteMatricies() override
    {
        ++m_nRecalculations;
        m_Props.UpdateProjections(m_Node);
        m_Node.Validate();
    }

    // Maps one pixel with the node's present placement, so no matrix update is needed first. The
    // defaults show the whole canvas, whose height is half the given width.
    bool Patch(int x, int y, int width, Imath::V3f& out, bool mirror = false, float uStart = 0,
               float vStart = 0, float zoom = 1)
    {
        return CProjectionProps::ProjectToPatch(
            x, y, width, uStart, vStart, zoom, out, mirror, m_Node.GetLongitude(),
            m_Node.GetLatitude(), m_Node.GetScaleX(), m_Node.GetScaleY(),
            m_Node.GetCenterOffset());
    }

    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CTestLightNode m_Node;
    CProjectionProps m_Props;
    int m_nRecalculations = 0;
};

TEST_F(ProjectionPropsTest, MatricesAreRecomputedOnlyWhenStale)
{
    m_Node.m_bValidate = false;
    m_Node.SetPosition(1.0f, 1.0f);
    m_Props.EnsureMatriciesAreValid();
    // The first call left the node clean, so this one must not add to the count.
    m_Props.EnsureMatriciesAreValid();
    EXPECT_EQ(m_nRecalculations, 1);
    m_Node.SetScale(0.5f, 0.5f);
    m_Props.EnsureMatriciesAreValid();
    EXPECT_EQ(m_nRecalculations, 2);
}

TEST_F(ProjectionPropsTest, PlanarPixelsMapIntoLightSpace)
{
    m_Node.SetScale(1.5f, 3.0f); // 0.15 of the canvas width, 0.3 of its height
    // On a 1000 x 500 canvas the light is 150 pixels each way around (500, 250), covering columns
    // 425 to 574 and rows 175 to 324. The left and top edges belong to it, the right and bottom do
    // not. One pixel is 2 / 150 in light space, so column 574 gives 74 / 75 = 1 - 2 / 150.
    const struct { int x, y; bool inside; float lx, ly; } cases[] = {
        {500, 250, true, 0.0f, 0.0f},   {425, 250, true, -1.0f, 0.0f},
        {424, 250, false, 0, 0},        {574, 250, true, 1.0f - 2.0f / 150, 0.0f},
        {575, 250, false, 0, 0},        {500, 175, true, 0.0f, -1.0f},
        {500, 174, false, 0, 0},        {500, 324, true, 0.0f, 1.0f - 2.0f / 150},
        {500, 325, false, 0, 0},        {-1, 250, false, 0, 0},
    };
    for (const auto& c : cases) {
        Imath::V3f out(9, 9, 9);
        EXPECT_EQ(Patch(c.x, c.y, 1000, out), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_NEAR(out.x, c.lx, 1e-6f) << c.x << "," << c.y;
            EXPECT_NEAR(out.y, c.ly, 1e-6f) << c.x << "," << c.y;
            EXPECT_EQ(out.z, 0.0f);
        }
    }

    // A zoom window showing the middle half of the canvas doubles the light on screen.
    Imath::V3f out;
    // The light's centre moves to ((0.5 - 0.25) / 0.5, 0.5 / 0.5) = (0.5, 1) of the view, pixel
    // (500, 500), and its size to 300 pixels. It therefore covers 350 to 649 both ways.
    EXPECT_FALSE(Patch(349, 250, 1000, out, false, 0.25f, 0.0f, 0.5f));
    ASSERT_TRUE(Patch(350, 500, 1000, out, false, 0.25f, 0.0f, 0.5f));
    EXPECT_NEAR(out.x, -1.0f, 1e-6f);
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);
    ASSERT_TRUE(Patch(649, 500, 1000, out, false, 0.25f, 0.0f, 0.5f));
    EXPECT_FALSE(Patch(650, 500, 1000, out, false, 0.25f, 0.0f, 0.5f));
    EXPECT_FALSE(Patch(500, 349, 1000, out, false, 0.25f, 0.0f, 0.5f));
    EXPECT_TRUE(Patch(500, 350, 1000, out, false, 0.25f, 0.0f, 0.5f));

    // The centre offset moves the light the other way when the canvas is mirrored.
    m_Node.SetCenterOffset(Imath::V2f(1.0f, 0.0f));
    // Without an offset the light covers columns 425 to 574. An offset of +1 moves it left over
    // column 360, or right over column 640 when mirrored.
    EXPECT_TRUE(Patch(360, 250, 1000, out));
    EXPECT_FALSE(Patch(360, 250, 1000, out, true));
    EXPECT_TRUE(Patch(640, 250, 1000, out, true));
    EXPECT_FALSE(Patch(640, 250, 1000, out));
}

TEST_F(ProjectionPropsTest, PlanarLightsWrapAcrossTheCanvasSeam)
{
    m_Node.SetScale(1.5f, 3.0f);
    // Centred on the left edge: the box runs from -75 to 75.
    m_Node.SetPosition(0.0f, g_fPi / 2);
    Imath::V3f atZero, atLastColumn, out;
    ASSERT_TRUE(Patch(0, 250, 1000, atZero));
    // Column 999 counts as column -1 here, one pixel left of the centre. In the same way 925
    // counts as -75, the closed left edge, and 924 falls outside.
    ASSERT_TRUE(Patch(999, 250, 1000, atLastColumn));
    EXPECT_NEAR(atZero.x, 0.0f, 1e-6f);
    EXPECT_NEAR(atLastColumn.x, atZero.x - 2.0f / 150, 1e-6f);
    EXPECT_TRUE(Patch(925, 250, 1000, out));
    EXPECT_NEAR(out.x, -1.0f, 1e-6f);
    EXPECT_FALSE(Patch(924, 250, 1000, out));
    EXPECT_TRUE(Patch(74, 250, 1000, out));
    EXPECT_FALSE(Patch(75, 250, 1000, out));

    // Running past the right edge: the box runs from 915 to 1065.
    m_Node.SetPosition(0.99f * g_fTwoPi, g_fPi / 2);
    Imath::V3f before, after;
    // The centre is at column 990, so the light runs past the last column and column 0 counts as
    // 1000. Crossing the seam must be a step of one pixel, and column 64, counting as 1064, is the
    // last one covered.
    ASSERT_TRUE(Patch(999, 250, 1000, before));
    ASSERT_TRUE(Patch(0, 250, 1000, after));
    EXPECT_NEAR(after.x - before.x, 2.0f / 150, 1e-5f);
    EXPECT_TRUE(Patch(64, 250, 1000, out));
    EXPECT_FALSE(Patch(65, 250, 1000, out));
    EXPECT_FALSE(Patch(914, 250, 1000, out));
}

TEST_F(ProjectionPropsTest, DegeneratePlanarBoxesAreRejectedBeforeDividing)
{
    // Starts with values no case should write; the check at the end shows that a refused call
    // leaves the output alone.
    Imath::V3f out(7, 7, 7);
    // The first two boxes are about 1e-4 pixels wide or high, the next two have a zoom that is
    // zero or negative, and the last two come to some 1e32 pixels, far beyond the range of an int.
    const struct { float scaleX, scaleY, zoom; } cases[] = {
        {1e-6f, 3.0f, 1.0f},
        {1.5f, 1e-6f, 1.0f},
        {1.5f, 3.0f, 0.0f},
        {1.5f, 3.0f, -1.0f},
        {1e30f, 3.0f, 1.0f},
        {1.5f, 3.0f, 1e-30f},
    };
    for (const auto& c : cases) {
        m_Node.SetScale(c.scaleX, c.scaleY);
        for (int x = 0; x < 1000; x += 50)
            EXPECT_FALSE(Patch(x, 250, 1000, out, false, 0, 0, c.zoom))
                << c.scaleX << " " << c.scaleY << " " << c.zoom;
    }
    EXPECT_EQ(out, Imath::V3f(7, 7, 7));
}

TEST_F(ProjectionPropsTest, ThreeDRaysMeetTheCardPlane)
{
    m_Props.UpdateProjections(m_Node); // the card faces the centre at (-1, 0, 0)
    EXPECT_EQ(m_Props.GetCardSize(), Imath::V2f(0.4f, 0.4f));
    // Light space runs 0.4 world units (the size) either side of the card's centre.
    const struct { Imath::V3f direction; bool hits; float distance; } cases[] = {
        {{-1, 0, 0}, true, 0.0f},
        {{-5, 0, 0}, true, 0.0f},
        {{-1, 0.2f, 0.2f}, true, std::sqrt(0.5f)},
        {{-1, -0.1f, 0.0f}, true, 0.25f},
        {{0, 1, 0}, false, 0},
        {{0, 0, 1}, false, 0},
        {{0, 0.6f, -0.8f}, false, 0},
        {{1, 0, 0}, false, 0},
        {{1, 0.3f, -0.2f}, false, 0},
    };
    for (const auto& c : cases) {
        Imath::V3f out;
        EXPECT_EQ(m_Props.ProjectToWorld(c.direction, out), c.hits) << c.direction;
        if (c.hits) {
            // Only the distance from the centre is compared, so this test does not depend on which
            // way the light's axes run.
            EXPECT_NEAR(std::hypot(out.x, out.y), c.distance, 1e-5f) << c.direction;
            EXPECT_NEAR(out.z, 0.0f, 1e-5f);
        }
    }
}

TEST_F(ProjectionPropsTest, PolarMatrixFollowsTheAnchorAndTheBasicRotation)
{
    m_Node.SetPosition(2.0f, 1.0f);
    m_Node.SetEulerRotation(0.3f);
    m_Props.UpdateProjections(m_Node);
    Imath::M44f expected;
    // Imath multiplies row vectors, so the leftmost factor acts first: the light's own rotation,
    // then the tilt by the latitude 1, then the turn by pi minus the longitude 2. Another order
    // gives a different matrix.
    expected = Imath::M44f().rotate(Imath::V3f(0, 0, 0.3f)) *
               Imath::M44f().rotate(Imath::V3f(0, -1.0f, 0)) *
               Imath::M44f().rotate(Imath::V3f(0, 0, g_fPi - 2.0f));
    EXPECT_TRUE(MatrixCompare(m_Props.GetPolar(), expected));
    EXPECT_TRUE(MatrixCompare(m_Props.GetPolar() * m_Props.GetPolarInverse(), Imath::M44f()));

    Imath::V3f out;
    // A size of zero in either direction is refused.
    EXPECT_FALSE(m_Props.ProjectToPolar(Imath::V3f(1, 0, 0), 0.0f, 1.0f, out));
    EXPECT_FALSE(m_Props.ProjectToPolar(Imath::V3f(1, 0, 0), 1.0f, 0.0f, out));
}

TEST_F(ProjectionPropsTest, PatchMatrixCarriesTheCentreOffsetOfASuperLight)
{
    m_Node.SetCenterOffset(Imath::V2f(0.25f, -0.5f));
    m_Props.UpdateProjections(m_Node);
    EXPECT_EQ(m_Props.GetPatch().translation(), Imath::V3f(0.25f, -0.5f, 0));
}

// Every projected test point, mapped back by the per-pixel mapping of its projection, lands on
// the cookie's outline in light space.
class ProjectionRoundTripTest : public ProjectionPropsTest,
                                public ::testing::WithParamInterface<eCookieTypes>
{
protected:
    // Puts the light off centre and turned, so that swapped axes or a lost rotation would show. It
    // does not update the matrices; tests that use them do so afterwards.
    void Place()
    {
        m_Node.SetPosition(2.0f, 1.2f);
        m_Node.SetEulerRotation(0.4f);
        m_Cookie.InitialiseAs(GetParam());
    }

    // Brackets the outline: one percent towards the centre must still be inside the shape and one
    // percent outwards must not.
    void ExpectOnOutline(const Imath::V3f& light, int k)
    {
        EXPECT_TRUE(CCookieProps::CheckShapeClipping(GetParam(), light * 0.99f)) << k << light;
        EXPECT_FALSE(CCookieProps::CheckShapeClipping(GetParam(), light * 1.01f)) << k << light;
    }

    // Turns canvas angles into a world direction: theta over a full turn is u and phi over a half
    // turn is v.
    static Imath::V3f Direction(float theta, float phi)
    {
        Imath::V3f direction;
        CCoordinateTransforms::GetWorldVectorFromCanvasUV(
            Imath::V2f(theta / g_fTwoPi, phi / g_fPi), direction);
        return direction;
    }

    CCookieProps m_Cookie;
};

TEST_P(ProjectionRoundTripTest, ThreeD)
{
    Place();
    m_Node.UpdateUseAdvancedRotations(true);
    m_Node.UpdateRotation(0.3f, eRot_X);
    m_Node.UpdateRotation(-0.2f, eRot_Y);
    // Has to follow the placement and rotations and precede the test points, which are built from
    // the world matrix.
    m_Props.UpdateProjections(m_Node);
    m_Cookie.UpdateTestPointsWorld(m_Props.GetWorld());
    for (int k = 0; k < m_Cookie.GetTestPointCount(); ++k) {
        float theta = 0, phi = 0;
        ASSERT_TRUE(m_Cookie.GetTestPointLocationWorld(k, theta, phi));
        Imath::V3f light;
        ASSERT_TRUE(m_Props.ProjectToWorld(Direction(theta, phi), light)) << k;
        const Imath::V3f& point = m_Cookie.GetTestPoints()[k];
        EXPECT_NEAR(light.x, point.x, 1e-3f) << k;
        EXPECT_NEAR(light.y, point.y, 1e-3f) << k;
        ExpectOnOutline(light, k);
    }
}

TEST_P(ProjectionRoundTripTest, Spherical)
{
    Place();
    m_Node.SetScale(0.3f, 0.4f);
    m_Props.UpdateProjections(m_Node);
    // The same sizes must go into this call and into ProjectToPolar below, or the points would
    // come back scaled.
    m_Cookie.UpdateTestPointsPolar(m_Props.GetPolar(), 0.3f, 0.4f);
    for (int k = 0; k < m_Cookie.GetTestPointCount(); ++k) {
        const Imath::V3f& point = m_Cookie.GetTestPoints()[k];
        if (std::fabs(point.x) > 0.95f || std::fabs(point.y) > 0.95f)
            continue; // the rectangle's edges sit on angle seams
        float theta = 0, phi = 0;
        ASSERT_TRUE(m_Cookie.GetTestPointLocationPolar(k, theta, phi));
        Imath::V3f light;
        ASSERT_TRUE(m_Props.ProjectToPolar(Direction(theta, phi), 0.3f, 0.4f, light)) << k;
        // The spherical mapping returns x with its sign reversed and y as it was. The outline
        // check still holds because these shapes are symmetrical from left to right.
        EXPECT_NEAR(light.x, -point.x, 1e-3f) << k;
        EXPECT_NEAR(light.y, point.y, 1e-3f) << k;
        ExpectOnOutline(light, k);
    }
}

TEST_P(ProjectionRoundTripTest, Planar)
{
    Place();
    m_Node.SetScale(1.5f, 3.0f);
    m_Node.SetCenterOffset(Imath::V2f(0.2f, -0.3f));
    // Truncating to whole pixels loses less than one pixel. The light is 0.15 * 40000 = 6000
    // pixels wide, so a pixel is 2 / 6000, about 0.0003 in light space and well within the 2e-3
    // allowed below.
    const int width = 40000;
    m_Cookie.UpdateTestPointsPatch(1.5f, 3.0f, m_Node.GetLongitude(), m_Node.GetLatitude(),
                                   m_Node.GetCenterOffset());
    for (int k = 0; k < m_Cookie.GetTestPointCount(); ++k) {
        float theta = 0, phi = 0;
        ASSERT_TRUE(m_Cookie.GetTestPointLocationPatch(k, theta, phi));
        const int x = static_cast<int>(theta / g_fTwoPi * width);
        const int y = static_cast<int>(phi / g_fPi * (width / 2));
        Imath::V3f light;
        const Imath::V3f& point = m_Cookie.GetTestPoints()[k];
        // A point at +1 can fall on the first pixel past the light. Such a miss is accepted only
        // close to those edges; anywhere else it fails the test.
        if (!Patch(x, y, width, light)) {
            // Only the right and bottom edges are open.
            EXPECT_TRUE(point.x > 0.99f || point.y > 0.99f) << k << point;
            continue;
        }
        EXPECT_NEAR(light.x, point.x, 2e-3f) << k;
        EXPECT_NEAR(light.y, point.y, 2e-3f) << k;
    }
}

// Runs each round-trip test once per shape.
INSTANTIATE_TEST_SUITE_P(Cookies, ProjectionRoundTripTest,
                         ::testing::Values(eCT_Ellipse, eCT_Square, eCT_Hexagon));

} // namespace
