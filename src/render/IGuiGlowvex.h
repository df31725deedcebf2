#pragma once

#include "core/eUpVector.h"
#include "scene/project/eRenderViewStyle.h"

#include <string>

// What the render controller asks of the windows (served by the application controller).
class IGuiGlowvex
{
public:
    virtual ~IGuiGlowvex() = default;

    virtual void SyncCameraView() = 0;
    virtual void LockUpVector(bool lock) = 0;
    virtual void RefreshView() = 0;
    virtual void RequestGlowvexImageRefresh() = 0;
    virtual void SyncGlowvexImageView() = 0;
    virtual void SyncGuiToCurrentProjectSettings(bool flag) = 0;
    virtual void SyncCanvasData() = 0;
    virtual void NotifySceneChange() = 0;
    virtual void ShowError(const std::string& text) = 0;
    // Tells the user that the backplate file did not load, and why.
    virtual void ShowBackplateFailure(const std::string& file, const std::string& reason) = 0;
    // Tells the user that a scene file they chose gave no model, and why (may be empty).
    virtual void ShowModelLoadFailure(const std::string& file, const std::string& reason) = 0;
    virtual bool GetWindowSize(int& width, int& height) = 0;
    virtual void InitialiseUpVector(eUpVector up) = 0;
    virtual bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height) = 0;
    virtual void BroadcastUnPaused() = 0;
    virtual void SyncPauseButtonState() = 0;
    virtual void SyncToCurrentAnimationFrame() = 0;
    virtual void SetToPotentialInvalidViewState() = 0;
};
