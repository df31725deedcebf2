#pragma once

#include <Qt>

class CLightNodeBase;
class CZarimDockingWidget;
class QDockWidget;

// What the panels ask of the controller's main window and views.
class IMainInterface
{
public:
    // A dock window named and titled by title holding the content in a resizable scroll area,
    // tabified with tabifyWith when given, else added to area; null when it cannot be made.
    virtual QDockWidget* CreateDockableWindow(const char* title, CZarimDockingWidget* content,
                                              Qt::DockWidgetArea area,
                                              QDockWidget* tabifyWith) = 0;
    // While the render view looks through the light camera, re-aims it at the node.
    virtual void UpdateLightCam(CLightNodeBase* node) = 0;
    // repaintOnly repaints the node preview, otherwise it re-renders.
    virtual void UpdateNodePreview(CLightNodeBase* node, bool repaintOnly) = 0;
    virtual void UpdateLightListNodeThumbnail(CLightNodeBase* node) = 0;
    virtual void UpdateCurrentlySelectedNode(CLightNodeBase* node) = 0;
    virtual void ForcePreviewRefresh(CLightNodeBase* node) = 0;
    virtual void UpdateLightList() = 0;

protected:
    ~IMainInterface() = default;
};
