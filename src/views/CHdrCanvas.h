#pragma once

#include "core/CCacheColour.h"
#include "hostlink/CRawFrameBuffers.h"
#include "kit/CZarimCursor.h"
#include "kit/CZarimCursorControl.h"
#include "kit/CZarimPresetDropTarget.h"
#include "render/CColorIoControl.h"
#include "render/CDisplayConversion.h"
#include "render/CSliceStackCache.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/eChannels.h"
#include "views/CCanvasGeometry.h"
#include "views/CNoPictureMemory.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CLightNodeBase;
class CLNSuperLight;
class CRenderJob;
class ICanvasHandler;
class IGlobalData;
class INodeHighlight;
class IPixelProbe;
class IPresetHandler;
class IProjectNodeAccessor;
class IRenderManager;
class QAction;
class QImage;
class QPixmap;
class QTimer;
class RUZOrAvaruziVazoridu;

// The lat-long canvas: shows the environment map with its light nodes, lets the user move the
// current light, pick lights, pan and zoom, and drop presets; owns the three maps that the
// screen ("Canvas Data"), the real-time renderer ("Glowvex Data") and the host ("Host Data")
// receive, adopting each light's rendered slice and compositing the slices in row bands.
class CHdrCanvas : public QWidget, public CZarimPresetDropTarget, public IRenderRequester
{
    Q_OBJECT

public:
    enum eCanvasOperationalMode
    {
        COMDefault = 0,
        COMMove = 1,
        COMSelect = 2,
        COMPan = 3,
        COMZoom = 4,
        COMRectZoom = 5,
    };

    // The drag under way; at most one at a time.
    enum eCanvasGesture
    {
        CG_None,
        CG_MoveLight,
        CG_Pan,
        CG_Zoom,
        CG_RectZoom,
    };

    static const CZarimCursor<eCanvasOperationalMode> sm_cCursors[6];

    CHdrCanvas(QWidget* parent, int height, RUZOrAvaruziVazoridu& project, IGlobalData& globalData,
               ICanvasHandler& canvasHandler, INodeHighlight& nodeHighlight,
               IProjectNodeAccessor& nodeAccessor, IRenderManager& renderManager,
               IPresetHandler& presetHandler, IPixelProbe& pixelProbe);
    ~CHdrCanvas() override;
    CHdrCanvas(const CHdrCanvas&) = delete;
    CHdrCanvas& operator=(const CHdrCanvas&) = delete;

    // IRenderRequester.
    void RenderComplete(CRenderJob* job) override;
    void RenderFailed(CRenderJob* job) override;
    void RenderSkipped(CRenderJob* job) override;

    // Geometry of the display area and the map (display pixels).
    CCanvasGeometry Geometry() const;
    void CalculateDisplaySize(float& width, float& height) const;
    void CalculateDisplaySize(int& width, int& height) const;
    void ClampToCanvas(QPointF& point) const;
    void CalcDisplaySpacePos(float x, float y, float& u, float& v);
    void CalcLatLong(float x, float y, float& latitude, float& longitude);
    void GetAnglesPerPixel(float& across, float& down) const;
    void GetCanvasRectangleMetrics(const QPointF& start, const QPointF& end, QPointF& topLeft,
                                   float& size) const;

