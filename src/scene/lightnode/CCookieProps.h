#pragma once

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstdint>
#include <vector>

// The outline of a light in its own unit space (x and y from -1 to 1): an ellipse, a square or
// a hexagon, with a ring of test points that the canvas draws as the light's outline once they
// have been projected onto the canvas. Each ring exists twice: the front ring at z = 0.2, then
// the back ring at z = 0.
class CCookieProps
{
public:
    CCookieProps() = default;
    virtual ~CCookieProps() = default;
    CCookieProps(const CCookieProps&) = delete;
    CCookieProps& operator=(const CCookieProps&) = delete;

    // Rebuilds the outline and the test points; the locations stay empty until the next
    // UpdateTestPoints... call. A cookie outside 0 to 2 gives no outline.
    void InitialiseAs(eCookieTypes cookie);

    // 3D projection: each back-ring point through the world matrix onto the unit sphere.
    void UpdateTestPointsWorld(const Imath::M44f& world);
    // Spherical projection: each front-ring point as a canvas point through the polar matrix.
    void UpdateTestPointsPolar(const Imath::M44f& polar, float scaleX, float scaleY);
    // Planar projection: each front-ring point as canvas angles around the anchor.
    void UpdateTestPointsPatch(float scaleX, float scaleY, float longitude, float latitude,
                               const Imath::V2f& centerOffset);

    // Canvas angles of one test point; false (outputs unchanged) for an index outside the ring
    // or, in the 3D form, a point that found no location.
    bool GetTestPointLocationWorld(int index, float& theta, float& phi) const;
    bool GetTestPointLocationPatch(int index, float& theta, float& phi) const;
    bool GetTestPointLocationPolar(int index, float& theta, float& phi) const;

    // Whether a light-space point (z ignored) lies inside the outline; boundaries are inside.
    static bool CheckShapeClipping(eCookieTypes cookie, const Imath::V3f& point);

    int GetTestPointCount() const { return m_nTestPointCount; }
    int GetTestPointTotal() const { return m_nTestPointTotal; }
    int GetOutlineVertexCount() const { return m_nOutlineVertexCount; }
    int GetOutlineCornerCount() const { return m_nOutlineCornerCount; }
    const std::vector<Imath::V3f>& GetOutline() const { return m_pvOutline; }
    const std::vector<Imath::V3f>& GetTestPoints() const { return m_pvTestPoints; }

private:
    bool IsValidIndex(int index) const { return index >= 0 && index < m_nTestPointCount; }

    int m_nTestPointCount = 0;
    int m_nOutlineVertexCount = 0;
    int m_nOutlineCornerCount = 0;
    int m_nTestPointTotal = 0;
    std::vector<Imath::V3f> m_pvOutline;
    std::vector<Imath::V3f> m_pvTestPoints;
    std::vector<Imath::V3f> m_pvTransformedTestPoints;
    std::vector<Imath::V3f> m_pvTestPointLocations;
    std::vector<uint8_t> m_pbTestPointValid;
};
