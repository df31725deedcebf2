/*
 * Computes the light that camera rays bring back from the model, the floor, the area lights and
 * the surroundings. For a run of pixels in a row, run() traces the camera rays as one stream,
 * shade() puts the follow-up work of the model's hits into a Batch, and finish() works the queues
 * off in the order bounces, map draws, map lookups, shadow rays, adding to each pixel's radiance.
 * pixel() takes the same steps for a single ray by recursion through shade() and trace(). Both
 * forms share the helpers that choose directions and weights, and both take their random numbers
 * from the pixel's sampler in the same order along a path. select() reports what lies under a
 * pixel's centre without shading it.
 */
#include "GlowvexTracer.h"

#include "core/CCoordinateTransforms.h"
#include "core/eFresnelStyle.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kInvPi = 1.0f / kPi;
constexpr float kFloorAlbedo = 0.8f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A secondary ray starts this far off its surface so that it does not hit the surface it
// leaves; the lift grows with the model's extent, where float positions are coarser.
constexpr float kMinRayOffset = 1e-4f;
constexpr float kRayOffsetPerExtent = 2e-5f;
// A shadow ray ends this fraction short of its light, so the light's own face does not shade it.
constexpr float kShadowRayShortening = 1e-4f;
// Below this roughness the glossy lobe is a perfect mirror.
constexpr float kMirrorRoughness = 1e-3f;

// The Rec. 709 weights for linear red, green and blue; they add up to 1, so a grey keeps its
// value.
float luminance(const Imath::V3f& c)
{
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

// Whether a lobe of that colour reflects any light.
bool reflects(const Imath::V3f& c)
{
    return c.x > 0.0f || c.y > 0.0f || c.z > 0.0f;
}

// Both directions point away from the surface, and the normal must have unit length. With normal
// (0, 0, 1) and toViewer (0.6, 0, 0.8) the result is 1.6 times the normal less toViewer, (-0.6, 0,
// 0.8).
Imath::V3f reflect(const Imath::V3f& toViewer, const Imath::V3f& normal)
{
    return normal * (2.0f * normal.dot(toViewer)) - toViewer;
}

// The map lights a diffuse point by two draws, one from the map's own distribution and one
// cosine-weighted, each weighted by the balance heuristic: the weight f / (density of its own
// strategy) of either becomes f / (the sum of both strategies' densities).
float bothWays(float mapPdf, float cosinePdf)
{
    // With densities of 0.3 and 0.2 the factor is 1 / 0.5 = 2. If neither strategy can produce the
    // direction, the sum is 0 and the draw counts for nothing instead of dividing by zero.
    const float pdf = mapPdf + cosinePdf;
    return pdf > 0.0f ? 1.0f / pdf : 0.0f;
}

// The direction at cosTheta from axis and the angle 2 pi u2 around it.
Imath::V3f aroundAxis(const Imath::V3f& axis, float cosTheta, float u2)
{
    // Rounding can take cosTheta just above 1; the bound keeps the square root from giving NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * kPi * u2;
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero and its normalization would be meaningless. Axes close to x therefore use y.
    const Imath::V3f helper = std::fabs(axis.x) > 0.9f ? Imath::V3f(0, 1, 0) : Imath::V3f(1, 0, 0);
    const Imath::V3f tangent = axis.cross(helper).normalized();
    const Imath::V3f bitangent = axis.cross(tangent);
    return (tangent * (std::cos(phi) * sinTheta) + bitangent * (std::sin(phi) * sinTheta) +
            axis * cosTheta)
        .normalized();
}

// A direction around axis with density proportional to cos^exponent.
Imath::V3f sampleLobe(const Imath::V3f& axis, float exponent, float u1, float u2)
{
    // Inverts the cumulative distribution of the cosine, which is cosine^(exponent + 1). With
    // exponent 1 and u1 = 0.25 the cosine is 0.5; exponent 0 spreads the directions evenly over
    // the hemisphere.
    return aroundAxis(axis, std::pow(u1, 1.0f / (exponent + 1.0f)), u2);
}

// The unpolarized reflectance of a smooth dielectric boundary, the mean of the two polarizations.
// For an index of 1.5 seen head-on, rs is -0.2 and rp 0.2, so 0.04 of the light is reflected.
float dielectricFresnel(float cosine, float ior)
{
    // An index of zero or less would make the divisions below meaningless, so 1.5 is used in its
    // place.
    const float eta = ior > 0.0f ? ior : 1.5f;
    const float sinT2 = (1.0f - cosine * cosine) / (eta * eta);
    // Total reflection, which needs an index below 1, or exactly 1 at a cosine of 0. Returning
    // here also keeps the square root real and avoids 0 / 0 in that last case.
    if (sinT2 >= 1.0f)
        return 1.0f;
    const float cosT = std::sqrt(1.0f - sinT2);
    const float rs = (cosine - eta * cosT) / (cosine + eta * cosT);
    const float rp = (eta * cosine - cosT) / (eta * cosine + cosT);
    return 0.5f * (rs * rs + rp * rp);
}

// A shadow ray up to reach.
RTCRay shadowRay(const Imath::V3f& origin, const Imath::V3f& direction, float reach)
{
    RTCRay ray;
    // Clears the fields that are not set below, such as the ray's time and flags, which Embree
    // would otherwise read uninitialized.
    std::memset(&ray, 0, sizeof(ray));
    ray.org_x = origin.x;
    ray.org_y = origin.y;
    ray.org_z = origin.z;
    ray.dir_x = direction.x;
    ray.dir_y = direction.y;
    ray.dir_z = direction.z;
    // The ray may start at zero because the callers have already lifted its origin off the
    // surface.
    ray.tnear = 0.0f;
    ray.tfar = reach;
    ray.mask = 0xFFFFFFFFu;
    return ray;
}

} // namespace

