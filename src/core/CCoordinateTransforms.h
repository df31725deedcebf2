#pragma once

#include "core/eUpVector.h"

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

// Conversions between canvas points (u, v from 0 to 1), the angles theta (2 pi u) and phi (pi v),
// world directions (z up) and the host and renderer space of either up axis. Matrices use row
// vectors. Output arguments may alias the inputs.
class CCoordinateTransforms
{
public:
    // Any other value leaves the output untouched.
    enum eCoordinateSpaces : int
    {
        eWorldSpace = 0,
        eHostRendererSpace = 1,
    };

    static void CanvasUVToThetaPhi(const Imath::V2f& uv, float& theta, float& phi);
    static void ThetaPhiToCanvasUV(const float& theta, const float& phi, Imath::V2f& uv);

    static void GetWorldVectorFromCanvasUV(const Imath::V2f& uv, Imath::V3f& direction);
    static void GetCanvasUVFromWorldVector(const Imath::V3f& direction, float& u, float& v);
    static void GetCanvasUVFromWorldVector(const Imath::V3f& direction, Imath::V2f& uv);

    static void FromWorld(const Imath::V3f& in, Imath::V3f& out, eCoordinateSpaces space,
                          eUpVector up);
    static void ToWorld(const Imath::V3f& in, eCoordinateSpaces space, Imath::V3f& out,
                        eUpVector up);
    static void FromWorld(const Imath::M44f& in, Imath::M44f& out, eCoordinateSpaces space,
                          eUpVector up);
    static void FlipFace(const Imath::M44f& in, Imath::M44f& out);

    static void GetRotationMatrixFromThetaPhi(const float& theta, const float& phi,
                                              Imath::M44f& out, bool identity);
    static void GetRotationMatrixFromUV(const Imath::V2f& uv, Imath::M44f& out, bool identity);

private:
    static const Imath::M44f matTransform_NegateZAxis;
    static const Imath::M44f matTransform_Glowvex_YUp;
    static const Imath::M44f matTransform_Glowvex_ZUp;
};
