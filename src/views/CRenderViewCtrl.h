#pragma once

#include "core/CCacheColour.h"
#include "core/eUpVector.h"
#include "kit/CZarimCursor.h"
#include "kit/CZarimCursorControl.h"
#include "kit/CZarimPresetDropTarget.h"
#include "kit/eRenderViewOperationMode.h"
#include "render/CColorIoControl.h"
#include "render/CDisplayConversion.h"
#include "render/CGlowvexGUINavigator.h"
#include "scene/lightnode/eChannels.h"
#include "scene/project/eRenderViewStyle.h"
#include "views/CNoPictureMemory.h"

#include <QBrush>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CLightPaintMouseEvent;
class IGlowvexExternalComms;
class IGlowvexInternalComms;
class IGlowvexViewState;

// The render view's picture: pulls the real-time renderer's float image through the display
// pipeline and shows it scaled to fit or at its actual size. Plain presses and drags are light
// paint; the navigation tools and modifier keys pan and zoom the film back or move the camera
// (the renderer then works on a 200-pixel-wide picture until the release). Takes dropped models
// and light presets. Every renderer operation goes through the bridge interfaces.
class CRenderViewCtrl : public QWidget, public CZarimPresetDropTarget
{
    Q_OBJECT

public:
    // Width of the picture the renderer draws while the camera moves.
    static constexpr int kNavigationWidth = 200;

    static const CZarimCursor<eRenderViewOperationMode> sm_cCursors[8];

    CRenderViewCtrl(QWidget* parent, IGlowvexExternalComms& external,
                    IGlowvexInternalComms& internal, IGlowvexViewState& viewState);
    ~CRenderViewCtrl() override;
    CRenderViewCtrl(const CRenderViewCtrl&) = delete;
    CRenderViewCtrl& operator=(const CRenderViewCtrl&) = delete;

    bool Startup();
    // Style 2 fixes the widget at w x h; a changed size makes a new image.
    bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height);
    void RequestGlowvexImageRefresh();
    // A copy, the caller's own, of the renderer's image through the display pipeline, rows
    // bottom first, values still float; false (pixels untouched) without an image or memory.
    bool GetTransformedRenderViewData(std::unique_ptr<CCacheColour[]>& pixels, int& width,
                                      int& height);

    void ViewSpaceChanged(const char* display, const char* view);
    void ExposureChanged(float exposure);
    void ColourChannelChanged(eChannels channels);

    void SetToPotentialInvalidViewState();
    void BroadcastUnPaused();
    void FitModelToView();
    void InvalidateCamera(bool all);
    void InitialiseUpVector(eUpVector up);

    // Geometry, in widget pixels (see the class comment of each).
    // The size the picture is shown at and its scale: style 2 1:1, style 1 fitted.
    void GetBitmapDisplaySize(int& width, int& height, float& scale) const;
    // The rectangle the picture is drawn into (letterboxed in style 1, centred in style 2).
    QRect FittedImageRect() const;
    // The image pixel under a widget point: x, y from the top and y from the bottom row.
    void GetImageSpacePosition(int x, int y, int& ix, int& iy, int& iyBottom) const;
    // The rubber band's size: the image's aspect, its width the horizontal drag distance, kept
    // on the picture.
    void GetZoomDisplaySize(int& width, int& height) const;

    bool CreateNewImageBitmap();
    void RefreshGlowvexImage();
    void UpdateColorSpaceTransform();

    // State, for the page and for tests.
    const QImage* GetDisplayImage() const { return m_pImage.get(); }
    bool IsShowingPausedOverlay() const { return m_bPausedChanges; }
    bool IsReducedImage() const { return m_bReducedImage; }
    // The last picture found no memory: the view shows a notice instead.
    bool IsShowingNoMemory() const { return m_NoPictureMemory.IsRefused(); }
    bool IsRubberBandShown() const { return m_bRubberBand && m_ptBandStart != m_ptBandCurrent; }
    eRenderViewStyle GetStyle() const { return m_eStyle; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class eGesture
    {
        None,
        FilmBackPan,
        FilmBackZoom,
        CameraPan,
        CameraDolly,
        CameraRotate,
        CameraTilt,
        LightPaintDrag
    };

    // The gesture of the table for modifier bits, a button code and the mode.
    eGesture ChooseGesture(unsigned modifiers, unsigned button, eRenderViewOperationMode mode);
    void FillEvent(CLightPaintMouseEvent& event, const QMouseEvent& mouse, unsigned kind,
                   unsigned button) const;
    // The picture's pixel under the event's window position, y from the bottom row, clamped
    // onto the picture: false when the position is off it (letterbox, outside the widget).
    bool FillImagePosition(CLightPaintMouseEvent& event) const;
    // Film-back steps: false when a renderer request failed.
    bool FilmBackPan(int x, int y, float dx, float dy);
    bool FilmBackZoom(int x, int y);
    bool CameraStep(eGesture gesture, float dx, float dy);
    void RubberBandZoom();
    void PaintLoading(QPainter& painter, float load);
    void PaintPicture(QPainter& painter);
    void PaintPausedOverlay(QPainter& painter);
    // The renderer's image, RGBA floats bottom row first, valid until the next fetch; false
    // (logged) when the renderer has none.
    bool FetchImage(const CCacheColour*& pixels, int& width, int& height);
    static bool GetDragAndDropModelFileDetails(const QMimeData* data, QString& path);

    IGlowvexExternalComms& m_rExternal;
    IGlowvexInternalComms& m_rInternal;
    IGlowvexViewState& m_rViewState;

    std::unique_ptr<QImage> m_pImage;
    QBrush m_brBackground;
    eRenderViewStyle m_eStyle;
    CGlowvexGUINavigator m_Navigator;
    bool m_bMouseDown = false;
    // A light-paint press on the picture was sent: its moves and release follow.
    bool m_bLightPaintDrag = false;
    bool m_bRubberBand = false;
    QPoint m_ptBandStart;
    QPoint m_ptBandCurrent;
    float m_fRemainderX = 0.0f;
    float m_fRemainderY = 0.0f;
    int m_nLastX = 0;
    int m_nLastY = 0;
    unsigned m_nRenderWidth = 0;
    unsigned m_nRenderHeight = 0;
    bool m_bPausedChanges = false;
    bool m_bReducedImage = false;
    CZarimCursorControl<eRenderViewOperationMode> m_CursorControl;
    CColorIoControl::ProcessorPtr m_pProcessor;
    float m_fExposure = 1.0f;
    int m_anChannelMask[4] = {1, 1, 1, 1};
    eChannels m_eChannels;
    std::string m_strDisplay;
    std::string m_strView;
    CDisplayConversion m_DisplayConversion;
    CNoPictureMemory m_NoPictureMemory;
};