GlowvexTracer::GlowvexTracer(const GlowvexFrame& frame, const GlowvexBackdrop* backdrop,
                             const GlowvexCoverage* coverage)
    : m_frame(frame), m_backdrop(backdrop), m_coverage(coverage), m_epsilon(kMinRayOffset)
{
    // The two flags are independent: an enabled light illuminates surfaces, a visible one can be
    // met by rays, and a light may be either without the other. The lists hold plain pointers, so
    // the frame's lights must outlive their use here.
    for (const auto& entry : frame.lights) {
        if (entry.second->enabled)
            m_enabledLights.push_back(entry.second.get());
        if (entry.second->visible)
            m_visibleLights.push_back(entry.second.get());
    }
    if (frame.model) {
        const Imath::Box3f& b = frame.model->bounds();
        // The largest coordinate is measured, not the size of the box, because a small model far
        // from the origin suffers from coarse float positions as well.
        const float extent = std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.min.z),
                                       std::fabs(b.max.x), std::fabs(b.max.y), std::fabs(b.max.z)});
        // An extent of 100 gives an offset of 0.002; up to an extent of 5 the minimum of 0.0001
        // holds.
        m_epsilon = std::max(kMinRayOffset, extent * kRayOffsetPerExtent);
    }
}

void GlowvexTracer::modelHit(const RTCRayHit& rayHit, const Imath::V3f& origin,
                             const Imath::V3f& direction, Hit& hit) const
{
    // A miss leaves hit as it was, which lets nearerHit() go on from an empty hit.
    if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return;
    hit.kind = HitKind::Model;
    hit.distance = rayHit.ray.tfar;
    hit.position = origin + direction * hit.distance;
    // Embree's geometric normal is not of unit length, and its side follows the triangle's
    // winding. surface() later turns it towards the viewer.
    hit.geometricNormal =
        Imath::V3f(rayHit.hit.Ng_x, rayHit.hit.Ng_y, rayHit.hit.Ng_z).normalized();
    hit.shadingNormal =
        m_frame.model->shadingNormal(rayHit.hit.primID, rayHit.hit.u, rayHit.hit.v);
}

// modelHit() goes on to ask for the shading normals of these triangles, so their index entries are
// requested ahead for the whole batch. This is only a hint to the processor and changes no result.
// It reads the model without a test, so it must be called only when rays were traced against one.
void GlowvexTracer::prefetchTriangles(const RTCRayHit* rays, int count) const
{
    const uint32_t* triangles = m_frame.model->triangles().data();
    for (int i = 0; i < count; ++i) {
        if (rays[i].hit.geomID != RTC_INVALID_GEOMETRY_ID)
            __builtin_prefetch(&triangles[static_cast<size_t>(rays[i].hit.primID) * 3]);
    }
}

void GlowvexTracer::nearerHit(const Imath::V3f& origin, const Imath::V3f& direction,
                              Hit& hit) const
{
    // The model's hit has to be filled in first, since its distance limits what the floor and the
    // lights may replace. The comparisons are strict, so at equal distance the model stays ahead
    // of the floor and the floor ahead of a light.
    float nearest = hit.kind == HitKind::None ? kInfinity : hit.distance;
    if (m_frame.floorVisible) {
        const Imath::V3f up = m_frame.upAxis();
        const float height = origin.dot(up) - m_frame.floorHeight();
        const float along = direction.dot(up);
        // The floor is met only from above by a ray going down. From height 2 with a slope of -0.5
        // along the up axis the distance is 4.
        if (height > 0.0f && along < 0.0f) {
            const float distance = -height / along;
            if (distance < nearest) {
                nearest = distance;
                hit.kind = HitKind::Floor;
                hit.distance = distance;
                hit.position = origin + direction * distance;
                hit.geometricNormal = up;
                hit.shadingNormal = up;
            }
        }
    }
    for (const GlowvexAreaLight* light : m_visibleLights) {
        float s = 0.0f;
        float t = 0.0f;
        const float distance = light->intersect(origin, direction, s, t);
        if (distance > 0.0f && distance < nearest) {
            nearest = distance;
            hit.kind = HitKind::Light;
            hit.distance = distance;
            // For a light only the distance, the light and the place on it are set. The position
            // and normals may still be those of a surface behind it and must not be used.
            hit.light = light;
            hit.s = s;
            hit.t = t;
        }
    }
}

GlowvexTracer::Hit GlowvexTracer::closest(const Imath::V3f& origin, const Imath::V3f& direction,
                                          bool modelOnly) const
{
    Hit hit;
    if (m_frame.model) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rayHit = GlowvexModel::ray(origin, direction);
        rtcIntersect1(m_frame.model->scene(), &context, &rayHit);
        modelHit(rayHit, origin, direction, hit);
    }
    // select() leaves the floor and the lights out so that only the model can be picked.
    if (!modelOnly)
        nearerHit(origin, direction, hit);
    return hit;
}

float GlowvexTracer::transmittance(const Imath::V3f& origin, const Imath::V3f& direction,
                                   float maxDistance) const
{
    if (m_frame.model) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray = shadowRay(origin, direction, maxDistance);
        rtcOccluded1(m_frame.model->scene(), &context, &ray);
        // Embree marks a blocked ray by setting tfar to minus infinity. The model is opaque, so
        // the floor needs no test then.
        if (ray.tfar < 0.0f)
            return 0.0f;
    }
    return floorTransmittance(origin, direction, maxDistance);
}