    // Rendering: with updates enabled, PerformMultiSliceRender with the same flags.
    void UpdateOverlay(bool rerenderAll, bool canvasOnly, bool force);
    void PerformMultiSliceRender(bool rerenderAll, bool canvasOnly, bool force);
    void UpdateLiveResolution(unsigned height);
    // Every target drops its slices, and the slices of jobs started before, with the lights
    // they were rendered for: the lights are about to go. Until the renderer map holds a slice
    // of every light of the project that follows, neither the host nor the renderer is sent a
    // map.
    void DiscardNodeSlices();
    // No composite of the renderer map has held every light since the last discard (or the
    // start): the next project is not whole yet.
    bool AwaitsWholeProject() const { return m_bAwaitsWholeProject; }
    void EnableUpdates(bool enable) { m_bUpdatesEnabled = enable; }
    bool AreUpdatesEnabled() const { return m_bUpdatesEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetCurrentlySelectedNode(CLightNodeBase* node);
    CLightNodeBase* GetCurrentlySelectedNode() const { return m_pCurrentNode; }
    void RefreshControlImage(bool repaintOnly);
    void GetCanvasPreviewCopy(QImage& image) const;
    // The last picture found no memory: the canvas shows a notice over what it showed before.
    bool IsShowingNoMemory() const { return m_NoPictureMemory.IsRefused(); }
    void ExposureChanged(float exposure);
    void ColourChannelChanged(eChannels channel);
    void ViewSpaceChanged(const char* display, const char* view);
    void UpdateColorSpaceTransform();
    void RequestCanvasGeometryChange(unsigned height, float u0, float v0, float scale,
                                     CLiveRenderSettings& target, bool flag);
    void ResetZoom();
    void InitialiseOffscreenMemory();

    int GetCanvasWidth() const { return m_nCanvasWidth; }
    int GetCanvasHeight() const { return m_nCanvasHeight; }
    int GetRenderLockerCount() const { return m_nRenderLocker; }
    CCanvasZoomWindow GetZoomWindow() const;
    CLiveRenderSettings& GetCanvasRenderData() { return m_CanvasData; }
    CLiveRenderSettings& GetGlowvexRenderData() { return m_GlowvexData; }
    CLiveRenderSettings& GetHostRenderData() { return m_HostData; }
    // The host map as a frame to send, held apart from the maps that follow it; null while the
    // host map is not complete, has no frame or shows no whole project.
    std::shared_ptr<const CRawFrame> LendHostFrame() const
    {
        return m_bAwaitsWholeProject ? nullptr : m_HostFrames.Lend();
    }

    // Interaction.
    void UpdateCurrentOperationMode(eCanvasOperationalMode mode) { m_eMode = mode; }
    eCanvasOperationalMode GetCurrentOperationMode() const { return m_eMode; }
    eCanvasGesture GetGesture() const { return m_eGesture; }
    void SelectNodeAtPosition(const QPointF& displayPoint, const QPoint& widgetPoint);

public slots:
    void slotResizeTimer();
    void slotMenuItemSelected(QAction* action);
    void slotMenuAboutToHide();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartGesture(eCanvasGesture gesture, const QPointF& press, QMouseEvent* event);
    void MoveCurrentNodeTo(const CCanvasMapPosition& position, int originator);
    void PaintGuides(QPainter& painter, const CCanvasGeometry& geometry) const;
    void PaintNodeOverlays(QPainter& painter, const CCanvasGeometry& geometry);

    void PerformSliceComp(CRenderJob* job);
    // Whether the node is in the project's list: a slice is kept only for such a node, so that
    // no slice outlives the node it was made for.
    bool InProject(const CLightNodeBase* node) const;
    // Brings the target's slice set in line with the project's lights; false while a renderable
    // light has no slice yet, those lights put in missing when it is given.
    bool SyncUpLightNodeSlices(CLiveRenderSettings& target,
                               std::vector<CLNSuperLight*>* missing = nullptr);
    // Asks for the slices of the canvas or renderer map's lights that have none, unless a
    // render of the whole map is on its way with them: each composites the map again as it
    // comes.
    void RequestMissingSlices(CLiveRenderSettings& target,
                              const std::vector<CLNSuperLight*>& lights);
    // A render of the whole canvas or renderer map, counted until it ends.
    void RequestWholeMap(CLiveRenderSettings& target, bool force);
    // The renders of the whole map that are queued or running for the canvas or renderer map;
    // null for another target.
    int* WholeMapRenders(const CLiveRenderDataBase* target);
    void WholeMapRenderEnded(const CRenderJob& job);
    // Composites the target's slices; the canvas map's are shown as well.
    void CompositeSlices(CLiveRenderSettings& target);
    // Composites the canvas map, converting its rows for display as they are done.
    void CompositeCanvas();
    // Composites the renderer map, turning its rows into the host map as they are done.
    void CompositeRendererMap();
    // Sizes the host map as the renderer map and puts it in a frame no message holds; the
    // columns the host map is turned by.
    int PrepareHostMap();
    // The host map from the renderer map, unless its composite made it already.
    void PerformHostRender();
    // The renderer map found a slice of every light: with updates enabled, the project it shows
    // is whole.
    void RendererMapHoldsEveryLight();
    // The live update of the renderer and host maps, once the project they show is whole; a
    // whole-map render's update goes out even when it equals the last one sent.
    void ReportLiveUpdate(bool wholeMap);
    void IncrementRenderLocker();
    void DecrementRenderLocker();
    void ResetPreviewTransform();
    bool IsOwnTarget(const CLiveRenderDataBase* target) const;

    // Geometry (size rectangle = the widget's own size).
    QRect m_rcSize;
    int m_nCanvasWidth;
    int m_nCanvasHeight;

    // Interaction.
    eCanvasGesture m_eGesture = CG_None;
    // The light a move drag started on, and whether its press opened an undo step.
    CLightNodeBase* m_pDragNode = nullptr;
    bool m_bUndoOpen = false;
    QPointF m_ptCurrent;
    QPointF m_ptPress;
    eCanvasOperationalMode m_eMode = COMDefault;
    CZarimCursorControl<eCanvasOperationalMode> m_CursorControl;

    // Rendering.
    CLightNodeBase* m_pCurrentNode = nullptr;
    bool m_bEnabled = true;
    bool m_bUpdatesEnabled = true;
    QPixmap* m_pOffscreen = nullptr;
    QImage* m_pDisplayImage = nullptr;
    CDisplayConversion m_DisplayConversion;
    CNoPictureMemory m_NoPictureMemory;
    // The display image changed since it was last drawn into the pixmap.
    bool m_bOffscreenDirty = true;
    unsigned m_nBufferWidth = 0;
    QTimer* m_pResizeTimer = nullptr;
    CLiveRenderSettings m_CanvasData;
    CLiveRenderSettings m_GlowvexData;
    // The frames the host map is written in, in turn.
    CRawFrameBuffers m_HostFrames;
    CLiveRenderSettings m_HostData;
    // Every row of the host map was made from the renderer map's last composite.
    bool m_bHostMapCurrent = false;
    bool m_bAwaitsWholeProject = true;
    // The last renderer map lacked the slice of a light it has asked for.
    bool m_bRendererMapMissesLights = false;
    // What lies under the current light in the canvas and renderer maps.
    CSliceStackCache m_CanvasStack;
    CSliceStackCache m_GlowvexStack;
    int m_nRenderLocker = 0;
    int m_nWholeCanvasRenders = 0;
    int m_nWholeRendererMapRenders = 0;
    float m_fPreviewOffsetX = 0.0f;
    float m_fPreviewOffsetY = 0.0f;
    float m_fPreviewScale = 1.0f;
    CColorIoControl::ProcessorPtr m_pProcessor;
    float m_fExposure = 1.0f;
    int m_anChannelMask[4] = {1, 1, 1, 1};
    eChannels m_eChannel = eCH_HSVAChecker;
    std::string m_strDisplay;
    std::string m_strView;

    RUZOrAvaruziVazoridu& m_rProject;
    IGlobalData& m_rGlobalData;
    ICanvasHandler& m_rCanvasHandler;
    INodeHighlight& m_rNodeHighlight;
    IProjectNodeAccessor& m_rNodeAccessor;
    IRenderManager& m_rRenderManager;
    IPresetHandler& m_rPresetHandler;
    IPixelProbe& m_rPixelProbe;
};
