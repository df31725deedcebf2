#pragma once

class CCanvasView;
class ILightControlPanel;
class ILightListView;
class INodeGuiHandler;
class INodePreview;

// The views that show the light nodes; each is null until its panel exists.
struct CNodeViews
{
    ILightListView* m_pLightList = nullptr;
    CCanvasView* m_pCanvas = nullptr;
    INodeGuiHandler* m_pNodeGuiHandler = nullptr;
    ILightControlPanel* m_pLightControlPanel = nullptr;
    INodePreview* m_pNodePreview = nullptr;
};
