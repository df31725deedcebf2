#pragma once

#include <Imath/ImathVec.h>

#include <vector>

// An area light: an emissive card, the unit square (-0.5 to 0.5 in x and y, z = 0) placed by a
// row-vector matrix and textured with its card pixels (top row first). It emits from both faces.
class GlowvexAreaLight
{
public:
    GlowvexAreaLight();

    bool enabled = true; // lights the scene
    bool visible = true; // seen by camera rays
    // 0 physical (inverse square), 1 inverse distance, 2 no fall-off with distance.
    int falloff = 0;

    void setMatrix(const float* matrix);
    // pixels: width x height RGBA floats; sizes are checked by the caller.
    void setPixels(const float* pixels, int width, int height);

    // Distance along the ray to the card, or a negative value for a miss; (s, t) is the card
    // point, 0 to 1 left to right and bottom to top.
    float intersect(const Imath::V3f& origin, const Imath::V3f& direction, float& s,
                    float& t) const;
    Imath::V3f emission(float s, float t) const;
    Imath::V3f point(float s, float t) const { return m_corner + m_edgeS * s + m_edgeT * t; }
    const Imath::V3f& normal() const { return m_normal; }
    float area() const { return m_area; }

private:
    Imath::V3f m_corner;
    Imath::V3f m_edgeS;
    Imath::V3f m_edgeT;
    Imath::V3f m_normal;
    float m_area = 1.0f;
    int m_width = 0;
    int m_height = 0;
    std::vector<Imath::V3f> m_pixels;
};
