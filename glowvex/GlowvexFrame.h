#pragma once

#include "GlowvexAreaLight.h"
#include "GlowvexEnvironment.h"
#include "GlowvexImage.h"
#include "GlowvexModel.h"

#include "core/eCameraDetails.h"

#include <Imath/ImathVec.h>

#include <map>
#include <memory>

// Everything one render pass reads: a snapshot of the renderer's settings. Shared parts are
// immutable once built, so a snapshot stays valid while the settings move on.
struct GlowvexFrame
{
    // Image size in pixels.
    int width = 0;
    int height = 0;

    // Camera details: 4 x 4 row-major matrix (camera looks along its -Z), aperture (the film's
    // width), film back x and y (the film's offset), focal length, all in millimetres, and
    // aspect, which is always the image's width / height once the image has a size.
    float camera[CD_COUNT] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1, 36, 0, 0, 50, 1};
    float zoom = 1.0f; // film-back zoom

    // Scene up axis: 2 Z up, anything else Y up.
    int upVector = 1;
    // Renderer-space direction (row vector) to canvas direction (z up), and back.
    float toCanvas[9] = {0, -1, 0, 0, 0, 1, 1, 0, 0};
    float fromCanvas[9] = {0, 0, 1, -1, 0, 0, 0, 1, 0};
    std::shared_ptr<const GlowvexEnvironment> environment;

    // Shader.
    Imath::V3f diffuse{0.5f};
    Imath::V3f reflection{0.5f};
    int fresnelStyle = 0; // eFresnelStyle: none (constant), custom (facing/grazing blend), IOR
    float facing = 1.0f; // reflectances, fractions
    float grazing = 1.0f;
    float exponent = 5.0f;
    float ior = 1.5f;
    float roughness = 0.0f;

    // Floor: a diffuse plane under the model, blended over the background by its visibility.
    bool floorVisible = false;
    float floorVisibility = 1.0f;

    // Background: the backplate when there is one, else a solid colour or the map.
    bool solidBackground = false;
    Imath::V3f solidColour{0.0f};
    std::shared_ptr<const GlowvexImage> backplate;

    int reflectionDepth = 2;

    std::map<int, std::shared_ptr<const GlowvexAreaLight>> lights;
    float lightsGlobal = 1.0f;
    float lightsGlancing = 0.0f;

    std::shared_ptr<const GlowvexModel> model;

    // The camera ray through image point (x, y), in pixels from the top-left corner.
    void cameraRay(float x, float y, Imath::V3f& origin, Imath::V3f& direction) const;
    Imath::V3f toCanvasDirection(const Imath::V3f& d) const;
    Imath::V3f fromCanvasDirection(const Imath::V3f& d) const;
    Imath::V3f upAxis() const { return upVector == 2 ? Imath::V3f(0, 0, 1) : Imath::V3f(0, 1, 0); }
    float floorHeight() const;
    // Clears the film-back pan and zoom and moves the camera so the whole model fits the image,
    // as much of it on each side of the middle; false without a model.
    bool frameModel();
};