float GlowvexTracer::floorTransmittance(const Imath::V3f& origin, const Imath::V3f& direction,
                                        float maxDistance) const
{
    // A partly visible floor shades partly: with a visibility of 0.3 it lets 0.7 of the light
    // through. It counts only if it is crossed before maxDistance, so a floor beyond the light
    // casts no shadow.
    if (m_frame.floorVisible) {
        const Imath::V3f up = m_frame.upAxis();
        const float height = origin.dot(up) - m_frame.floorHeight();
        const float along = direction.dot(up);
        if (height > 0.0f && along < 0.0f && -height / along < maxDistance)
            return std::clamp(1.0f - m_frame.floorVisibility, 0.0f, 1.0f);
    }
    return 1.0f;
}

Imath::V3f GlowvexTracer::environment(const Imath::V3f& direction) const
{
    if (!m_frame.environment)
        return Imath::V3f(0.0f);
    // The map is looked up in canvas directions, so a world direction has to be converted first.
    return m_frame.environment->radiance(m_frame.toCanvasDirection(direction));
}

float GlowvexTracer::fresnel(float cosine) const
{
    // Any style other than the two below reflects fully at every angle, leaving the strength to
    // the reflection colour alone.
    float f = 1.0f;
    if (m_frame.fresnelStyle == FS_CUSTOM) {
        const float f0 = m_frame.facing;
        const float f90 = m_frame.grazing;
        // With facing 0.04, grazing 1 and exponent 5, a cosine of 0.5 gives 0.04 + 0.96 * 0.03125
        // = 0.07. A negative exponent is taken as 0, since it would go to infinity at a cosine of
        // 1.
        f = f0 + (f90 - f0) * std::pow(1.0f - cosine, std::max(0.0f, m_frame.exponent));
    } else if (m_frame.fresnelStyle == FS_IOR) {
        f = dielectricFresnel(cosine, m_frame.ior);
    }
    // The settings can still lead to NaN or to values outside the range; NaN and infinities become
    // no reflection, and the rest is limited to 0 to 1.
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

bool GlowvexTracer::mapLight(const Imath::V3f& canvasDirection, float pdf,
                             const Imath::V3f& radiance, const Imath::V3f& geometricNormal,
                             const Imath::V3f& shadingNormal, Imath::V3f& direction,
                             Imath::V3f& light) const
{
    direction = m_frame.fromCanvasDirection(canvasDirection);
    const float cosine = shadingNormal.dot(direction);
    // Both normals have to face the light. The interpolated normal alone could accept a direction
    // that passes behind the actual triangle. Written as a negated test, it turns NaN away too.
    if (!(cosine > 0.0f && geometricNormal.dot(direction) > 0.0f))
        return false;
    // The light is still without the surface's colour, which the callers multiply in. At a cosine
    // of 1 the cosine density is about 0.318; if the map's density is the same, the factor is
    // 0.318 / 0.637 = 0.5, and the other draw supplies the other half.
    light = radiance * (cosine * kInvPi * bothWays(pdf, cosine * kInvPi));
    return true;
}

bool GlowvexTracer::cosineDirection(const Imath::V3f& geometricNormal,
                                    const Imath::V3f& shadingNormal, float u1, float u2,
                                    Imath::V3f& direction, float& pdf) const
{
    // Taking the square root of u1 as the cosine gives directions the density cosine / pi, which
    // is the value returned in pdf.
    direction = aroundAxis(shadingNormal, std::sqrt(u1), u2);
    pdf = shadingNormal.dot(direction) * kInvPi;
    // False for directions on or below the surface; the callers then add nothing for this draw.
    return pdf > 0.0f && geometricNormal.dot(direction) > 0.0f;
}

bool GlowvexTracer::areaLight(const Imath::V3f& origin, const Imath::V3f& geometricNormal,
                              const Imath::V3f& shadingNormal, GlowvexSampler& random,
                              Imath::V3f& light, Imath::V3f& direction, float& reach) const
{
    if (m_enabledLights.empty())
        return false;
    const size_t count = m_enabledLights.size();
    // One light is chosen at random for each point. With 3 lights a number of 0.7 picks index 2.
    // The upper bound covers a product that rounds up to count.
    const size_t pick = std::min(count - 1, static_cast<size_t>(random.uniform() * count));
    const GlowvexAreaLight& card = *m_enabledLights[pick];
    float s = 0.0f;
    float t = 0.0f;
    random.pair(s, t);
    direction = card.point(s, t) - origin;
    const float distance = direction.length();
    // A point lying on the light itself has no direction to it, and the division below would fail.
    if (!(distance > 0.0f))
        return false;
    direction /= distance;
    const float cosine = shadingNormal.dot(direction);
    // The absolute value makes a card shine from both faces.
    const float cosLight = std::fabs(card.normal().dot(direction));
    if (!(cosine > 0.0f && cosLight > 0.0f && geometricNormal.dot(direction) > 0.0f))
        return false;
    // Blends in an extra dependence on the angle at the light: 0 leaves the light as it is, 1
    // multiplies by cosLight once more. At 0.5 and a cosLight of 0.4 the factor is 0.5 + 0.2 =
    // 0.7.
    const float glancing = std::clamp(m_frame.lightsGlancing, 0.0f, 1.0f);
    // At distance 2 the factor is 0.5 for falloff 1, 1 for falloff 2 and 0.25, the physical
    // inverse square, for any other value.
    const float falloff = card.falloff == 1   ? 1.0f / distance
                          : card.falloff == 2 ? 1.0f
                                              : 1.0f / (distance * distance);
    // The area and the number of lights undo the odds of having drawn this point on this light, so
    // that on average the result is the sum over all enabled lights. The 1 / pi belongs to the
    // diffuse reflection; its colour is left to the caller.
    light = card.emission(s, t) *
            (m_frame.lightsGlobal * cosine * cosLight * card.area() * falloff *
             ((1.0f - glancing) + glancing * cosLight) * static_cast<float>(count) * kInvPi);
    reach = distance * (1.0f - kShadowRayShortening);
    return true;
}

Imath::V3f GlowvexTracer::diffuseLight(const Imath::V3f& position,
                                       const Imath::V3f& geometricNormal,
                                       const Imath::V3f& shadingNormal,
                                       GlowvexSampler& random) const
{
    // Returns the light a white diffuse surface would reflect. The map and the area lights are
    // estimated separately and added, each with its own shadow ray.
    Imath::V3f result(0.0f);
    // The lift follows the geometric normal, which must already point to the side being lit;
    // otherwise the shadow rays would start beneath the surface.
    const Imath::V3f origin = position + geometricNormal * m_epsilon;
    Imath::V3f direction;
    Imath::V3f light;
    if (const GlowvexEnvironment* map = m_frame.environment.get()) {
        Imath::V3f canvasDirection;
        Imath::V3f radiance;
        float pdf = 0.0f;
        float u1 = 0.0f;
        float u2 = 0.0f;
        random.pair(u1, u2);
        if (map->sample(u1, u2, canvasDirection, pdf, radiance) &&
            mapLight(canvasDirection, pdf, radiance, geometricNormal, shadingNormal, direction,
                     light))
            result += light * transmittance(origin, direction, kInfinity);
        // Drawn even if the map draw above gave nothing, so the draws that follow keep their
        // places in the sampler's sequence.
        random.pair(u1, u2);
        if (cosineDirection(geometricNormal, shadingNormal, u1, u2, direction, pdf)) {
            canvasDirection = m_frame.toCanvasDirection(direction);
            float mapPdf = 0.0f;
            map->radiance(1, &canvasDirection, &radiance, &mapPdf);
            // Here pdf equals cosine / pi, the same factor mapLight() applies, so the two results
            // can simply be added.
            result += radiance * (pdf * bothWays(mapPdf, pdf) *
                                  transmittance(origin, direction, kInfinity));
        }
    }
    float reach = 0.0f;
    if (areaLight(origin, geometricNormal, shadingNormal, random, light, direction, reach))
        result += light * transmittance(origin, direction, reach);
    return result;
}

bool GlowvexTracer::surface(const Hit& hit, const Imath::V3f& toViewer, Surface& result) const
{
    Imath::V3f& ng = result.geometricNormal;
    Imath::V3f& ns = result.shadingNormal;
    ng = hit.geometricNormal;
    ns = hit.shadingNormal;
    // Surfaces are two-sided: the geometric normal is first turned to the viewer, then the shading
    // normal to the side of the geometric one. In the reverse order the shading normal could be
    // matched to the wrong side.
    if (ng.dot(toViewer) < 0.0f)
        ng = -ng;
    if (ns.dot(ng) < 0.0f)
        ns = -ns;
    // The interpolated normal may lean away from the viewer although the triangle faces it; the
    // cosine is then taken as 0.
    const float cosine = std::clamp(ns.dot(toViewer), 0.0f, 1.0f);
    result.glossy = m_frame.reflection * fresnel(cosine);
    const Imath::V3f& ks = result.glossy;
    // The diffuse part gets only what the strongest glossy channel leaves. A glossy colour of
    // (0.04, 0.2, 0.1) scales the diffuse colour by 0.8 in all channels, which keeps its hue.
    const float strongest = std::clamp(std::max({ks.x, ks.y, ks.z}), 0.0f, 1.0f);
    result.diffuse = m_frame.diffuse * (1.0f - strongest);
    // False when neither part reflects anything, which lets the callers skip all further rays.
    return std::max(0.0f, luminance(result.diffuse)) + std::max(0.0f, luminance(ks)) > 0.0f;
}

bool GlowvexTracer::glossyDirection(const Surface& surface, const Imath::V3f& toViewer,
                                    GlowvexSampler& random, Imath::V3f& direction) const
{
    direction = reflect(toViewer, surface.shadingNormal);
    const float roughness = std::clamp(m_frame.roughness, 0.0f, 1.0f);
    if (roughness > kMirrorRoughness) {
        // Turns roughness into the exponent of the cosine lobe: 0.1 gives 198, 0.5 gives 6 and 1
        // gives 0, the widest lobe.
        const float exponent = std::max(0.0f, 2.0f / (roughness * roughness) - 2.0f);
        float u1 = 0.0f;
        float u2 = 0.0f;
        random.pair(u1, u2);
        // The directions come in proportion to the lobe, so no density is returned and the callers
        // weight the ray by the glossy colour alone.
        direction = sampleLobe(direction, exponent, u1, u2);
    }
    // A wide lobe can point into the surface. Such a ray is given up, and the glossy part of this
    // sample is then black.
    return direction.dot(surface.geometricNormal) > 0.0f;
}

Imath::V3f GlowvexTracer::shade(const Hit& hit, const Imath::V3f& toViewer, int depth,
                                GlowvexSampler& random) const
{
    Surface s;
    if (!surface(hit, toViewer, s))
        return Imath::V3f(0.0f);
    Imath::V3f result(0.0f);
    if (reflects(s.diffuse))
        result = s.diffuse * diffuseLight(hit.position, s.geometricNormal, s.shadingNormal, random);
    Imath::V3f direction;
    if (!reflects(s.glossy) || !glossyDirection(s, toViewer, random, direction))
        return result;
    const Imath::V3f origin = hit.position + s.geometricNormal * m_epsilon;
    Imath::V3f incoming(0.0f);
    // trace() calls shade() again with a depth one lower, so the recursion ends. At the last depth
    // the ray sees only the map: a model in its way makes it black, and area lights do not appear.
    if (depth > 1)
        incoming = trace(origin, direction, depth - 1, random);
    else
        incoming = environment(direction) * transmittance(origin, direction, kInfinity);
    return result + s.glossy * incoming;
}

Imath::V3f GlowvexTracer::floorRadiance(const Hit& hit, GlowvexSampler& random) const
{
    // The floor is purely diffuse. How visible it is remains for the callers to blend in.
    return diffuseLight(hit.position, hit.geometricNormal, hit.shadingNormal, random) *
           kFloorAlbedo;
}

void GlowvexTracer::floorLight(Batch& batch, int pixel, const Imath::V3f& weight, const Hit& hit,
                               GlowvexSampler& random) const
{
    // The floor's reflectance goes into the weight because the queued work adds straight to the
    // pixel later, with no result to scale here.
    diffuseLight(batch, pixel, weight * kFloorAlbedo, hit.position, hit.geometricNormal,
                 hit.shadingNormal, random);
}

Imath::V3f GlowvexTracer::trace(const Imath::V3f& origin, const Imath::V3f& direction, int depth,
                                GlowvexSampler& random) const
{
    const Hit hit = closest(origin, direction, false);
    // The ray's direction is reversed because shade() expects the direction back to the viewer.
    if (hit.kind == HitKind::Model)
        return shade(hit, -direction, depth, random);
    return beyondModel(hit, direction, random);
}

Imath::V3f GlowvexTracer::beyondModel(const Hit& hit, const Imath::V3f& direction,
                                      GlowvexSampler& random) const
{
    switch (hit.kind) {
    case HitKind::Floor: {
        const float v = std::clamp(m_frame.floorVisibility, 0.0f, 1.0f);
        // A floor with a visibility of 0.25 shows a quarter of its own light over three quarters
        // of the map behind it.
        return environment(direction) * (1.0f - v) + floorRadiance(hit, random) * v;
    }
    case HitKind::Light:
        return hit.light->emission(hit.s, hit.t) * m_frame.lightsGlobal;
    case HitKind::Model:
    case HitKind::None:
        break;
    }
    return environment(direction);
}

// A run's queues.
struct GlowvexTracer::Batch
{
    template <typename Item, int kCapacity>
    struct Queue
    {
        Item items[kCapacity];
        int count = 0;
        // No bound is checked. The capacities below rest on what one surface can queue, so queuing
        // more for a surface means raising them.
        void push(const Item& item) { items[count++] = item; }
    };
    // A glossy ray on to the next surface.
    struct Bounce
    {
        int pixel;
        Imath::V3f weight;
        Imath::V3f origin;
        Imath::V3f direction;
        int depth; // of the surface it meets
    };
    // A map draw lighting a diffuse point.
    struct Draw
    {
        int pixel;
        Imath::V3f weight;
        Imath::V3f origin;
        Imath::V3f geometricNormal;
        Imath::V3f shadingNormal;
    };
    // A map lookup, shadowed when it lights a surface; a cosine-weighted draw (of density
    // cosinePdf, else 0) is weighted against the map's draws.
    struct Look
    {
        int pixel;
        Imath::V3f weight;
        Imath::V3f origin;
        Imath::V3f direction;
        bool shadowed;
        float cosinePdf;
    };
    // A light contribution waiting for its shadow test. Its weight is already multiplied in, so it
    // is added to the pixel as it is, dimmed only by the floor. Light from the map has an infinite
    // reach.
    struct Shadow
    {
        int pixel;
        Imath::V3f light;
        Imath::V3f origin;
        Imath::V3f direction;
        float reach;
    };

    // A surface queues at most one bounce or glossy lookup, one map draw, one cosine-weighted
    // lookup and a shadow ray for each draw, lookup and area-light sample. A pixel's queues hold
    // the work of at most two surfaces of its path at once: the camera ray's and the first
    // bounce's, before the first draws and lookups are worked off; the bounces of one depth are
    // taken out before any is followed.
    static constexpr int kDraws = 2 * kRunLength;
    // For each pixel two surfaces with a glossy and a cosine-weighted lookup each, 2 * 2 = 4.
    static constexpr int kLooks = 4 * kRunLength;
    // For each pixel two surfaces with a map draw, two lookups and an area-light sample each, 2 *
    // 4 = 8.
    static constexpr int kShadows = 8 * kRunLength;
    Queue<Bounce, kRunLength> bounces;
    Queue<Draw, kDraws> draws;
    // Kept as plain arrays because the map's batched sampling takes them so; entry i belongs to
    // item i of draws.
    float u1[kDraws]; // the draws' numbers
    float u2[kDraws];
    Queue<Look, kLooks> looks;
    Queue<Shadow, kShadows> shadows;
};

// The queued form of shade(). Nothing is returned: weight carries the product of the colours along
// the path so far, and finish() adds each piece of light to the pixel once it is known. The
// diffuse work comes before the glossy direction, as in the recursive form, so both draw the same
// numbers.
void GlowvexTracer::shade(Batch& batch, int pixel, const Hit& hit, const Imath::V3f& toViewer,
                          int depth, const Imath::V3f& weight, GlowvexSampler& random) const
{
    Surface s;
    if (!surface(hit, toViewer, s))
        return;
    if (reflects(s.diffuse))
        diffuseLight(batch, pixel, weight * s.diffuse, hit.position, s.geometricNormal,
                     s.shadingNormal, random);
    Imath::V3f direction;
    if (!reflects(s.glossy) || !glossyDirection(s, toViewer, random, direction))
        return;
    const Imath::V3f origin = hit.position + s.geometricNormal * m_epsilon;
    const Imath::V3f glossy = weight * s.glossy;
    // A surface passes on at most one glossy ray, so a pixel never has more than one bounce
    // waiting. At the last depth the ray becomes a shadowed map lookup, and without a map it would
    // bring back black, so nothing is queued.
    if (depth > 1)
        batch.bounces.push({pixel, glossy, origin, direction, depth - 1});
    else if (m_frame.environment)
        batch.looks.push({pixel, glossy, origin, direction, true, 0.0f});
}

void GlowvexTracer::diffuseLight(Batch& batch, int pixel, const Imath::V3f& weight,
                                 const Imath::V3f& position, const Imath::V3f& geometricNormal,
                                 const Imath::V3f& shadingNormal, GlowvexSampler& random) const
{
    const Imath::V3f origin = position + geometricNormal * m_epsilon;
    if (m_frame.environment) {
        // The index is read before the push so that the numbers and the item land in the same
        // place.
        const int i = batch.draws.count;
        random.pair(batch.u1[i], batch.u2[i]);
        batch.draws.push({pixel, weight, origin, geometricNormal, shadingNormal});
        Imath::V3f direction;
        float pdf = 0.0f;
        float u1 = 0.0f;
        float u2 = 0.0f;
        random.pair(u1, u2);
        if (cosineDirection(geometricNormal, shadingNormal, u1, u2, direction, pdf))
            batch.looks.push({pixel, weight, origin, direction, true, pdf});
    }
    Imath::V3f light;
    Imath::V3f direction;
    float reach = 0.0f;
    // The area light is settled here except for its shadow, so it goes straight to the shadow
    // queue.
    if (areaLight(origin, geometricNormal, shadingNormal, random, light, direction, reach))
        batch.shadows.push({pixel, weight * light, origin, direction, reach});
}

// Both random and radiance are indexed by the pixel's place in the run. The entries of radiance
// that have queued work must already hold a starting value, because this only adds to them.
void GlowvexTracer::finish(Batch& batch, GlowvexSampler* random, Imath::V3f* radiance) const
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    // Each round follows the bounces by one surface. Those surfaces may queue the next bounces,
    // whose depth is one lower, so the rounds come to an end. Within a round each stage feeds only
    // later ones, apart from these new bounces.
    while (batch.bounces.count + batch.draws.count + batch.looks.count + batch.shadows.count >
           0) {
        // The glossy rays meet the model together; the surfaces they meet queue their own work.
        if (const int n = batch.bounces.count) {
            Batch::Bounce bounces[kRunLength];
            // The bounces are moved out and the queue emptied first, because shading their hits
            // pushes new ones into it.
            std::copy(batch.bounces.items, batch.bounces.items + n, bounces);
            batch.bounces.count = 0;
            RTCRayHit rays[kRunLength];
            for (int i = 0; i < n; ++i)
                rays[i] = GlowvexModel::ray(bounces[i].origin, bounces[i].direction);
            // The model needs no test here: a bounce is queued only by a surface of the model.
            rtcIntersect1M(m_frame.model->scene(), &context, rays, static_cast<unsigned>(n),
                           sizeof(RTCRayHit));
            prefetchTriangles(rays, n);
            for (int i = 0; i < n; ++i) {
                const Batch::Bounce& b = bounces[i];
                Hit hit;
                modelHit(rays[i], b.origin, b.direction, hit);
                nearerHit(b.origin, b.direction, hit);
                if (hit.kind == HitKind::Model) {
                    shade(batch, b.pixel, hit, -b.direction, b.depth, b.weight, random[b.pixel]);
                } else if (hit.kind == HitKind::Floor) {
                    const float v = std::clamp(m_frame.floorVisibility, 0.0f, 1.0f);
                    // The map seen through a partly visible floor is added at once; the floor's
                    // own light is queued with the rest of the weight.
                    radiance[b.pixel] += b.weight * environment(b.direction) * (1.0f - v);
                    floorLight(batch, b.pixel, b.weight * v, hit, random[b.pixel]);
                } else if (hit.kind == HitKind::None && m_frame.environment) {
                    // The ray has already been found to meet nothing, so this lookup needs no
                    // shadow ray.
                    batch.looks.push({b.pixel, b.weight, b.origin, b.direction, false, 0.0f});
                } else {
                    radiance[b.pixel] += b.weight * beyondModel(hit, b.direction, random[b.pixel]);
                }
            }
        }
        // The map draws and lookups read the map together.
        if (const int n = batch.draws.count) {
            Imath::V3f canvasDirections[Batch::kDraws];
            float pdfs[Batch::kDraws];
            Imath::V3f lights[Batch::kDraws];
            bool drawn[Batch::kDraws];
            // Draws are queued only when the frame has a map, so it is not tested again; the same
            // holds for the lookups below.
            m_frame.environment->sample(n, batch.u1, batch.u2, canvasDirections, pdfs, lights,
                                        drawn);
            for (int i = 0; i < n; ++i) {
                const Batch::Draw& d = batch.draws.items[i];
                Imath::V3f direction;
                Imath::V3f light;
                if (drawn[i] && mapLight(canvasDirections[i], pdfs[i], lights[i],
                                         d.geometricNormal, d.shadingNormal, direction, light))
                    batch.shadows.push({d.pixel, d.weight * light, d.origin, direction, kInfinity});
            }
            batch.draws.count = 0;
        }
        if (const int n = batch.looks.count) {
            Imath::V3f canvasDirections[Batch::kLooks];
            Imath::V3f lights[Batch::kLooks];
            float pdfs[Batch::kLooks];
            for (int i = 0; i < n; ++i)
                canvasDirections[i] = m_frame.toCanvasDirection(batch.looks.items[i].direction);
            m_frame.environment->radiance(n, canvasDirections, lights, pdfs);
            for (int i = 0; i < n; ++i) {
                const Batch::Look& l = batch.looks.items[i];
                // Glossy lookups have a cosinePdf of 0 and keep the map's full light. With a
                // cosinePdf of 0.3 and a map density of 0.1, a diffuse lookup keeps 0.3 / 0.4 =
                // 0.75 of it.
                if (l.cosinePdf > 0.0f)
                    lights[i] *= l.cosinePdf * bothWays(pdfs[i], l.cosinePdf);
                if (l.shadowed)
                    batch.shadows.push({l.pixel, l.weight * lights[i], l.origin, l.direction,
                                        kInfinity});
                else
                    radiance[l.pixel] += l.weight * lights[i];
            }
            batch.looks.count = 0;
        }
        // The shadow rays meet the model together.
        if (const int n = batch.shadows.count) {
            RTCRay rays[Batch::kShadows];
            for (int i = 0; i < n; ++i) {
                const Batch::Shadow& s = batch.shadows.items[i];
                rays[i] = shadowRay(s.origin, s.direction, s.reach);
            }
            // Without a model only the floor shades.
            if (m_frame.model)
                rtcOccluded1M(m_frame.model->scene(), &context, rays, static_cast<unsigned>(n),
                              sizeof(RTCRay));
            for (int i = 0; i < n; ++i) {
                const Batch::Shadow& s = batch.shadows.items[i];
                // A blocked ray has a negative tfar. If no model was traced, tfar still holds the
                // reach and each ray passes.
                if (rays[i].tfar >= 0.0f)
                    radiance[s.pixel] +=
                        s.light * floorTransmittance(s.origin, s.direction, s.reach);
            }
            batch.shadows.count = 0;
        }
    }
}

