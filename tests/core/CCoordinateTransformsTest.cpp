/*
 * Checks the mapping between canvas points, angles, world directions, host-space vectors and
 * matrices. A canvas point becomes theta = 2 * pi * u and phi = pi * v, and these give a unit
 * direction with Z as the pole; the way back recovers the point except at the poles, where u has
 * no meaning. Host space reorders and negates axes according to the up axis, with different
 * fallbacks for vectors and matrices. Matrices follow the row-vector convention, with the
 * translation in row 3.
 */
#include "core/CCoordinateTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using CT = CCoordinateTransforms;
using Imath::M44f;
using Imath::V2f;
using Imath::V3f;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTol = 1e-5f;

// Distance of two u values around the seam at 0 and 1.
float WrappedDistance(float a, float b)
{
    // The shorter way round the seam: 0.99 and 0.01 differ by 0.98 directly but by 0.02 across it.
    // Both values must lie within 0 to 1.
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

void ExpectNear(const V3f& actual, const V3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// Rotation, uneven scale and translation together give rows that differ from each other, so a
// swapped axis or a wrong sign can't go unnoticed.
M44f SampleMatrix()
{
    M44f m;
    m.rotate(V3f(0.3f, -1.1f, 2.0f));
    m.scale(V3f(2.0f, 3.0f, 0.5f));
    m.translate(V3f(1.0f, -2.0f, 4.0f));
    return m;
}

} // namespace

TEST(CoordinateTransforms, CanvasPointsAnglesAndDirections)
{
    // The direction is (cos theta * sin phi, -sin theta * sin phi, cos phi). For (0.25, 0.5) both
    // angles are pi / 2, which gives (0, -1, 0). Note the minus on y: u grows from +X towards -Y.
    const struct
    {
        V2f uv;
        float theta, phi;
        V3f direction;
    } cases[] = {
        {{0.5f, 0.5f}, kPi, kPi / 2, {-1, 0, 0}},
        {{0.0f, 0.5f}, 0, kPi / 2, {1, 0, 0}},
        {{0.25f, 0.5f}, kPi / 2, kPi / 2, {0, -1, 0}},
        {{0.75f, 0.5f}, 3 * kPi / 2, kPi / 2, {0, 1, 0}},
        {{0.3f, 0.0f}, 0.6f * kPi, 0, {0, 0, 1}},
        {{0.3f, 1.0f}, 0.6f * kPi, kPi, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        float theta = 0, phi = 0;
        CT::CanvasUVToThetaPhi(c.uv, theta, phi);
        EXPECT_NEAR(theta, c.theta, kTol) << c.uv;
        EXPECT_NEAR(phi, c.phi, kTol) << c.uv;

        V2f back;
        CT::ThetaPhiToCanvasUV(theta, phi, back);
        EXPECT_NEAR(back.x, c.uv.x, kTol) << c.uv;
        EXPECT_NEAR(back.y, c.uv.y, kTol) << c.uv;

        V3f direction;
        CT::GetWorldVectorFromCanvasUV(c.uv, direction);
        ExpectNear(direction, c.direction, "direction");
        EXPECT_NEAR(direction.length(), 1.0f, kTol);
    }

    // Angles outside the usual range are neither wrapped nor clamped: 3 * pi / (2 * pi) = 1.5 and
    // -pi / pi = -1. A caller that needs a point on the canvas must bring it into range itself.
    V2f unwrapped;
    CT::ThetaPhiToCanvasUV(3 * kPi, -kPi, unwrapped);
    EXPECT_NEAR(unwrapped.x, 1.5f, kTol);
    EXPECT_NEAR(unwrapped.y, -1.0f, kTol);
}

TEST(CoordinateTransforms, DirectionsToCanvasPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (1, -1, 0) has theta = pi / 4 and so u = 0.125. With x and y of 1e-20 beside z = 1 the
    // azimuth would be the same, yet the direction counts as the pole and u is 0.5.
    const struct
    {
        V3f direction;
        float u, v;
    } cases[] = {
        {{-1, 0, 0}, 0.5f, 0.5f},
        {{1, 0, 0}, 0.0f, 0.5f},
        {{0, 1, 0}, 0.75f, 0.5f},
        {{0, -1, 0}, 0.25f, 0.5f},
        {{0, 7, 0}, 0.75f, 0.5f}, // not normalised
        {{1, -1, 0}, 0.125f, 0.5f},
        {{-1, -1, 0}, 0.375f, 0.5f},
        {{-1, 1, 0}, 0.625f, 0.5f},
        {{1, 1, 0}, 0.875f, 0.5f},
        {{1, 0, 1}, 0.0f, 0.25f},
        {{0, 0, 1}, 0.5f, 0.0f},  // poles: azimuth fixed at half way
        {{0, 0, -1}, 0.5f, 1.0f},
        {{0, 0, 3}, 0.5f, 0.0f},
        {{1e-20f, -1e-20f, 1}, 0.5f, 0.0f},
        {{-1e-20f, 1e-20f, -2}, 0.5f, 1.0f},
        {{0, 0, 0}, 0.25f, 0.5f}, // no direction: no crash, a defined point
    };
    for (const auto& c : cases) {
        // Starting at -1, outside the range of results, makes an output that was not written fail.
        float u = -1, v = -1;
        CT::GetCanvasUVFromWorldVector(c.direction, u, v);
        EXPECT_NEAR(u, c.u, kTol) << c.direction;
        EXPECT_NEAR(v, c.v, kTol) << c.direction;
        V2f uv(-1, -1);
        CT::GetCanvasUVFromWorldVector(c.direction, uv);
        // The two overloads must agree exactly, not just within the tolerance.
        EXPECT_EQ(uv, V2f(u, v)) << c.direction;
    }

    float u = -1, v = -1;
    CT::GetCanvasUVFromWorldVector(V3f(nan, 0, 1), u, v);
    // With a NaN in x, u still looks like a valid pole value; only v shows that the input was bad.
    EXPECT_EQ(u, 0.5f);
    EXPECT_TRUE(std::isnan(v));
}

TEST(CoordinateTransforms, CanvasPointsRoundTripThroughDirections)
{
    for (int i = 0; i < 64; ++i) {
        // Rows 0 and 32 are left out because they are the poles, where u can't be recovered. They
        // are covered by the loop further down.
        for (int j = 1; j < 32; ++j) {
            const V2f uv(i / 64.0f, j / 32.0f);
            V3f direction;
            CT::GetWorldVectorFromCanvasUV(uv, direction);
            V2f back;
            CT::GetCanvasUVFromWorldVector(direction, back);
            EXPECT_GE(back.x, 0.0f);
            EXPECT_LE(back.x, 1.0f);
            // Column 0 lies on the seam, so a result close to 1 is as good as one close to 0.
            EXPECT_LT(WrappedDistance(back.x, uv.x), kTol) << uv;
            EXPECT_NEAR(back.y, uv.y, kTol) << uv;
        }
    }
    for (float u : {0.0f, 0.2f, 0.9f}) { // every point of a pole row is the pole
        for (float v : {0.0f, 1.0f}) {
            V3f direction;
            CT::GetWorldVectorFromCanvasUV(V2f(u, v), direction);
            V2f back;
            CT::GetCanvasUVFromWorldVector(direction, back);
            // A u of 0.2 goes in and 0.5 comes out, while v survives.
            EXPECT_NEAR(back.x, 0.5f, kTol) << u << " " << v;
            EXPECT_NEAR(back.y, v, kTol) << u << " " << v;
        }
    }
}

TEST(CoordinateTransforms, HostSpaceVectors)
{
    // With Y up the host vector is (-y, z, x), with Z up it is (-y, -x, z). The second swap is its
    // own inverse; the first is not, so ToWorld needs a separate rule for it.
    const struct
    {
        eUpVector up;
        V3f world, host;
    } cases[] = {
        {eUpVector_Y, {0, 0, 1}, {0, 1, 0}}, // world up is the host's up
        {eUpVector_Y, {1, 2, 3}, {-2, 3, 1}},
        {eUpVector_Z, {0, 0, 1}, {0, 0, 1}},
        {eUpVector_Z, {1, 2, 3}, {-2, -1, 3}},
        {static_cast<eUpVector>(0), {1, 2, 3}, {-2, -1, 3}}, // any other axis acts as Z up
        {static_cast<eUpVector>(7), {1, 2, 3}, {-2, -1, 3}},
    };
    for (const auto& c : cases) {
        V3f host;
        CT::FromWorld(c.world, host, CT::eHostRendererSpace, c.up);
        // Exact comparison is fair because the components are only moved and negated.
        EXPECT_EQ(host, c.host) << c.up;
        V3f world;
        CT::ToWorld(host, CT::eHostRendererSpace, world, c.up);
        EXPECT_EQ(world, c.world) << c.up;

        // With Y up the old x is needed for the new z, so the input must be read completely before
        // the output is written.
        V3f inPlace = c.world; // outputs may alias inputs
        CT::FromWorld(inPlace, inPlace, CT::eHostRendererSpace, c.up);
        CT::ToWorld(inPlace, CT::eHostRendererSpace, inPlace, c.up);
        EXPECT_EQ(inPlace, c.world) << c.up;

        V3f copy;
        CT::FromWorld(c.world, copy, CT::eWorldSpace, c.up);
        EXPECT_EQ(copy, c.world);
        CT::ToWorld(c.host, CT::eWorldSpace, copy, c.up);
        EXPECT_EQ(copy, c.host);

        const V3f sentinel(9, 9, 9);
        // Neither value names a known space, and the output must then keep what it held.
        for (int space : {-1, 2}) {
            V3f untouched = sentinel;
            CT::FromWorld(c.world, untouched, static_cast<CT::eCoordinateSpaces>(space), c.up);
            CT::ToWorld(c.world, static_cast<CT::eCoordinateSpaces>(space), untouched, c.up);
            EXPECT_EQ(untouched, sentinel) << space;
        }
    }
}

TEST(CoordinateTransforms, HostSpaceMatrices)
{
    const M44f world = SampleMatrix();
    const V3f translation(world[3][0], world[3][1], world[3][2]);
    M44f flipped;
    // Negates row 2, the local Z axis, and leaves the other axes and the translation alone.
    CT::FlipFace(world, flipped);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(flipped[r][c], r == 2 ? -world[r][c] : world[r][c]);

    for (int upValue : {0, 1, 2, 3}) {
        const auto up = static_cast<eUpVector>(upValue);
        M44f copy;
        CT::FromWorld(world, copy, CT::eWorldSpace, up);
        EXPECT_EQ(copy, world) << upValue;

        // This constructor fills all sixteen elements with 5, which makes any write visible.
        M44f untouched(5.0f);
        CT::FromWorld(world, untouched, static_cast<CT::eCoordinateSpaces>(2), up);
        EXPECT_EQ(untouched, M44f(5.0f));

        M44f host;
        CT::FromWorld(world, host, CT::eHostRendererSpace, up);
        // Every row is the flipped world row carried into host space; other axes get no swap.
        for (int r = 0; r < 4; ++r) {
            const V3f row(flipped[r][0], flipped[r][1], flipped[r][2]);
            // Here matrices part from vectors: for an up axis other than Y or Z a vector is
            // converted as for Z up, while a matrix only gets its face flipped.
            V3f expected = row;
            if (up == eUpVector_Y || up == eUpVector_Z)
                CT::FromWorld(row, expected, CT::eHostRendererSpace, up);
            ExpectNear(V3f(host[r][0], host[r][1], host[r][2]), expected, "row");
            EXPECT_EQ(host[r][3], world[r][3]);
        }
        V3f hostTranslation;
        // The flip does not touch row 3, so the host translation must equal the world translation
        // converted as a plain vector.
        if (up == eUpVector_Y || up == eUpVector_Z) {
            CT::FromWorld(translation, hostTranslation, CT::eHostRendererSpace, up);
            ExpectNear(V3f(host[3][0], host[3][1], host[3][2]), hostTranslation, "translation");
        }

        M44f inPlace = world;
        CT::FromWorld(inPlace, inPlace, CT::eHostRendererSpace, up);
        EXPECT_EQ(inPlace, host);
    }
}

TEST(CoordinateTransforms, RotationMatricesTurnUpTowardsTheCanvasPoint)
{
    const V2f points[] = {{0, 0}, {0.5f, 0.5f}, {0.1f, 0.3f}, {0.8f, 0.9f}, {0.37f, 0.62f}};
    for (const V2f& uv : points) {
        M44f fromUV;
        CT::GetRotationMatrixFromUV(uv, fromUV, false);
        float theta = 0, phi = 0;
        CT::CanvasUVToThetaPhi(uv, theta, phi);
        M44f fromAngles;
        CT::GetRotationMatrixFromThetaPhi(theta, phi, fromAngles, false);
        EXPECT_EQ(fromUV, fromAngles) << uv;

        V3f expected;
        CT::GetWorldVectorFromCanvasUV(uv, expected);
        V3f up;
        // The matrix carries +Z to the direction of the canvas point; for (0.5, 0.5) that is (-1,
        // 0, 0).
        fromUV.multDirMatrix(V3f(0, 0, 1), up);
        ExpectNear(up, expected, "rotated up");
        // A mirrored matrix would have a determinant of -1.
        EXPECT_NEAR(fromUV.determinant(), 1.0f, kTol);

        // Starts as all zeros, so the identity has to be written by the call; a last argument of
        // true asks for it whatever the point.
        M44f identity(0.0f);
        CT::GetRotationMatrixFromUV(uv, identity, true);
        EXPECT_EQ(identity, M44f());
        CT::GetRotationMatrixFromThetaPhi(theta, phi, identity, true);
        EXPECT_EQ(identity, M44f());
    }
}
