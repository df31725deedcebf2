#pragma once

#include "kit/ePropChangeOriginator.h"
#include "scene/lightnode/CUndoEntry.h"

class CLiveRenderSettingsAreaLight;

// What the canvas, the node preview and the node GUI handler ask of the controller.
class ICanvasHandler
{
public:
    // Hands a change of the current node to the node GUI handler's routing.
    virtual void CanvasPropertyChanged(ePropChangeOriginator originator, bool flag) = 0;
    // Open and close an undo step of the current node.
    virtual void CanvasInitialiseUndo(eUndoType type) = 0;
    virtual void CanvasFinaliseUndo(eUndoType type) = 0;
    virtual void CanvasUpdateComplete() = 0;
    // An area-light card is ready for the host.
    virtual void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight& card) = 0;
    // The renderer map and the host map are ready to send.
    virtual void LiveUpdateComplete() = 0;
    // The same after a render of the whole map: the host is sent its map even when it has it.
    virtual void WholeMapUpdateComplete() { LiveUpdateComplete(); }
    // Makes the node with that id current.
    virtual void CanvasLightNodeSelected(int nodeId) = 0;
    // refreshProperties: the panel re-reads the node; refreshPreviews: the node preview and the
    // current node's thumbnail re-render; then the canvas re-renders its overlay.
    virtual void UpdateCanvas(bool refreshProperties, bool refreshPreviews) = 0;
    // The canvas redraws from the images it holds.
    virtual void RefreshCanvas() = 0;

protected:
    ~ICanvasHandler() = default;
};
