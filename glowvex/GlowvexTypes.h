#pragma once

#include <cstdint>

// Records exchanged with the renderer; their layouts are fixed (see the static_asserts).

struct vqxColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    vqxColor() = default;
    vqxColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
    {
    }
};
static_assert(sizeof(vqxColor) == 16, "vqxColor is four floats");

// Shader settings: reflection colour, diffuse colour, the Fresnel curve and the roughness.
struct vqx_glowvex_shader
{
    float reflection[4];  // 0
    float reserved0[4];   // 16
    float diffuse[4];     // 32
    int32_t reflectionOn; // 48
    int32_t diffuseOn;    // 52
    float roughness;      // 56 (0 mirror, 1 fully rough)
    float facing;         // 60 reflectance facing the viewer, a fraction
    float grazing;        // 64 reflectance at grazing angles, a fraction
    float exponent;       // 68 exponent of the blend between facing and grazing
    uint8_t fresnelStyle; // 72 0 constant, 1 facing/grazing blend, 2 dielectric (index below)
    uint8_t reserved1;    // 73
    uint8_t padding[2];   // 74
    float diffuseScale;   // 76
    float reflectionScale; // 80
    float ior;            // 84 index of refraction
};
static_assert(sizeof(vqx_glowvex_shader) == 88, "vqx_glowvex_shader is 88 bytes");

// The answer of a selection-ray trace. Canvas points are (u, v) from 0 to 1 with v upwards; the
// points that need a hit are -1 on a miss.
struct vqx_glowvex_rayselection
{
    float hitPosition[3];   // 0
    float hitNormal[3];     // 12
    float rayDirection[3];  // 24
    float reserved0[3];     // 36
    float hitDistance;      // 48, -1 for no hit
    uint8_t reserved1[144]; // 52
    float illumination[2];  // 196: the direction that lights the hit point head-on
    uint8_t reserved2[192]; // 204
    float reflection[2];    // 396: the mirror direction seen at the hit point
    uint8_t reserved3[96];  // 404
    float viewRay[2];       // 500: the view ray's own direction (where a rim light sits)
};
static_assert(sizeof(vqx_glowvex_rayselection) == 508, "vqx_glowvex_rayselection is 508 bytes");

// Answers of GlowvexObject::getStatus().
enum eGlowvexStatus : unsigned int
{
    eGlowvexStatus_Idle = 0,            // nothing to show: no model, no map or no image size
    eGlowvexStatus_Loading = 1,         // a model is being read
    eGlowvexStatus_Rendering = 2,       // passes are being added
    eGlowvexStatus_Finished = 3,        // the pass limit is reached or sampling is paused
    eGlowvexStatus_Stopped = 0xFFFFFFFFu // rendering is stopped; the image may have changed
};
