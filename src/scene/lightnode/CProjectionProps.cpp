/*
 * Recomputes the matrices that place a light and maps directions or canvas pixels into its unit
 * space. UpdateProjections writes the matrices under the exclusive lock; ProjectToWorld and
 * ProjectToPolar read the inverses without locking, so the caller has to hold LockForReading
 * around them. ProjectToPatch is static and works from its arguments alone. ProjectToWorld does
 * not test the light's edges, while the other two return false outside them.
 */
#include "scene/lightnode/CProjectionProps.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/IMatrixValidation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;
// Pixel positions beyond this are refused rather than converted to int.
constexpr float g_fPixelLimit = 1.0e9f;

Imath::M44f EulerRotation(float x, float y, float z)
{
    Imath::M44f matrix;
    matrix.rotate(Imath::V3f(x, y, z));
    return matrix;
}

bool ToInt(float whole, int& value)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(whole) < g_fPixelLimit))
        return false;
    value = static_cast<int>(whole);
    return true;
}

bool ToPixel(float position, int& pixel)
{
    // Rounds to the nearest pixel with halves going up: 2.5 gives 3 and -2.5 gives -2.
    return ToInt(std::floor(position + 0.5f), pixel);
}

// 2 (from - to) / span - 1, in floats so that no pixel difference can overflow.
float ToLightSpace(int from, int to, int span)
{
    // From 150, to 100 and span 200 give 2 x 50 / 200 - 1 = -0.5; the near edge gives -1 and the
    // far edge 1.
    return 2.0f * (static_cast<float>(from) - static_cast<float>(to)) / static_cast<float>(span) -
           1.0f;
}

} // namespace

CProjectionProps::CProjectionProps(IMatrixValidation& validation)
    : m_pMatrixValidation(&validation)
{
}

void CProjectionProps::EnsureMatriciesAreValid()
{
    if (!m_pMatrixValidation->AreMatriciesValid())
        m_pMatrixValidation->RecalcualteMatricies();
}

void CProjectionProps::UpdateProjections(CLightNodeBase& node)
{
    // The node's own lock first, as every other path that reaches here holds it already.
    CRotationListLocker nodeLock(node);
    const std::lock_guard<std::mutex> turn(m_Turnstile);
    const std::unique_lock<std::shared_mutex> lock(m_Mutex);
    UpdateWorldProjection(node);
    UpdatePatchProjection(node);
    UpdatePolarProjection(node);
}

void CProjectionProps::UpdateWorldProjection(CLightNodeBase& node)
{
    Imath::V3f position;
    Imath::V2f size;
    node.CalcGeometicDetails(position, size);
    m_vCardSize = size;

    Imath::M44f local, rotation;
    node.CalcLocalTranslationMatrix(local);
    node.CalcRotationWorldMatrix(rotation);
    Imath::M44f scale;
    scale.scale(Imath::V3f(size.x, size.y, 1.0f));
    Imath::M44f translation;
    translation.translate(position);

    // Imath transforms row vectors, so the factors apply from left to right: size, rotation,
    // position. The local translation goes in front and thus acts in unit space, before the
    // scaling.
    m_mWorldNoOffset = scale * rotation * translation;
    m_mWorld = local * m_mWorldNoOffset;
    m_mWorldInverse = m_mWorld.inverse();
}

void CProjectionProps::UpdatePatchProjection(const CLightNodeBase& node)
{
    // translate builds on the matrix it finds, so without this reset the offsets of successive
    // updates would add up. Nodes other than super lights keep the identity.
    m_mPatch.makeIdentity();
    if (node.GetNodeType() == eLNT_SuperLight)
        m_mPatch.translate(Imath::V3f(node.GetCenterOffset().x, node.GetCenterOffset().y, 0.0f));
}

void CProjectionProps::UpdatePolarProjection(const CLightNodeBase& node)
{
    // Applied from left to right: the roll about z, the tilt about y by the latitude, then the
    // turn about z by the longitude.
    m_mPolar = Imath::M44f() * EulerRotation(0.0f, 0.0f, node.GetEulerZRotation()) *
               EulerRotation(0.0f, -node.GetLatitude(), 0.0f) *
               EulerRotation(0.0f, 0.0f, g_fPi - node.GetLongitude());
    m_mPolarInverse = m_mPolar.inverse();
}

bool CProjectionProps::ProjectToWorld(const Imath::V3f& direction, Imath::V3f& out) const
{
    Imath::V3f tip, centre;
    m_mWorldInverse.multVecMatrix(direction, tip);
    m_mWorldInverse.multVecMatrix(Imath::V3f(0.0f, 0.0f, 0.0f), centre);
    // A ray parallel to the plane, to within the rounding of its end points, never meets it.
    const float denominator = tip.z - centre.z;
    if (!(std::fabs(denominator) >
          std::numeric_limits<float>::epsilon() * (std::fabs(tip.z) + std::fabs(centre.z))))
        return false;
    // Solves centre.z + t (tip.z - centre.z) = 0: centre.z -2 and tip.z -1 give t = 2. A negative
    // t puts the plane behind the centre.
    const float t = -centre.z / denominator;
    if (!(t >= 0.0f))
        return false;
    out = centre + (tip - centre) * t;
    return true;
}

