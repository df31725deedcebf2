/*
 * Abstract set of callbacks and queries, with no state of its own, covering load results,
 * messages, light painting, view mode and camera changes.
 */
#pragma once

#include "core/eUpVector.h"
#include "kit/eRenderViewOperationMode.h"

#include <string>
#include <vector>

class CGlowvexCameraCache;
class CLightPaintData;
class CLightPaintMouseEvent;
class QString;

// What the renderer bridge and the render view tell the render controller.
class IGlowvexExternalComms
{
public:
    virtual ~IGlowvexExternalComms() = default;

    virtual void ModelLoaded(const std::string& file, bool success, eUpVector up) = 0;
    virtual void UpdateInstigated() = 0;
    virtual void Error(const char* text) = 0;
    virtual void Success(const char* text) = 0;
    // The reference is not const, so callers can change the cache in place.
    virtual CGlowvexCameraCache& AccessCameraCache() = 0;
    virtual bool IsInFreecamMode() = 0;
    virtual bool IsInLightcamMode() = 0;
    virtual void NotifyLightPaint(const CLightPaintMouseEvent& event) = 0;
    virtual const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const = 0;
    virtual void CreateNodeFromPreset(const CLightPaintMouseEvent& event,
                                      const CLightPaintData& data, const QString& preset) = 0;
    virtual void RenderComplete() = 0;
    virtual void UpdateRenderViewMode(eRenderViewOperationMode mode) = 0;
    // Both ends come back through the references, and the bool tells the caller whether to use
    // them.
    virtual bool GetTimeFrame(double& start, double& end) = 0;
    // A bare pointer without a count, so both sides must agree beforehand on the number of floats.
    virtual void UpdateCamearMatrixInProject(const float* details) = 0;
    // A scene file dropped on the render view: a file the user chose.
    virtual bool LoadDroppedModel(const QString& file) = 0;
    virtual void ResetFreecamMatrix() = 0;
    virtual void PositionCurrentNodeViaLightCam() = 0;
};
