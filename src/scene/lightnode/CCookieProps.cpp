/*
 * Builds the outline of a light shape in unit space and places its test points on the canvas.
 * InitialiseAs must run first, as it sizes the arrays that the update methods fill. Each update
 * method stores locations in its own form, unit directions for the 3D projection and angles for
 * the planar and spherical ones, so a location has to be read with the getter that matches the
 * last update.
 */
#include "scene/lightnode/CCookieProps.h"

#include "core/CCoordinateTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;
constexpr float g_fHexX = 0.8660254f;
constexpr float g_fFrontZ = 0.2f;
constexpr int g_nEllipseCorners = 128;
constexpr int g_nPointsPerEdge = 32;

// Adds or removes a single turn, so the input must lie within one turn of the range 0 to 2 pi.
float WrapTheta(float theta)
{
    if (theta > g_fTwoPi)
        theta -= g_fTwoPi;
    else if (theta < 0.0f)
        theta += g_fTwoPi;
    return theta;
}

} // namespace

void CCookieProps::InitialiseAs(eCookieTypes cookie)
{
    std::vector<Imath::V2f> corners;
    switch (cookie) {
    case eCT_Ellipse: {
        // Starts at (0, 1) and steps towards positive x, a 128th of a turn at a time.
        float angle = 0.0f;
        for (int k = 0; k < g_nEllipseCorners; ++k) {
            corners.emplace_back(std::sin(angle), std::cos(angle));
            angle += g_fTwoPi / g_nEllipseCorners;
        }
        break;
    }
    case eCT_Square:
        corners = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
        break;
    case eCT_Hexagon:
        corners = {{0.0f, 1.0f},      {g_fHexX, 0.5f},  {g_fHexX, -0.5f},
                   {0.0f, -1.0f},     {-g_fHexX, -0.5f}, {-g_fHexX, 0.5f}};
        break;
    }

    m_nOutlineCornerCount = static_cast<int>(corners.size());
    m_nOutlineVertexCount = 2 * m_nOutlineCornerCount;
    m_pvOutline.clear();
    // Front ring first: the update methods rely on point k of the back ring sitting at
    // m_nTestPointCount + k.
    for (float z : {g_fFrontZ, 0.0f})
        for (const Imath::V2f& c : corners)
            m_pvOutline.emplace_back(c.x, c.y, z);

    m_pvTestPoints.clear();
    if (cookie == eCT_Ellipse) {
        m_pvTestPoints = m_pvOutline;
    } else {
        // Each edge gives 32 points, its start included and its end left to the next edge, so no
        // corner appears twice. A square has 4 x 32 = 128 points per ring, a hexagon 192.
        for (float z : {g_fFrontZ, 0.0f}) {
            for (size_t i = 0; i < corners.size(); ++i) {
                const Imath::V2f from = corners[i];
                const Imath::V2f to = corners[(i + 1) % corners.size()];
                for (int k = 0; k < g_nPointsPerEdge; ++k) {
                    const Imath::V2f p = from + (to - from) * (static_cast<float>(k) /
                                                               g_nPointsPerEdge);
                    m_pvTestPoints.emplace_back(p.x, p.y, z);
                }
            }
        }
    }
    m_nTestPointTotal = static_cast<int>(m_pvTestPoints.size());
    m_nTestPointCount = m_nTestPointTotal / 2;
    m_pvTransformedTestPoints.assign(m_nTestPointTotal, Imath::V3f(0.0f, 0.0f, 0.0f));
    m_pvTestPointLocations.assign(m_nTestPointCount, Imath::V3f(0.0f, 0.0f, 0.0f));
    m_pbTestPointValid.assign(m_nTestPointCount, 0);
}

void CCookieProps::UpdateTestPointsWorld(const Imath::M44f& world)
{
    for (int k = 0; k < m_nTestPointCount; ++k) {
        const int back = m_nTestPointCount + k;
        world.multVecMatrix(m_pvTestPoints[back], m_pvTransformedTestPoints[back]);
        const Imath::V3f d = m_pvTransformedTestPoints[back].normalized();
        // The ray from the centre along d against the unit sphere around the centre.
        const float a = d.dot(d);
        // The discriminant b * b - 4ac with b = 0, since the ray starts at the centre, and c = -1
        // for the unit radius. For a unit d the hits are t = -1 and t = 1, and the second one is
        // taken.
        const float disc = 4.0f * a;
        m_pbTestPointValid[k] = 0;
        // A point that lands on the origin normalizes to a zero vector, has no direction and stays
        // invalid.
        if (!(a > 0.0f) || !(disc >= 0.0f))
            continue;
        const float root = std::sqrt(disc);
        const float nearHit = -root / (2.0f * a);
        const float farHit = root / (2.0f * a);
        const float t = nearHit >= 0.0f ? nearHit : farHit;
        if (!(t >= 0.0f))
            continue;
        m_pvTestPointLocations[k] = d * t;
        m_pbTestPointValid[k] = 1;
    }
}

