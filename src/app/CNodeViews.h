#pragma once

class ICanvasView;
class ILightControlPanel;
class ILightListView;
class CNodeGuiHandlerBase;
class INodePreview;

// The views that show the light nodes; each is null until its panel exists.
struct CNodeViews
{
    ILightListView* m_pLightList = nullptr;
    ICanvasView* m_pCanvas = nullptr;
    CNodeGuiHandlerBase* m_pNodeGuiHandler = nullptr;
    ILightControlPanel* m_pLightControlPanel = nullptr;
    INodePreview* m_pNodePreview = nullptr;
};
