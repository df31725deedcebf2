#pragma once

class CLightNodeBase;
class CLiveRenderSettings;

// The canvas as the node commands drive it.
class ICanvasView
{
public:
    virtual ~ICanvasView() = default;

    virtual void EnableUpdates(bool enable) = 0;
    // Re-renders the canvas.
    virtual void UpdateOverlay(bool first, bool second, bool modelLoading) = 0;
    // Repaints the canvas controls.
    virtual void UpdateControls() = 0;
    // Rebuilds the display image.
    virtual void RefreshControlImage() = 0;
    virtual void SetCurrentlySelectedNode(CLightNodeBase* node) = 0;
    // The angles (radians) one canvas pixel spans across and down.
    virtual void GetAnglesPerPixel(float& across, float& down) const = 0;
    // The canvas's render target, against which clicks are matched to lights.
    virtual const CLiveRenderSettings& GetLiveRenderSettings() const = 0;
};
