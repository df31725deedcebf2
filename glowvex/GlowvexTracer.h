#pragma once

#include "GlowvexBackdrop.h"
#include "GlowvexCoverage.h"
#include "GlowvexFrame.h"
#include "GlowvexSampler.h"
#include "GlowvexTypes.h"

#include <Imath/ImathVec.h>

#include <embree3/rtcore.h>

#include <vector>

// Image-based lighting of one frame: camera rays, the diffuse and Fresnel-weighted glossy
// reflection of the model, the floor, the background and the area lights.
class GlowvexTracer
{
public:
    // backdrop and coverage, when given, are the frame's and outlive the tracer.
    explicit GlowvexTracer(const GlowvexFrame& frame, const GlowvexBackdrop* backdrop = nullptr,
                           const GlowvexCoverage* coverage = nullptr);

    // The longest run of pixels traced together.
    static constexpr int kRunLength = 64;

    // One radiance sample of image pixel (x, y) (from the top-left corner) at the point
    // (x + dx, y + dy), dx and dy from 0 to 1, its camera ray traced alone.
    Imath::V3f pixel(int x, int y, float dx, float dy, GlowvexSampler& random) const;
    // Sample number sample of the pixels (x + i, y), i from 0 to count - 1 (at most
    // kRunLength). Each draws its numbers from GlowvexSampler::forSample(sample, x + i, y), the
    // point in its pixel first (a pair; sample 0 takes the pixel's centre instead). Their camera
    // rays meet the model together; those through pixels the coverage leaves out skip it, and
    // those the backdrop answers for wholly are not cast.
    void run(int x, int y, int count, unsigned sample, Imath::V3f* radiance) const;
    // The selection ray through the centre of pixel (x, y); false outside the image.
    bool select(int x, int y, vqx_glowvex_rayselection& result) const;

private:
    enum class HitKind
    {
        None,
        Model,
        Floor,
        Light
    };
    struct Hit
    {
        HitKind kind = HitKind::None;
        float distance = 0.0f;
        Imath::V3f position;
        Imath::V3f geometricNormal;
        Imath::V3f shadingNormal;
        const GlowvexAreaLight* light = nullptr;
        float s = 0.0f;
        float t = 0.0f;
    };

    // How a surface reflects light coming to the viewer.
    struct Surface
    {
        Imath::V3f geometricNormal; // both on the viewer's side
        Imath::V3f shadingNormal;
        Imath::V3f diffuse;
        Imath::V3f glossy;
    };
    // The work of a run's model hits that waits for the map or for a ray.
    struct Batch;

    // Fills hit from the model's intersection along the ray, when there is one.
    void modelHit(const RTCRayHit& rayHit, const Imath::V3f& origin, const Imath::V3f& direction,
                  Hit& hit) const;
    // Asks memory for the corners of the triangles the rays hit, ahead of their normals.
    void prefetchTriangles(const RTCRayHit* rays, int count) const;
    // Replaces hit by the floor or a visible light where one is nearer along the ray.
    void nearerHit(const Imath::V3f& origin, const Imath::V3f& direction, Hit& hit) const;
    Hit closest(const Imath::V3f& origin, const Imath::V3f& direction, bool modelOnly) const;
    // The fraction of light that reaches along the ray up to maxDistance.
    float transmittance(const Imath::V3f& origin, const Imath::V3f& direction,
                        float maxDistance) const;
    // The same past the model.
    float floorTransmittance(const Imath::V3f& origin, const Imath::V3f& direction,
                             float maxDistance) const;
    Imath::V3f trace(const Imath::V3f& origin, const Imath::V3f& direction, int depth,
                     GlowvexSampler& random) const;
    // The radiance along a ray that meets no model: of the floor, a light or the map.
    Imath::V3f beyondModel(const Hit& hit, const Imath::V3f& direction,
                           GlowvexSampler& random) const;
    // False where the surface reflects nothing.
    bool surface(const Hit& hit, const Imath::V3f& toViewer, Surface& result) const;
    // A direction drawn from the glossy lobe; false where it leaves below the surface.
    bool glossyDirection(const Surface& surface, const Imath::V3f& toViewer,
                         GlowvexSampler& random, Imath::V3f& direction) const;
    Imath::V3f shade(const Hit& hit, const Imath::V3f& toViewer, int depth,
                     GlowvexSampler& random) const;
    // The same, its light added to radiance[pixel] times weight as the batch is worked off.
    void shade(Batch& batch, int pixel, const Hit& hit, const Imath::V3f& toViewer, int depth,
               const Imath::V3f& weight, GlowvexSampler& random) const;
    // Works off the batch's queues until they are empty.
    void finish(Batch& batch, GlowvexSampler* random, Imath::V3f* radiance) const;
    // Irradiance / pi at a point: two draws of the map's light, one from the map's distribution
    // and one cosine-weighted (multiple importance sampling), and one area-light sample.
    Imath::V3f diffuseLight(const Imath::V3f& position, const Imath::V3f& geometricNormal,
                            const Imath::V3f& shadingNormal, GlowvexSampler& random) const;
    void diffuseLight(Batch& batch, int pixel, const Imath::V3f& weight,
                      const Imath::V3f& position, const Imath::V3f& geometricNormal,
                      const Imath::V3f& shadingNormal, GlowvexSampler& random) const;
    // The weighted light of a map draw (canvas direction) before shadowing and its direction;
    // false where it comes from below the surface.
    bool mapLight(const Imath::V3f& canvasDirection, float pdf, const Imath::V3f& radiance,
                  const Imath::V3f& geometricNormal, const Imath::V3f& shadingNormal,
                  Imath::V3f& direction, Imath::V3f& light) const;
    // A cosine-weighted direction about the shading normal from the pair (u1, u2) and its
    // density; false where it leaves below the surface.
    bool cosineDirection(const Imath::V3f& geometricNormal, const Imath::V3f& shadingNormal,
                         float u1, float u2, Imath::V3f& direction, float& pdf) const;
    // The light of one area-light draw before shadowing, its direction and the reach of its
    // shadow ray; false without one.
    bool areaLight(const Imath::V3f& origin, const Imath::V3f& geometricNormal,
                   const Imath::V3f& shadingNormal, GlowvexSampler& random, Imath::V3f& light,
                   Imath::V3f& direction, float& reach) const;
    Imath::V3f floorRadiance(const Hit& hit, GlowvexSampler& random) const;
    // The same, its light added to radiance[pixel] times weight as the batch is worked off.
    void floorLight(Batch& batch, int pixel, const Imath::V3f& weight, const Hit& hit,
                    GlowvexSampler& random) const;
    Imath::V3f environment(const Imath::V3f& direction) const;
    // What a camera ray through image point (x + dx, y + dy) sees behind the model and floor.
    Imath::V3f background(int x, int y, float dx, float dy, const Imath::V3f& direction) const;
    // The radiance of a camera ray through image point (x + dx, y + dy) with its hit.
    Imath::V3f cameraSample(int x, int y, float dx, float dy, const Imath::V3f& direction,
                            const Hit& hit, GlowvexSampler& random) const;
    float fresnel(float cosine) const;
    Imath::V3f canvasPoint(const Imath::V3f& direction) const;

    const GlowvexFrame& m_frame;
    const GlowvexBackdrop* m_backdrop;
    const GlowvexCoverage* m_coverage;
    std::vector<const GlowvexAreaLight*> m_enabledLights;
    std::vector<const GlowvexAreaLight*> m_visibleLights;
    float m_epsilon;
};
