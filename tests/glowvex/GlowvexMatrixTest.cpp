// The matrix helpers keep the row-vector convention: v * M, translation in elements 12 to 14.
#include "glowvex/GlowvexMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// As a float this is only close to a quarter turn, so its cosine is tiny rather than zero; results
// need a tolerance, not exact comparison.
constexpr float kHalfPi = 1.5707963f;

void expectVector(const miVector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

struct RotationCase
{
    const char* name;
    float x, y, z;      // Euler angles
    miVector in, out;   // a direction and where it turns to
};

class GlowvexRotation : public testing::TestWithParam<RotationCase>
{
};

// Each case goes through both the Euler and the axis-angle rotation against the same expected
// vector, so the two cannot differ in handedness.
TEST_P(GlowvexRotation, TurnsRightHanded)
{
    const RotationCase& c = GetParam();
    miMatrix m;
    mi_matrix_rotate(m, c.x, c.y, c.z);
    miVector out;
    mi_vector_transform(&out, &c.in, m);
    expectVector(out, c.out.x, c.out.y, c.out.z);

    // The same turn about the one axis that is not zero.
    const miVector axis = {c.x != 0.0f ? 1.0f : 0.0f, c.y != 0.0f ? 1.0f : 0.0f,
                           c.z != 0.0f ? 1.0f : 0.0f};
    // The sum is the turn's angle only because a case has a single non-zero angle: YTurnsZToX
    // gives axis (0, 1, 0) and 0 + kHalfPi + 0. Two non-zero angles would also make the axis
    // longer than 1.
    mi_matrix_rotate_axis(m, &axis, c.x + c.y + c.z);
    mi_vector_transform(&out, &c.in, m);
    expectVector(out, c.out.x, c.out.y, c.out.z);
}

INSTANTIATE_TEST_SUITE_P(
    Glowvex, GlowvexRotation,
    testing::Values(RotationCase{"XTurnsYToZ", kHalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},
                    RotationCase{"YTurnsZToX", 0, kHalfPi, 0, {0, 0, 1}, {1, 0, 0}},
                    RotationCase{"ZTurnsXToY", 0, 0, kHalfPi, {1, 0, 0}, {0, 1, 0}}),
    [](const testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

TEST(GlowvexMatrix, EulerAnglesApplyXThenYThenZ)
{
    miMatrix m;
    // The order shows in the result: with Z first, Y would turn to (-1, 0, 0) and X would leave it
    // there.
    mi_matrix_rotate(m, kHalfPi, 0, kHalfPi);
    const miVector y = {0, 1, 0};
    miVector out;
    mi_vector_transform(&out, &y, m);
    expectVector(out, 0, 0, 1); // X turns Y to Z, then Z leaves Z alone
}

TEST(GlowvexMatrix, ProductAppliesTheLeftMatrixFirst)
{
    miMatrix turn;
    mi_matrix_rotate(turn, 0, 0, kHalfPi);
    const miMatrix move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    miMatrix both;
    // Turning first takes (1, 0, 0) to (0, 1, 0), then the move gives (5, 1, 0); the other order
    // would give (0, 6, 0).
    mi_matrix_prod(both, turn, move);
    const miVector p = {1, 0, 0};
    miVector out;
    mi_point_transform(&out, &p, both);
    expectVector(out, 5, 1, 0);
    mi_vector_transform(&out, &p, both); // directions ignore the translation
    expectVector(out, 0, 1, 0);
}

TEST(GlowvexMatrix, InverseUndoesTheMatrixAndSingularMatricesAreRefused)
{
    miMatrix m;
    mi_matrix_rotate(m, 0.3f, -1.1f, 2.0f);
    m[12] = 4;
    m[13] = -2;
    m[14] = 7;
    miMatrix inverse;
    ASSERT_TRUE(mi_matrix_invert(inverse, m));
    miMatrix product;
    mi_matrix_prod(product, m, inverse);
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of the 4 x 4 matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;

    miMatrix singular = {};
    // The 9 is a marker: a refused inversion must leave it in the output.
    miMatrix untouched = {9};
    EXPECT_FALSE(mi_matrix_invert(untouched, singular));
    EXPECT_EQ(untouched[0], 9.0f);
}

} // namespace
