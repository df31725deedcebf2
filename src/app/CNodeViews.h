#pragma once

class CLightControlPanel;
class CLightNodeListBox;
class ColorControlledLightNodePreview;
class ICanvasView;
class INodeGuiHandler;

// The views that show the light nodes; each is null until its panel exists.
struct CNodeViews
{
    CLightNodeListBox* m_pLightList = nullptr;
    ICanvasView* m_pCanvas = nullptr;
    INodeGuiHandler* m_pNodeGuiHandler = nullptr;
    CLightControlPanel* m_pLightControlPanel = nullptr;
    ColorControlledLightNodePreview* m_pNodePreview = nullptr;
};
