#pragma once

class CLiveRenderData;

// What the controller needs of the canvas view to pass its renders on: its three render
// targets and the height of the renderer's map.
class ICanvasLiveView
{
public:
    virtual ~ICanvasLiveView() = default;

    // The whole map for the real-time renderer.
    virtual CLiveRenderData& GetRendererData() = 0;
    // The map as the host sees it.
    virtual CLiveRenderData& GetHostData() = 0;
    // The displayed canvas.
    virtual CLiveRenderData& GetCanvasData() = 0;
    virtual void UpdateLiveResolution(unsigned height) = 0;
};
