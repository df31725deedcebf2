#pragma once

#include "core/eUpVector.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/project/eRenderViewStyle.h"

#include <string>

class CLightPaintMouseEvent;

// What the render views ask of the render controller.
class IGlowvexHost
{
public:
    virtual ~IGlowvexHost() = default;

    virtual void NotifyMouseEvent(const CLightPaintMouseEvent& event) = 0;
    virtual void ForceUpdateGlowvexDirect() = 0;
    virtual void GlowvexSettingsHaveChanged(bool invalidateView) = 0;
    virtual bool PerformBlockingModelLoad(const char* file, bool flag, bool tempFile) = 0;
    // A scene file the user chose, loaded as PerformBlockingModelLoad does; one that gives the
    // renderer no model is shown to the user with its reason, and the project keeps the model
    // in use. False when the load could not start (also shown).
    virtual bool LoadChosenModel(const char* file) = 0;
    virtual void GetDefaultModel(std::string& path) = 0;
    virtual bool SwitchToCamera(const char* name, bool pending) = 0;
    virtual bool SwitchToCamera(int id) = 0;
    virtual bool SyncToProjectCamera() = 0;
    virtual void ToggleLightCamMode(bool on) = 0;
    virtual void SyncToCurrentAnimationFrame() = 0;
    virtual void UpdateGlowvexFromProject(bool force) = 0;
    virtual void MoveCamera(float* details) = 0;
    virtual void ChangeLightPaintMode(eLightPaintMode mode) = 0;
    virtual void TimeChanged(float time) = 0;
    virtual void InitialiseUpVector(eUpVector up) = 0;
    virtual void Get3DModelFilter(std::string& filter) = 0;
    virtual bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height) = 0;
};
