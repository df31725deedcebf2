#pragma once

#include "scene/lightnode/eChannels.h"

#include <QSize>
#include <QWidget>

class CColorIoControl;
class CLightNodeBase;
class CLightNodePreview;
class ICanvasHandler;
class IGlobalData;
class IGlobalDataController;
class IRenderManager;

// The "Light Preview" dock's content: the node preview under a colour bar that chooses its
// display view, channel view and exposure.
class ColorControlledLightNodePreview : public QWidget
{
    Q_OBJECT

public:
    ColorControlledLightNodePreview(QWidget* parent, IRenderManager& renderManager,
                                    IGlobalDataController& globalDataController,
                                    ICanvasHandler& canvasHandler, IGlobalData& globalData);

    // Creates, connects, starts and lays out the preview and the colour bar.
    bool Startup();
    void RefreshFromSource(CLightNodeBase* node);
    void SetActive(bool active);
    // Null before Startup.
    CLightNodePreview* GetPreview() const { return m_pPreview; }
    CColorIoControl* GetColourBar() const { return m_pColourBar; }

public slots:
    void slotParentResized(const QSize& size);
    void slotVisibilityChanged(bool visible);
    void slotColourSpaceChanged(const char* colourSpace);
    void slotViewSpaceChanged(const char* pDisplay, const char* pView);
    void slotColourChannelChanged(eChannels channel);
    void slotExposureChanged(float multiplier);

private:
    CLightNodePreview* m_pPreview;
    CColorIoControl* m_pColourBar;
    IRenderManager& m_rRenderManager;
    IGlobalDataController& m_rGlobalDataController;
    ICanvasHandler& m_rCanvasHandler;
    IGlobalData& m_rGlobalData;
};
