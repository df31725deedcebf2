/*
 * Models a flat glowing card that rays can hit. setMatrix derives the corner, edges, normal and
 * area that intersect works from, and setPixels stores the colours; the (s, t) of a hit is what
 * emission takes to find its colour.
 */
#include "GlowvexAreaLight.h"

#include <algorithm>
#include <cmath>

GlowvexAreaLight::GlowvexAreaLight()
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    setMatrix(identity);
}

void GlowvexAreaLight::setMatrix(const float* m)
{
    // The corner is the point (-0.5, -0.5, 0) put through the matrix. With m[0] = 2, m[4] = 0 and
    // m[12] = 5 its x is 4, and s = 1 leads to 6.
    m_corner = Imath::V3f(-0.5f * m[0] - 0.5f * m[4] + m[12], -0.5f * m[1] - 0.5f * m[5] + m[13],
                          -0.5f * m[2] - 0.5f * m[6] + m[14]);
    m_edgeS = Imath::V3f(m[0], m[1], m[2]);
    m_edgeT = Imath::V3f(m[4], m[5], m[6]);
    const Imath::V3f n = m_edgeS.cross(m_edgeT);
    m_area = n.length();
    m_normal = m_area > 0.0f ? n / m_area : Imath::V3f(0.0f, 0.0f, 1.0f);
}

void GlowvexAreaLight::setPixels(const float* pixels, int width, int height)
{
    m_width = width;
    m_height = height;
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        Imath::V3f c(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]);
        for (int k = 0; k < 3; ++k) {
            // NaN, infinite and negative channels become 0; alpha is not kept.
            if (!std::isfinite(c[k]) || c[k] < 0.0f)
                c[k] = 0.0f;
        }
        m_pixels[i] = c;
    }
}

float GlowvexAreaLight::intersect(const Imath::V3f& origin, const Imath::V3f& direction, float& s,
                                  float& t) const
{
    if (m_area <= 0.0f)
        return -1.0f;
    const Imath::V3f n = m_edgeS.cross(m_edgeT);
    const float denominator = direction.dot(n);
    if (std::fabs(denominator) < 1e-12f)
        return -1.0f;
    const float distance = (m_corner - origin).dot(n) / denominator;
    // Written as a negation so that NaN counts as a miss too.
    if (!(distance > 0.0f))
        return -1.0f;
    const Imath::V3f offset = origin + direction * distance - m_corner;
    // Solve offset = s * edgeS + t * edgeT in the card's plane.
    const float ss = m_edgeS.dot(m_edgeS), st = m_edgeS.dot(m_edgeT), tt = m_edgeT.dot(m_edgeT);
    const float os = offset.dot(m_edgeS), ot = offset.dot(m_edgeT);
    const float det = ss * tt - st * st;
    if (std::fabs(det) < 1e-20f)
        return -1.0f;
    // The st terms allow for skewed edges. With perpendicular ones s is os / ss: 1 along an edge
    // of length 2 gives 2 / 4 = 0.5.
    s = (os * tt - ot * st) / det;
    t = (ot * ss - os * st) / det;
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f)
        return -1.0f;
    return distance;
}

Imath::V3f GlowvexAreaLight::emission(float s, float t) const
{
    if (m_pixels.empty())
        return Imath::V3f(0.0f);
    // The clamp keeps s = 1 in the last column: with width 4, 4 becomes 3.
    const int column = std::clamp(static_cast<int>(s * m_width), 0, m_width - 1);
    const int row = std::clamp(static_cast<int>((1.0f - t) * m_height), 0, m_height - 1);
    return m_pixels[static_cast<size_t>(row) * m_width + column];
}
