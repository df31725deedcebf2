/*
 * Converts between canvas points, angles, directions and matrices under one convention: theta
 * turns from +x towards -y as u grows, and phi goes from +z at v = 0 to -z at v = 1. The vector
 * and matrix forms of FromWorld apply the same axis swap, but the matrix form also flips the local
 * z axis first. The functions keep no state beyond three constant matrices, so calls need no
 * order.
 */
#include "core/CCoordinateTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalvesPi = 4.712389f;

} // namespace

// Multiplied from the left it negates the third row, the local z axis, and leaves the translation
// row as it was.
const Imath::M44f CCoordinateTransforms::matTransform_NegateZAxis(1, 0, 0, 0,
                                                                  0, 1, 0, 0,
                                                                  0, 0, -1, 0,
                                                                  0, 0, 0, 1);
// Takes (x, y, z) to (-y, z, x), so world up (0, 0, 1) becomes (0, 1, 0).
const Imath::M44f CCoordinateTransforms::matTransform_Glowvex_YUp(0, 0, 1, 0,
                                                                  -1, 0, 0, 0,
                                                                  0, 1, 0, 0,
                                                                  0, 0, 0, 1);
// Takes (x, y, z) to (-y, -x, z). This map is its own inverse, so the Z-up formulas in FromWorld
// and ToWorld are the same.
const Imath::M44f CCoordinateTransforms::matTransform_Glowvex_ZUp(0, -1, 0, 0,
                                                                  -1, 0, 0, 0,
                                                                  0, 0, 1, 0,
                                                                  0, 0, 0, 1);

void CCoordinateTransforms::CanvasUVToThetaPhi(const Imath::V2f& uv, float& theta, float& phi)
{
    theta = uv.x * kTwoPi;
    phi = uv.y * kPi;
}

void CCoordinateTransforms::ThetaPhiToCanvasUV(const float& theta, const float& phi,
                                               Imath::V2f& uv)
{
    uv = Imath::V2f(theta / kTwoPi, phi / kPi);
}

void CCoordinateTransforms::GetWorldVectorFromCanvasUV(const Imath::V2f& uv,
                                                       Imath::V3f& direction)
{
    const float theta = uv.x * kTwoPi;
    const float phi = uv.y * kPi;
    const float sinPhi = std::sin(phi);
    direction = Imath::V3f(std::cos(theta) * sinPhi, -std::sin(theta) * sinPhi, std::cos(phi));
}

// Inverse of GetWorldVectorFromCanvasUV. For example (0, -1, 0) gives u = 0.25 and v = 0.5. Imath
// normalises a zero vector to zero, which ends at the same point.
void CCoordinateTransforms::GetCanvasUVFromWorldVector(const Imath::V3f& direction, float& u,
                                                       float& v)
{
    const Imath::V3f n = direction.normalized();
    // Rounding in the normalisation must not push acos out of its domain.
    float nv = std::acos(std::clamp(n.z, -1.0f, 1.0f)) / kPi;

    float azimuth = kPi; // at the poles, and for a direction that is not a number
    if (n.z > -1.0f && n.z < 1.0f) {
        // Kept apart because the quotient below would divide by zero.
        if (n.x == 0.0f) {
            azimuth = n.y > 0.0f ? kThreeHalvesPi : kHalfPi;
        } else {
            // atan covers only half a turn, so the signs of x and y choose the half. For (1, 1, 0)
            // it gives -pi/4, plus 2 pi is 7 pi/4 and u = 0.875; for (-1, 1, 0) it gives pi/4 plus
            // pi and u = 0.625.
            azimuth = -std::atan(n.y / n.x);
            if (n.x < 0.0f)
                azimuth += kPi;
            else if (n.y > 0.0f)
                azimuth += kTwoPi;
        }
    }
    float nu = azimuth / kTwoPi;

    // Only values strictly outside 0 to 1 are wrapped; exactly 1 stays 1.
    if (nu > 1.0f)
        nu -= 1.0f;
    else if (nu < 0.0f)
        nu += 1.0f;
    if (nv > 1.0f)
        nv -= 1.0f;
    else if (nv < 0.0f)
        nv += 1.0f;
    u = nu;
    v = nv;
}

void CCoordinateTransforms::GetCanvasUVFromWorldVector(const Imath::V3f& direction,
                                                       Imath::V2f& uv)
{
    float u = 0.0f;
    float v = 0.0f;
    GetCanvasUVFromWorldVector(direction, u, v);
    uv = Imath::V2f(u, v);
}

void CCoordinateTransforms::FromWorld(const Imath::V3f& in, Imath::V3f& out,
                                      eCoordinateSpaces space, eUpVector up)
{
    // The new vector is complete before it is assigned, so in and out may be the same object.
    if (space == eWorldSpace)
        out = in;
    else if (space == eHostRendererSpace)
        out = up == eUpVector_Y ? Imath::V3f(-in.y, in.z, in.x) : Imath::V3f(-in.y, -in.x, in.z);
}

void CCoordinateTransforms::ToWorld(const Imath::V3f& in, eCoordinateSpaces space,
                                    Imath::V3f& out, eUpVector up)
{
    if (space == eWorldSpace)
        out = in;
    else if (space == eHostRendererSpace)
        out = up == eUpVector_Y ? Imath::V3f(in.z, -in.x, in.y) : Imath::V3f(-in.y, -in.x, in.z);
}

void CCoordinateTransforms::FromWorld(const Imath::M44f& in, Imath::M44f& out,
                                      eCoordinateSpaces space, eUpVector up)
{
    if (space == eWorldSpace) {
        out = in;
    } else if (space == eHostRendererSpace) {
        // The flip must stand on the left to act on the local axes; the up-axis matrix on the
        // right then acts on the flipped result, translation included.
        Imath::M44f result = matTransform_NegateZAxis * in;
        if (up == eUpVector_Y)
            result = result * matTransform_Glowvex_YUp;
        else if (up == eUpVector_Z)
            result = result * matTransform_Glowvex_ZUp;
        out = result;
    }
}

void CCoordinateTransforms::FlipFace(const Imath::M44f& in, Imath::M44f& out)
{
    out = matTransform_NegateZAxis * in;
}

void CCoordinateTransforms::GetRotationMatrixFromThetaPhi(const float& theta, const float& phi,
                                                          Imath::M44f& out, bool identity)
{
    Imath::M44f result;
    // With row vectors this turns about y by phi, then about z by -theta. The third row, where +z
    // lands, is thus the direction GetWorldVectorFromCanvasUV gives for the same angles.
    if (!identity)
        result.rotate(Imath::V3f(0.0f, phi, -theta));
    out = result;
}

void CCoordinateTransforms::GetRotationMatrixFromUV(const Imath::V2f& uv, Imath::M44f& out,
                                                    bool identity)
{
    GetRotationMatrixFromThetaPhi(uv.x * kTwoPi, uv.y * kPi, out, identity);
}