Imath::V3f GlowvexTracer::pixel(int x, int y, float dx, float dy, GlowvexSampler& random) const
{
    Imath::V3f origin;
    Imath::V3f direction;
    // The offsets run from 0 to 1 across the pixel, 0.5 being its centre.
    m_frame.cameraRay(x + dx, y + dy, origin, direction);
    return cameraSample(x, y, dx, dy, direction, closest(origin, direction, false), random);
}

void GlowvexTracer::run(int x, int y, int count, unsigned sample, Imath::V3f* radiance) const
{
    // Where only the map can be seen, a pixel whose rays all meet one map pixel needs no ray.
    const bool mapOnly = m_visibleLights.empty() && !m_frame.floorVisible &&
                         !m_frame.backplate && !m_frame.solidBackground && m_backdrop;
    // The camera rays that may meet the model, as one coherent stream; the slot of each pixel's
    // ray, kNoRay without one.
    constexpr int kNoRay = -1;
    RTCRayHit rays[kRunLength];
    int slots[kRunLength];
    Imath::V3f directions[kRunLength];
    Imath::V3f origin; // the camera's, the same for every ray
    GlowvexSampler random[kRunLength];
    float dx[kRunLength];
    float dy[kRunLength];
    bool done[kRunLength];
    int traced = 0;
    // The arrays above hold kRunLength entries, so a longer run would overflow them.
    count = std::clamp(count, 0, kRunLength);
    for (int i = 0; i < count; ++i) {
        // Without a coverage, as in the first pass of an image, every pixel has to be tried
        // against the model.
        const bool modelSeen = m_frame.model && (!m_coverage || m_coverage->covers(x + i, y));
        uint32_t behind = 0;
        // m_backdrop is used only after mapOnly has shown that it exists, so the order of the
        // tests must stay.
        done[i] = !modelSeen && mapOnly && m_backdrop->wholePixel(x + i, y, behind);
        slots[i] = kNoRay;
        if (done[i]) {
            // The value is the same for every sample, so the pixel needs neither a sampler nor a
            // ray.
            radiance[i] = m_frame.environment->radianceOf(behind);
            continue;
        }
        random[i] = GlowvexSampler::forSample(sample, x + i, y);
        // The pair is drawn for sample 0 as well, although the centre replaces it, so the later
        // draws have the same places in the sequence for every sample.
        random[i].pair(dx[i], dy[i]);
        if (sample == 0)
            dx[i] = dy[i] = 0.5f;
        m_frame.cameraRay(x + i + dx[i], y + dy[i], origin, directions[i]);
        if (modelSeen) {
            // Only pixels that may see the model take a ray. If the first and third of three do,
            // the slots are 0, kNoRay and 1.
            slots[i] = traced;
            rays[traced++] = GlowvexModel::ray(origin, directions[i]);
        }
    }
    if (traced > 0) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        // Tells Embree that the rays run close together, which can speed up the traversal without
        // changing what they hit.
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        rtcIntersect1M(m_frame.model->scene(), &context, rays, static_cast<unsigned>(traced),
                       sizeof(RTCRayHit));
        prefetchTriangles(rays, traced);
    }
    // The model's hits are shaded together, their map reads and rays batched.
    Batch batch;
    const int depth = std::max(1, m_frame.reflectionDepth);
    for (int i = 0; i < count; ++i) {
        if (done[i])
            continue;
        Hit hit;
        if (slots[i] != kNoRay)
            modelHit(rays[slots[i]], origin, directions[i], hit);
        // Needed for pixels without a model ray too, since the floor or a light may still be in
        // view.
        nearerHit(origin, directions[i], hit);
        if (hit.kind == HitKind::Model) {
            // Set to black first because finish() only adds to it.
            radiance[i] = Imath::V3f(0.0f);
            shade(batch, i, hit, -directions[i], depth, Imath::V3f(1.0f), random[i]);
        } else if (hit.kind == HitKind::Floor) {
            const float v = std::clamp(m_frame.floorVisibility, 0.0f, 1.0f);
            // A camera ray sees the background through the floor, which may be a backplate or a
            // plain colour, whereas reflected rays see the map there.
            radiance[i] = background(x + i, y, dx[i], dy[i], directions[i]) * (1.0f - v);
            floorLight(batch, i, Imath::V3f(v), hit, random[i]);
        } else {
            // Only lights and the background are left at this point, so the value is complete and
            // nothing is queued.
            radiance[i] = cameraSample(x + i, y, dx[i], dy[i], directions[i], hit, random[i]);
        }
    }
    finish(batch, random, radiance);
}

