/*
 * Declares the abstract boundary for driving a renderer: start-up, shader and environment
 * settings, cameras, model loading, sampling and area lights. The class holds no state, so an
 * implementation supplies each operation. Many queries fill a reference argument and use the bool
 * result to report success, so callers test the result before they use the value.
 */
#pragma once

#include "core/CCacheColour.h"
#include "core/eFresnelStyle.h"
#include "core/eUpVector.h"
#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <string>

class CGlowvexCamera;
class CLiveRenderData;
class IGlowvexHost;

// The render controller's operations on the real-time renderer. Those that need the controller
// started answer false before StartupGlowvex.
class IGlowvex
{
public:
    // Virtual so that deleting an implementation through this interface runs its own destructor.
    virtual ~IGlowvex() = default;

    virtual bool SetHost(IGlowvexHost* host, const wchar_t* name) = 0;
    virtual bool StartupGlowvex() = 0;
    // Sends the renderer's copy of the canvas map.
    virtual bool UpdateGlowvexDirect(const CLiveRenderData& data) = 0;
    virtual bool UpdateFresnelShaderSettings(eFresnelStyle style, float p1, float p2, float p3,
                                             float p4, float p5) = 0;
    virtual bool UpdateShaderBalanceSettings(float reflectivity, float luminosity) = 0;
    // The pointer carries no length; count goes with it and must not exceed the floats the
    // caller's array holds.
    virtual bool GetCameraMatrix(float* details, int count) = 0;
    virtual bool GetCameraWorldLookDirection(Imath::V3f& direction) = 0;
    virtual bool GetCameraPosition(Imath::V3f& position) = 0;
    virtual bool GetCameraWorldPosition(Imath::V3f& position) = 0;
    virtual bool GetCurrentCameraDistance(float& distance) = 0;
    virtual bool InitialiseModel(const char* file, bool keepInitiated) = 0;
    virtual bool InitialiseCameraMatrix(float* details, int count) = 0;
    virtual bool SetUpVector(eUpVector up, bool force) = 0;
    virtual void LogMessage(const std::string& text) = 0;
    // Belongs with WasModelLoadInitiated and ResetModelLoadInitiated below; an implementation must
    // keep the three in step.
    virtual void SetModelLoadInitiatedFlag() = 0;
    virtual void SetLoadedBackplateImageFlag() = 0;
    virtual bool SetFloorVisibility(bool visible, float level) = 0;
    virtual bool SetEnvironmentVisibility(bool show, unsigned long colour) = 0;
    virtual bool SetEnvironmentState(eUpVector up, bool flip, float rotation) = 0;
    virtual bool SetCameraView(int instance) = 0;
    virtual bool GetCameraDetails(int& count, CGlowvexCamera** cameras, int reserved) = 0;
    virtual unsigned GetGlowvexVersion() = 0;
    virtual bool StopRendering() = 0;
    virtual bool StartRendering() = 0;
    virtual bool InitialiseBackplate(const char* file) = 0;
    virtual bool SetLightPaintMode(eLightPaintMode mode) = 0;
    virtual bool GetRaytraceOptions(int& depth) = 0;
    virtual bool SetRaytraceOptions(int depth) = 0;
    virtual bool SetMaxPasses(unsigned passes) = 0;
    virtual bool WasModelLoadInitiated() const = 0;
    virtual void ResetModelLoadInitiated() = 0;
    virtual bool PauseSampling(bool pause) = 0;
    virtual void ViewBeingHidden(bool hidden) = 0;
    virtual float GetSamplesComplete() = 0;
    virtual bool DoesGlowvexNeedUpdating() = 0;
    virtual bool SetTime(float time) = 0;
    virtual bool SyncRenderViewResolution(unsigned width, unsigned height) = 0;
    // The caller supplies the id, and the delete, transform and pixel calls below name the light
    // by that same id.
    virtual bool CreateAreaLight(int id, const Imath::V3f& position, float a, float b, float c,
                                 float d, float e) = 0;
    virtual bool DeleteAreaLight(int id) = 0;
    virtual bool UpdateAreaLightTransform(int id, const Imath::M44f& matrix, float width,
                                          float height) = 0;
    // No buffer length is passed, so width and height are the only statement of how many pixels
    // may be read; 64 x 32 means 2048 entries.
    virtual bool UpdateGlowvexAreaLightDirect(int id, unsigned width, unsigned height,
                                              const CCacheColour* pixels) = 0;
};
