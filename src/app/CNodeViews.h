#pragma once

class CLightControlPanel;
class CLightNodeListBox;
class CNodeGuiHandlerBase;
class ColorControlledLightNodePreview;
class ICanvasView;

// The views that show the light nodes; each is null until its panel exists.
struct CNodeViews
{
    CLightNodeListBox* m_pLightList = nullptr;
    ICanvasView* m_pCanvas = nullptr;
    CNodeGuiHandlerBase* m_pNodeGuiHandler = nullptr;
    CLightControlPanel* m_pLightControlPanel = nullptr;
    ColorControlledLightNodePreview* m_pNodePreview = nullptr;
};