Imath::V3f GlowvexTracer::cameraSample(int x, int y, float dx, float dy,
                                       const Imath::V3f& direction, const Hit& hit,
                                       GlowvexSampler& random) const
{
    if (hit.kind == HitKind::Model)
        return shade(hit, -direction, std::max(1, m_frame.reflectionDepth), random);
    if (hit.kind == HitKind::Light)
        return hit.light->emission(hit.s, hit.t) * m_frame.lightsGlobal;
    // Needed for the floor as well as for a miss, since the floor is blended over it.
    const Imath::V3f behind = background(x, y, dx, dy, direction);
    if (hit.kind == HitKind::Floor) {
        const float v = std::clamp(m_frame.floorVisibility, 0.0f, 1.0f);
        return behind * (1.0f - v) + floorRadiance(hit, random) * v;
    }
    return behind;
}

Imath::V3f GlowvexTracer::background(int x, int y, float dx, float dy,
                                     const Imath::V3f& direction) const
{
    // The backplate comes before the plain colour and that before the map. The position is given
    // as a fraction of the image: x = 50 with an offset of 0.5 in a width of 200 gives 0.2525.
    if (m_frame.backplate)
        return m_frame.backplate->at((x + dx) / m_frame.width, (y + dy) / m_frame.height);
    if (m_frame.solidBackground)
        return m_frame.solidColour;
    // The backdrop finds the map pixel for this camera ray when it can; otherwise the direction is
    // looked up in the map as usual.
    if (uint32_t behind = 0; m_backdrop && m_backdrop->pixelBehind(x, y, direction, behind))
        return m_frame.environment->radianceOf(behind);
    return environment(direction);
}