void CCookieProps::UpdateTestPointsPolar(const Imath::M44f& polar, float scaleX, float scaleY)
{
    for (int k = 0; k < m_nTestPointCount; ++k) {
        const Imath::V3f& p = m_pvTestPoints[k];
        // Maps x from -1..1 to 0..scaleX and y from -1..1 to 0..-scaleY: the point (0, 1) becomes
        // (0.5 * scaleX, -scaleY).
        const Imath::V2f uv((p.x + 1.0f) * 0.5f * scaleX, (p.y + 1.0f) * -0.5f * scaleY);
        Imath::V3f direction, turned;
        CCoordinateTransforms::GetWorldVectorFromCanvasUV(uv, direction);
        polar.multVecMatrix(direction, turned);
        Imath::V2f canvas;
        CCoordinateTransforms::GetCanvasUVFromWorldVector(turned, canvas);
        float theta = 0.0f, phi = 0.0f;
        CCoordinateTransforms::CanvasUVToThetaPhi(canvas, theta, phi);
        m_pvTestPointLocations[k] = Imath::V3f(theta, phi, 0.0f);
        m_pbTestPointValid[k] = 1;
    }
}

void CCookieProps::UpdateTestPointsPatch(float scaleX, float scaleY, float longitude,
                                         float latitude, const Imath::V2f& centerOffset)
{
    for (int k = 0; k < m_nTestPointCount; ++k) {
        const Imath::V3f& p = m_pvTestPoints[k];
        // Scale 20 would make one unit a full turn in theta and half a turn in phi. With no
        // offset, x = 1 at scaleX 1.5 lies 1.5 / 20 * 2 pi = 0.47 radians from the longitude.
        const float theta = (p.x - centerOffset.x) * (scaleX / 20.0f) * g_fTwoPi + longitude;
        const float phi = (p.y + centerOffset.y) * (scaleY / 20.0f) * g_fPi + latitude;
        m_pvTestPointLocations[k] = Imath::V3f(theta, phi, 0.0f);
        m_pbTestPointValid[k] = 1;
    }
}

bool CCookieProps::GetTestPointLocationWorld(int index, float& theta, float& phi) const
{
    if (!IsValidIndex(index) || !m_pbTestPointValid[index])
        return false;
    const Imath::V3f& d = m_pvTestPointLocations[index];
    // phi is measured from the positive z axis; the clamp keeps acos from returning NaN when
    // rounding pushes z just past 1.
    phi = std::acos(std::clamp(d.z, -1.0f, 1.0f));
    const float r = std::sqrt(d.x * d.x + d.y * d.y);
    const float s = r != 0.0f ? d.y / r : d.y;
    // asin covers half a turn, so the sign of x picks the other half. Direction (0, 1, 0) gives
    // pi/2 - pi = -pi/2, wrapped to 3 pi/2; (-1, 0, 0) gives pi.
    float t = std::asin(std::clamp(s, -1.0f, 1.0f)) - g_fPi;
    if (d.x > 0.0f)
        t = g_fPi - t;
    if (t < 0.0f)
        t += g_fTwoPi;
    else if (t > g_fTwoPi)
        t -= g_fTwoPi;
    theta = t;
    return true;
}

bool CCookieProps::GetTestPointLocationPatch(int index, float& theta, float& phi) const
{
    if (!IsValidIndex(index))
        return false;
    theta = WrapTheta(m_pvTestPointLocations[index].x);
    // A planar outline that reaches past a pole is flattened onto the map's edge, whereas theta
    // wraps around.
    phi = std::clamp(m_pvTestPointLocations[index].y, 0.0f, g_fPi);
    return true;
}

bool CCookieProps::GetTestPointLocationPolar(int index, float& theta, float& phi) const
{
    if (!IsValidIndex(index))
        return false;
    theta = WrapTheta(m_pvTestPointLocations[index].x);
    phi = m_pvTestPointLocations[index].y;
    return true;
}

bool CCookieProps::CheckShapeClipping(eCookieTypes cookie, const Imath::V3f& point)
{
    const float x = point.x;
    const float y = point.y;
    switch (cookie) {
    case eCT_Ellipse:
        return x * x + y * y <= 1.0f;
    case eCT_Square:
        return x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f;
    case eCT_Hexagon: {
        const float ax = std::fabs(x);
        const float ay = std::fabs(y);
        // Folding the point into one quadrant leaves a single slanted edge to test. Its corners
        // (0, 1) and (0.866, 0.5) both bring the expression to 0, up to rounding.
        return ax <= g_fHexX && ay <= 1.0f && g_fHexX - 0.5f * ax - g_fHexX * ay >= 0.0f;
    }
    }
    return false;
}
