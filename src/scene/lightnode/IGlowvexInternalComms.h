#pragma once

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <string>

class CGlowvexCamera;
class CGlowvexShader;
class CLightPaintData;
class QString;
struct CCacheColour;

// The requests of the real-time renderer bridge, one per renderer operation. The light-paint
// queries are the two every implementation answers; the other requests answer false unless the
// implementation (the bridge) serves them.
class IGlowvexInternalComms
{
public:
    virtual ~IGlowvexInternalComms() = default;

    virtual bool RequestLiveUpdate(const CCacheColour*, unsigned, bool) { return false; }
    virtual bool RequestShaderUpdate(const CGlowvexShader&) { return false; }
    virtual bool RequestDiffuseReflectionUpdate(float, float) { return false; }
    // Fills the 21 camera details.
    virtual bool RequestGetCameraMatrix(float*) { return false; }
    // The current camera's position in world space; false when it cannot be read.
    virtual bool RequestGetCameraWorldTranslation(Imath::V3f& position) = 0;
    virtual bool RequestGetCameraWorldLookPos(Imath::V3f&) { return false; }
    virtual bool RequestModelLoad(const QString&) { return false; }
    // Why the model load being reported did not read its file; empty after one that did.
    virtual bool RequestGetModelLoadError(QString&) { return false; }
    virtual bool RequestSetCameraMatrix(float*) { return false; }
    // All 21 camera details: the matrix and the lens.
    virtual bool RequestSetCameraDetails(float*) { return false; }
    virtual bool RequestSetUpVector(int, bool) { return false; }
    virtual bool RequestSetFloorVisibility(bool, float) { return false; }
    virtual bool RequestSetEnvironmentVisibility(bool, unsigned long, bool) { return false; }
    virtual bool RequestSetEnvironmentMatrix(const float*) { return false; }
    virtual bool RequestSetCameraView(int) { return false; }
    virtual bool RequestGetCameraDetails(int&, CGlowvexCamera**, int) { return false; }
    virtual bool RequestStopRendering() { return false; }
    virtual bool RequestStartRendering() { return false; }
    // A file that does not load leaves the backplate as it was, with the reason.
    virtual bool RequestBackplateLoad(const char*, std::string&) { return false; }
    virtual bool RequestChangeProperties(int, int, int, int) { return false; }
    virtual bool RequestSetLightPaintMode(bool) { return false; }
    virtual bool RequestSetGlowvexWindowState(bool) { return false; }
    virtual bool RequestSetRaytraceOptions(int) { return false; }
    virtual bool RequestGetRaytraceOptions(int&) { return false; }
    virtual bool RequestSetMaxPasses(unsigned) { return false; }
    virtual bool RequestImageResize(int, int) { return false; }
    virtual bool RequestGetCurrentImageSize(unsigned&, unsigned&) { return false; }
    virtual bool RequestGetCurrentlyAvailablePass(int&, unsigned&) { return false; }
    virtual bool RequestGetImageData(float**, int&, int&) { return false; }
    virtual bool RequestGetUpVector(int&) { return false; }
    virtual bool RequestGetGlowvexVersion(unsigned&) { return false; }
    virtual bool RequestGetCurrentRenderStatus(unsigned&) { return false; }
    virtual bool RequestGetCurrentLoadPercentage(float&) { return false; }
    virtual bool RequestPauseSampling(bool) { return false; }
    virtual bool RequestAlterProjectionOffset(int, int) { return false; }
    virtual bool RequestScaleProjectionOffset(float) { return false; }
    virtual bool RequestGetTimeRange(double&, double&) { return false; }
    virtual bool RequestSetTimeValue(double) { return false; }
    // Traces the selection ray through pixel (x, y) of the renderer's image into result;
    // false when no trace could be obtained.
    virtual bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) = 0;
    virtual bool RequestFrameAll() { return false; }
    virtual bool RequestIsLoadingGeometry() { return false; }
    virtual bool RequestCreateAreaLight(int) { return false; }
    virtual bool RequestDeleteAreaLight(int) { return false; }
    virtual bool RequestAreaLightVisibility(int, bool) { return false; }
    virtual bool RequestSetAreaLightTransform(int, const Imath::M44f&, float, float)
    {
        return false;
    }
    virtual bool RequestLiveAreaLightUpdate(int, int, int, const CCacheColour*) { return false; }
    virtual bool RequestSetAreaLightVisibility(int, bool) { return false; }
    virtual bool RequestSetAreaLightFalloff(int, int) { return false; }
    virtual bool RequestSetAreaLightIlluminationParameters(float, float) { return false; }
};