bool CProjectionProps::ProjectToPolar(const Imath::V3f& direction, float scaleX, float scaleY,
                                      Imath::V3f& out) const
{
    const float width = scaleX * g_fTwoPi;
    const float height = scaleY * g_fPi;
    if (width == 0.0f || height == 0.0f)
        return false;

    Imath::V3f q;
    m_mPolarInverse.multVecMatrix(direction, q);
    // Rounding can push a unit vector's z just past 1, where acos would return NaN.
    const float z = std::clamp(q.z, -1.0f, 1.0f);
    const float phi = std::acos(z);
    const float r = std::sqrt(q.x * q.x + q.y * q.y);
    // On the polar axis r is 0 and the division would give NaN; q.y is 0 there, so theta becomes
    // 0.
    const float s = r != 0.0f ? q.y / r : q.y;
    float theta = std::asin(std::clamp(s, -1.0f, 1.0f));
    // asin covers only half a turn, so the side with positive x is reflected: (1, 0) gives pi and
    // (-1, 0) gives 0, while (0, -1) gives -pi/2, which is wrapped to 3 pi/2 below.
    if (q.x > 0.0f)
        theta = g_fPi - theta;
    if (theta < 0.0f)
        theta += g_fTwoPi;
    else if (theta > g_fTwoPi)
        theta -= g_fTwoPi;

    if (!(theta >= 0.0f && theta <= width && phi >= 0.0f && phi <= height))
        return false;
    // With scaleX 0.5 the width is pi: theta 0 maps to x = 1, pi/2 to 0 and pi to -1. So x falls
    // as theta grows, while y rises with phi.
    out = Imath::V3f(1.0f - 2.0f * theta / width, 2.0f * phi / height - 1.0f, z);
    return true;
}

bool CProjectionProps::ProjectToPatch(int x, int y, int width, float uStart, float vStart,
                                      float zoom, Imath::V3f& out, bool mirror, float longitude,
                                      float latitude, float scaleX, float scaleY,
                                      const Imath::V2f& centerOffset)
{
    if (!(zoom > 0.0f) || width <= 0)
        return false;
    const float halfWidth = scaleX / 20.0f;
    const float halfHeight = scaleY / 20.0f;
    float cu = longitude / g_fTwoPi;
    // The reflection also turns the sign of the centre offset. With no offset, longitude pi/2
    // gives 0.25 unmirrored and 0.75 mirrored.
    if (mirror)
        cu = 1.0f - cu + centerOffset.x * halfWidth;
    else
        cu = cu - centerOffset.x * halfWidth;
    const float cv = latitude / g_fPi + centerOffset.y * halfHeight;

    const float w = static_cast<float>(width);
    const float h = static_cast<float>(width / 2);
    int left, right, top, bottom, turn;
    // Width 1000, zoom 0.5, uStart 0.25, cu 0.5 and halfWidth 0.05 give left 400 and right 600.
    // turn is the whole map's width in pixels at this zoom, here 2000.
    if (!ToPixel((cu - halfWidth - uStart) / zoom * w, left) ||
        !ToPixel((cu + halfWidth - uStart) / zoom * w, right) ||
        !ToPixel((cv - halfHeight - vStart) / zoom * h, top) ||
        !ToPixel((cv + halfHeight - vStart) / zoom * h, bottom) ||
        !ToInt(std::trunc(w / zoom), turn))
        return false;
    const int across = right - left;
    const int down = bottom - top;
    // A light that rounds to no pixels would make ToLightSpace divide by 0.
    if (across == 0 || down == 0)
        return false;
    if (y < top || y >= bottom)
        return false;

    // Set before the horizontal tests, so out can change even when the result is false.
    out = Imath::V3f(ToLightSpace(x, left, across), ToLightSpace(y, top, down), 0.0f);
    // The part past the right edge reappears one turn to the left: with width and turn 1000, left
    // 900 and right 1100, pixels 0 to 99 are inside too. Measured from -100, pixel 0 gets x = 0.
    if (right > width) {
        if (x >= left && x < width)
            return true;
        if (x >= 0 && x < right - turn) {
            out.x = ToLightSpace(x, left - turn, across);
            return true;
        }
        return false;
    }
    // The same for the left edge: left -100 and right 100 with turn 1000 also cover pixels 900 to
    // 999, measured from 900.
    if (left < 0) {
        if (x >= 0 && x < right)
            return true;
        if (x >= left + turn && x < turn) {
            out.x = ToLightSpace(x, left + turn, across);
            return true;
        }
        return false;
    }
    return x >= left && x < right;
}
