#pragma once

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <mutex>
#include <shared_mutex>

class CLightNodeBase;
class IMatrixValidation;

// The matrices of a light node's three projections and the per-pixel mappings into the light's
// unit space (x and y from -1 to 1 across the light). The owning node recomputes the matrices
// on the thread that changes it; a render band holds the read lock while it maps a row, so a
// recomputation waits for the rows being mapped and no pixel sees half of one.
class CProjectionProps
{
public:
    // Light size to the half-angle tangent of the 3D projection.
    static constexpr float sm_fDimensionScalar = 2.0f;

    explicit CProjectionProps(IMatrixValidation& validation);
    virtual ~CProjectionProps() = default;
    CProjectionProps(const CProjectionProps&) = delete;
    CProjectionProps& operator=(const CProjectionProps&) = delete;

    // Has the node recompute the matrices when they are stale.
    void EnsureMatriciesAreValid();
    // Recomputes the world, patch and polar matrices, in that order, under the mutex.
    void UpdateProjections(CLightNodeBase& node);
    // Shared by every band while it maps pixels; UpdateProjections waits until none holds it. A
    // holder must not have the matrices recomputed.
    std::shared_lock<std::shared_mutex> LockForReading() const
    {
        // A waiting recomputation holds the turnstile: rows that start later wait behind it.
        { const std::lock_guard<std::mutex> turn(m_Turnstile); }
        return std::shared_lock<std::shared_mutex>(m_Mutex);
    }
    void UpdateWorldProjection(CLightNodeBase& node);
    void UpdatePatchProjection(const CLightNodeBase& node);
    void UpdatePolarProjection(const CLightNodeBase& node);

    // 3D: where the ray from the centre along direction meets the light's plane (z = 0 of
    // light space); false when it runs parallel to the plane or the plane lies behind.
    bool ProjectToWorld(const Imath::V3f& direction, Imath::V3f& out) const;
    // Spherical: the direction's angles in the rotated frame, scaled to the light; false
    // outside the light's angle rectangle.
    bool ProjectToPolar(const Imath::V3f& direction, float scaleX, float scaleY,
                        Imath::V3f& out) const;
    // Planar: canvas pixel (x, y) of a canvas width pixels wide whose visible window starts at
    // (uStart, vStart) and is zoom canvas widths wide; the light is a rectangle of the canvas
    // that wraps around its left and right edges. False outside the light.
    static bool ProjectToPatch(int x, int y, int width, float uStart, float vStart, float zoom,
                               Imath::V3f& out, bool mirror, float longitude, float latitude,
                               float scaleX, float scaleY, const Imath::V2f& centerOffset);

    const Imath::M44f& GetWorld() const { return m_mWorld; }
    const Imath::V2f& GetCardSize() const { return m_vCardSize; }
    const Imath::M44f& GetWorldNoOffset() const { return m_mWorldNoOffset; }
    const Imath::M44f& GetPatch() const { return m_mPatch; }
    const Imath::M44f& GetPolar() const { return m_mPolar; }
    const Imath::M44f& GetWorldInverse() const { return m_mWorldInverse; }
    const Imath::M44f& GetPolarInverse() const { return m_mPolarInverse; }

private:
    IMatrixValidation* m_pMatrixValidation;
    Imath::M44f m_mWorld;
    Imath::V2f m_vCardSize{0.0f, 0.0f};
    Imath::M44f m_mWorldNoOffset;
    Imath::M44f m_mPatch;
    Imath::M44f m_mPolar;
    Imath::M44f m_mWorldInverse;
    Imath::M44f m_mPolarInverse;
    mutable std::shared_mutex m_Mutex;
    // Held by a recomputation from before it waits for the bands until it is done, so that a
    // stream of rows cannot keep it waiting.
    mutable std::mutex m_Turnstile;
};
