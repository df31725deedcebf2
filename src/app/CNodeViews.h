#pragma once

class CCanvasView;
class CLightControlPanel;
class CLightNodeListBox;
class CNodeGuiHandlerBase;
class ColorControlledLightNodePreview;

// The views that show the light nodes; each is null until its panel exists.
struct CNodeViews
{
    CLightNodeListBox* m_pLightList = nullptr;
    CCanvasView* m_pCanvas = nullptr;
    CNodeGuiHandlerBase* m_pNodeGuiHandler = nullptr;
    CLightControlPanel* m_pLightControlPanel = nullptr;
    ColorControlledLightNodePreview* m_pNodePreview = nullptr;
};
