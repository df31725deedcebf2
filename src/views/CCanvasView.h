#pragma once

#include "kit/CSingleToggleButtonStripItem.h"
#include "scene/lightnode/eChannels.h"
#include "views/IPixelProbe.h"

#include <QWidget>

#include <memory>

class CButtonsResetCanvasZoom;
class CColorIoControl;
class CHdrCanvas;
class CLightNodeBase;
class CLiveRenderData;
class CLiveRenderSettings;
class CRawFrame;
class CSingleToggleButtonStrip;
class CZarimColourSquare;
class CZarimDockingWidget;
class ICanvasHandler;
class IGlobalData;
class IGlobalDataController;
class INodeHighlight;
class IPresetHandler;
class IProjectNodeAccessor;
class IRenderManager;
class QImage;
class QLabel;
class RUZOrAvaruziVazoridu;

// The five canvas tools of the page's strip: move, select, pan, zoom and crop.
extern const CSingleToggleButtonStripItem g_cCanvasControlToolItems[5];

// The "Canvas" dock's page: the canvas with its tool strip, reset-zoom button, colour bar and
// pixel probe; the one object through which the controller reaches the canvas.
class CCanvasView : public QWidget, public IPixelProbe
{
    Q_OBJECT

public:
    CCanvasView(RUZOrAvaruziVazoridu& project, IRenderManager& renderManager,
                IGlobalData& globalData, ICanvasHandler& canvasHandler,
                INodeHighlight& nodeHighlight, IProjectNodeAccessor& nodeAccessor,
                IPresetHandler& presetHandler, IGlobalDataController& globalDataController);
    ~CCanvasView() override;
    CCanvasView(const CCanvasView&) = delete;
    CCanvasView& operator=(const CCanvasView&) = delete;

    // Builds the page on the dock's widget; false when a part cannot be made or connected.
    bool Startup(CZarimDockingWidget& dock, QObject*, unsigned canvasHeight);

    // IPixelProbe.
    void OverColour(const Imath::Color4<float>& colour, unsigned flags) override;

    bool IsEnabled() const;
    int GetCanvasWidth() const;
    int GetCanvasHeight() const;
    // Only after Startup.
    CLiveRenderData& GetGlowvexRenderData() const;
    CLiveRenderData& GetHostRenderData() const;
    // The host map as a frame to send, or null (see CHdrCanvas::LendHostFrame).
    std::shared_ptr<const CRawFrame> LendHostFrame() const;
    CLiveRenderData& GetCanvasRenderData() const;
    CLiveRenderSettings& GetGlowvexRenderSettings() const;
    void GetCanvasPreviewCopy(QImage& image) const;
    void SetCurrentlySelectedNode(CLightNodeBase* node);
    void GetAnglesPerPixel(float& across, float& down) const;
    void UpdateControls();
    // (canvasOnly, rerenderAll, force) as the canvas's UpdateOverlay(rerenderAll, canvasOnly,
    // force).
    void UpdateOverlay(bool canvasOnly, bool rerenderAll, bool force);
    void RefreshControlImage();
    void UpdateGuides();
    void EnableUpdates(bool enable);
    void UpdateLiveResolution(unsigned height);
    void ResetZoom(bool rerender);
    void Enable(bool enable);

    CHdrCanvas* GetCanvas() const { return m_pCanvas; }
    CSingleToggleButtonStrip* GetToolStrip() const { return m_pToolStrip; }
    CButtonsResetCanvasZoom* GetResetZoomButton() const { return m_pResetZoom; }
    CColorIoControl* GetColourBar() const { return m_pColourBar; }
    QLabel* GetRgbaReadout() const { return m_pRgbaReadout; }
    QLabel* GetHsvReadout() const { return m_pHsvReadout; }
    CZarimColourSquare* GetSwatch() const { return m_pSwatch; }

public slots:
    void slotViewSpaceChanged(const char* pDisplay, const char* pView);
    void slotColourChannelChanged(eChannels eChannel);
    void slotExposureChanged(float fExposure);
    void slotCanvasToolChanged(int nEvent);
    void slotResetCanvasZoomButtonPressed();

private:
    void UpdatePixelProbeReadout(const Imath::Color4<float>& colour, unsigned flags);

    CHdrCanvas* m_pCanvas = nullptr;
    CColorIoControl* m_pColourBar = nullptr;
    CSingleToggleButtonStrip* m_pToolStrip = nullptr;
    CButtonsResetCanvasZoom* m_pResetZoom = nullptr;
    QLabel* m_pRgbaReadout = nullptr;
    CZarimColourSquare* m_pSwatch = nullptr;
    QLabel* m_pHsvReadout = nullptr;
    // This page's copy of the tool table: the strip keeps its hover state in it.
    CSingleToggleButtonStripItem m_aToolItems[5];

    RUZOrAvaruziVazoridu& m_rProject;
    IGlobalData& m_rGlobalData;
    IRenderManager& m_rRenderManager;
    ICanvasHandler& m_rCanvasHandler;
    INodeHighlight& m_rNodeHighlight;
    IProjectNodeAccessor& m_rNodeAccessor;
    IPresetHandler& m_rPresetHandler;
    IGlobalDataController& m_rGlobalDataController;
};