Imath::V3f GlowvexTracer::canvasPoint(const Imath::V3f& direction) const
{
    Imath::V2f uv;
    CCoordinateTransforms::GetCanvasUVFromWorldVector(m_frame.toCanvasDirection(direction), uv);
    // The vertical coordinate is flipped, so 0.2 becomes 0.8. The third component is unused.
    return Imath::V3f(uv.x, 1.0f - uv.y, 0.0f);
}

bool GlowvexTracer::select(int x, int y, vqx_glowvex_rayselection& result) const
{
    // False means only that the pixel lies outside the image. A ray that misses the model still
    // returns true, with its view ray filled in.
    if (m_frame.width <= 0 || m_frame.height <= 0 || x < 0 || y < 0 || x >= m_frame.width ||
        y >= m_frame.height)
        return false;
    std::memset(&result, 0, sizeof(result));
    // The value -1 marks the hit distance and the canvas points as absent until a hit fills them
    // in.
    result.hitDistance = -1.0f;
    result.illumination[0] = result.illumination[1] = -1.0f;
    result.reflection[0] = result.reflection[1] = -1.0f;
    Imath::V3f origin;
    Imath::V3f direction;
    m_frame.cameraRay(x + 0.5f, y + 0.5f, origin, direction);
    const Imath::V3f view = canvasPoint(direction);
    result.viewRay[0] = view.x;
    result.viewRay[1] = view.y;
    for (int k = 0; k < 3; ++k)
        result.rayDirection[k] = direction[k];
    const Hit hit = closest(origin, direction, true);
    if (hit.kind != HitKind::Model)
        return true;
    Imath::V3f normal = hit.shadingNormal;
    // The direction points away from the viewer, so a positive product means the normal does too;
    // it is turned so that the reported points belong to the side being looked at.
    if (normal.dot(direction) > 0.0f)
        normal = -normal;
    result.hitDistance = hit.distance;
    for (int k = 0; k < 3; ++k) {
        result.hitPosition[k] = hit.position[k];
        result.hitNormal[k] = normal[k];
    }
    // The place on the canvas the normal points to, where light falls on the surface head-on. The
    // mirror point below is the place whose light a perfect mirror would send to the viewer.
    const Imath::V3f illumination = canvasPoint(normal);
    const Imath::V3f mirror = canvasPoint(reflect(-direction, normal));
    result.illumination[0] = illumination.x;
    result.illumination[1] = illumination.y;
    result.reflection[0] = mirror.x;
    result.reflection[1] = mirror.y;
    return true;
}
