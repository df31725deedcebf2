#pragma once

#include "core/eCameraDetails.h"

#include <embree3/rtcore.h>

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One camera of a model file: its name and camera details (the 4 x 4 matrix, aperture, film
// back x and y, focal length and aspect).
struct GlowvexModelCamera
{
    std::string name;
    float details[CD_COUNT];
};

// A loaded 3D model: one triangle mesh in world space, flattened from the file's node tree, with
// its Embree scene, smooth shading normals and the file's cameras.
class GlowvexModel
{
public:
    // Largest model accepted, in vertices and in triangles.
    static constexpr size_t kMaxVertices = 64u * 1024u * 1024u;
    static constexpr size_t kMaxTriangles = 64u * 1024u * 1024u;

    ~GlowvexModel();
    GlowvexModel(const GlowvexModel&) = delete;
    GlowvexModel& operator=(const GlowvexModel&) = delete;

    // Reads a model file. ".mi" files are read as OBJ text and refused when they are not;
    // ".abc" files have no reader. progress (may be null) is set from 0 to 100. Null with a
    // message on failure.
    static std::unique_ptr<GlowvexModel> load(RTCDevice device, const std::string& path,
                                              std::atomic<float>* progress, std::string& error);
    // Builds a model from vertex positions (x, y, z) and triangles; normals, when not empty,
    // are one per vertex. Null with a message when a size or index is out of range.
    static std::unique_ptr<GlowvexModel> fromMesh(RTCDevice device, std::vector<float> positions,
                                                  std::vector<float> normals,
                                                  std::vector<uint32_t> triangles,
                                                  std::string& error);

    RTCScene scene() const { return m_scene; }
    const Imath::Box3f& bounds() const { return m_bounds; }
    size_t triangleCount() const { return m_triangles.size() / 3; }
    // Vertex positions, x, y and z per vertex, and the triangles' vertex indices, three each.
    const float* positions() const { return m_positions.data(); }
    size_t vertexCount() const { return m_positions.size() / 3; }
    const std::vector<uint32_t>& triangles() const { return m_triangles; }
    const std::vector<GlowvexModelCamera>& cameras() const { return m_cameras; }
    // Up axis named by the file: 1 Y, 2 Z, 0 not named.
    unsigned upAxis() const { return m_upAxis; }
    double timeStart() const { return m_timeStart; }
    double timeEnd() const { return m_timeEnd; }

    // A ray for scene() from origin along direction, from 0 to any distance, with no hit yet.
    static RTCRayHit ray(const Imath::V3f& origin, const Imath::V3f& direction);

    // Unit shading normal of a triangle at barycentric (u, v).
    Imath::V3f shadingNormal(unsigned triangle, float u, float v) const;

private:
    GlowvexModel() = default;
    bool build(RTCDevice device, std::string& error);

    std::vector<float> m_positions; // x, y, z per vertex, one float of padding at the end
    std::vector<float> m_normals;   // x, y, z per vertex
    std::vector<uint32_t> m_triangles;
    std::vector<GlowvexModelCamera> m_cameras;
    Imath::Box3f m_bounds;
    unsigned m_upAxis = 0;
    double m_timeStart = 0.0;
    double m_timeEnd = 0.0;
    RTCScene m_scene = nullptr;
};
