// The render view's mouse: light-paint events, the film-back and camera gestures and the
// rubber-band zoom.
#include "views/CRenderViewCtrl.h"

#include "render/CGlowvexCameraCache.h"
#include "render/IGlowvexExternalComms.h"
#include "render/IGlowvexViewState.h"
#include "scene/lightnode/CLightPaintMouseEvent.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <QDebug>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// The index the camera cache reports while the light camera is current; mouseReleaseEvent compares
// against it.
constexpr int kLightCam = -2;
constexpr unsigned kShift = CLightPaintMouseEvent::eShift;
constexpr unsigned kControl = CLightPaintMouseEvent::eControl;
constexpr unsigned kAlt = CLightPaintMouseEvent::eAlt;
constexpr unsigned kLeft = CLightPaintMouseEvent::eLeft;
constexpr unsigned kMiddle = CLightPaintMouseEvent::eMiddle;
constexpr unsigned kRight = CLightPaintMouseEvent::eRight;

// Exactly one button gives its code; none or several give 0.
unsigned ButtonCode(Qt::MouseButtons buttons)
{
    if (buttons == Qt::LeftButton)
        return kLeft;
    if (buttons == Qt::MiddleButton)
        return kMiddle;
    if (buttons == Qt::RightButton)
        return kRight;
    return 0;
}

unsigned ModifierBits(Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, such as the keypad flag, are left out, so they cannot spoil the tests for
    // exactly one key or for none.
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= kShift;
    if (modifiers & Qt::ControlModifier)
        bits |= kControl;
    if (modifiers & Qt::AltModifier)
        bits |= kAlt;
    return bits;
}

} // namespace

CRenderViewCtrl::eGesture CRenderViewCtrl::ChooseGesture(unsigned modifiers, unsigned button,
                                                         eRenderViewOperationMode mode)
{
    // Modifiers are compared as a whole, so a gesture key counts only when held alone. Two keys
    // together, such as Shift and Alt, also count as plain and leave the choice to the selected
    // tool.
    const bool plain = modifiers != kShift && modifiers != kControl && modifiers != kAlt;
    const bool alt = modifiers == kAlt;
    const bool control = modifiers == kControl;
    // The tests run in order and the first match wins. Each gesture can be reached through its
    // tool or, in any tool, through a key and a button: Control with the middle button pans the
    // film back even while a camera tool is selected.
    if ((plain && mode == RVOMFilmBackPan) || (control && button == kMiddle))
        return eGesture::FilmBackPan;
    if ((plain && mode == RVOMFilmBackZoom) || (control && button == kRight))
        return eGesture::FilmBackZoom;
    // The camera may be moved with the Alt gestures only when it is the free or light camera.
    // The light camera looks out of the light at the middle of the scene, so it neither pans nor
    // rolls.
    const bool freeCam = m_rExternal.IsInFreecamMode();
    // Free camera takes precedence, so at most one of the two flags is set.
    const bool lightCam = !freeCam && m_rExternal.IsInLightcamMode();
    if (!lightCam && ((plain && mode == RVOMFreeCamPan) || (alt && button == kMiddle && freeCam)))
        return eGesture::CameraPan;
    if ((plain && mode == RVOMFreeCamDolly) ||
        (alt && button == kRight && (freeCam || lightCam)))
        return eGesture::CameraDolly;
    if ((plain && mode == RVOMFreeCamRotate) || (alt && button == kLeft && (freeCam || lightCam)))
        return eGesture::CameraRotate;
    if (plain && mode == RVOMFreeCamTilt && !lightCam)
        return eGesture::CameraTilt;
    // Needs no modifier at all, which is stricter than plain. The select tool has no drag gesture
    // and ends up at None.
    if (mode == RVOMLightPaintMove && modifiers == 0)
        return eGesture::LightPaintDrag;
    return eGesture::None;
}

void CRenderViewCtrl::FillEvent(CLightPaintMouseEvent& event, const QMouseEvent& mouse,
                                unsigned kind, unsigned button) const
{
    event.m_nKind = kind;
    event.m_nButton = button;
    event.m_nModifiers = ModifierBits(mouse.modifiers());
    event.m_nWindowX = qRound(mouse.localPos().x());
    event.m_nWindowY = qRound(mouse.localPos().y());
    // Zeroed here and filled in by FillImagePosition, which a caller must run before sending the
    // event if the traced pixel matters.
    event.m_nTraceX = 0;
    event.m_nTraceY = 0;
    m_rInternal.RequestGetCameraWorldTranslation(event.m_vCameraPos);
}

bool CRenderViewCtrl::FillImagePosition(CLightPaintMouseEvent& event) const
{
    int ix = 0;
    int iy = 0;
    int iyBottom = 0;
    GetImageSpacePosition(event.m_nWindowX, event.m_nWindowY, ix, iy, iyBottom);
    const int w = m_pImage ? m_pImage->width() : 0;
    const int h = m_pImage ? m_pImage->height() : 0;
    // The inner max keeps the upper bound at 0 when there is no image; std::clamp is undefined if
    // its bounds are reversed. The clamped pixel is written even when false is returned.
    event.m_nTraceX = static_cast<uint32_t>(std::clamp(ix, 0, std::max(0, w - 1)));
    event.m_nTraceY = static_cast<uint32_t>(std::clamp(iyBottom, 0, std::max(0, h - 1)));
    // Both tests are needed: at scale 2 a point one pixel left of the picture gives -0.5, which
    // truncates to pixel 0, and only the rectangle shows that it lies outside.
    return FittedImageRect().contains(event.m_nWindowX, event.m_nWindowY) && ix >= 0 &&
           iy >= 0 && ix < w && iy < h;
}

void CRenderViewCtrl::mousePressEvent(QMouseEvent* mouse)
{
    CLightPaintMouseEvent event;
    FillEvent(event, *mouse, CLightPaintMouseEvent::ePress, ButtonCode(mouse->buttons()));
    // A new drag must not inherit the fraction of a pixel left over from an earlier one.
    m_fRemainderX = 0.0f;
    m_fRemainderY = 0.0f;
    m_nLastX = event.m_nWindowX;
    m_nLastY = event.m_nWindowY;
    m_bMouseDown = true;
    const bool onPicture = FillImagePosition(event);

    const eRenderViewOperationMode mode = m_rViewState.GetRenderViewMode();
    if ((mode == RVOMLightPaintMove || mode == RVOMLightPaintSelect) && event.m_nModifiers == 0) {
        // Nothing under a press off the picture can be traced.
        m_bLightPaintDrag = onPicture;
        // A press off the picture is not sent, and the cleared flag also holds back the moves and
        // the release that follow it.
        if (onPicture)
            m_rExternal.NotifyLightPaint(event);
        return;
    }
    // Control with the left button matches nothing in ChooseGesture, so the moves that follow only
    // stretch the band; the zoom itself waits for the release.
    if (event.m_nModifiers == kControl && event.m_nButton == kLeft) {
        if (onPicture) {
            m_bRubberBand = true;
            m_ptBandStart = m_ptBandCurrent = QPoint(event.m_nWindowX, event.m_nWindowY);
        }
        return;
    }
    // A pan keeps what is under the pointer under it; the light camera orbits and dollies about
    // the middle of the scene it looks at.
    const eGesture gesture = ChooseGesture(event.m_nModifiers, event.m_nButton, mode);
    // The start point has to be set here, before the first move reaches CameraStep.
    if ((gesture == eGesture::CameraRotate || gesture == eGesture::CameraDolly) &&
        m_rExternal.IsInLightcamMode())
        m_Navigator.startAboutOrigin();
    else if (onPicture && gesture == eGesture::CameraPan)
        m_Navigator.start(event.m_nTraceX, event.m_nTraceY);
    else
        m_Navigator.start();
}

void CRenderViewCtrl::mouseMoveEvent(QMouseEvent* mouse)
{
    if (!m_bMouseDown)
        return;
    CLightPaintMouseEvent event;
    FillEvent(event, *mouse, CLightPaintMouseEvent::ePress | CLightPaintMouseEvent::eMove,
              ButtonCode(mouse->buttons()));
    const int x = event.m_nWindowX;
    const int y = event.m_nWindowY;
    if (m_bRubberBand)
        m_ptBandCurrent = QPoint(x, y);

    // Renderer pixels per widget pixel: the pointer's step over the picture as drawn.
    float sx = 1.0f;
    float sy = 1.0f;
    const QRect drawn = FittedImageRect();
    if (m_eStyle == RVS_SCALED_TO_FIT && drawn.width() > 0 && drawn.height() > 0) {
        // Uses the render size and not the image's width, which is only 200 during a camera drag.
        // A picture rendered 1920 wide and drawn 960 wide gives sx = 2, so a step of 3 widget
        // pixels counts as 6.
        sx = static_cast<float>(m_nRenderWidth) / static_cast<float>(drawn.width());
        sy = static_cast<float>(m_nRenderHeight) / static_cast<float>(drawn.height());
    }
    const float dx = static_cast<float>(x - m_nLastX) * sx + m_fRemainderX;
    const float dy = static_cast<float>(y - m_nLastY) * sy + m_fRemainderY;

    const eGesture gesture =
        ChooseGesture(event.m_nModifiers, event.m_nButton, m_rViewState.GetRenderViewMode());
    switch (gesture) {
    case eGesture::FilmBackPan:
        // Smaller steps are left to add up: the last position moves only when a whole pixel has
        // been applied, so a slow drag still pans.
        if ((std::fabs(dx) >= 1.0f || std::fabs(dy) >= 1.0f) && !FilmBackPan(x, y, dx, dy))
            return;
        break;
    case eGesture::FilmBackZoom:
        if (!FilmBackZoom(x, y))
            return;
        break;
    case eGesture::CameraPan:
    case eGesture::CameraDolly:
    case eGesture::CameraRotate:
    case eGesture::CameraTilt:
        if (!CameraStep(gesture, dx, dy))
            return;
        break;
    case eGesture::LightPaintDrag:
        if (m_bLightPaintDrag) {
            // The result is ignored on purpose of the clamping: a stroke that leaves the picture
            // goes on along its edge.
            FillImagePosition(event);
            m_rExternal.NotifyLightPaint(event);
        }
        break;
    case eGesture::None:
        break;
    }
    RefreshGlowvexImage();
    update();
}

bool CRenderViewCtrl::FilmBackPan(int x, int y, float dx, float dy)
{
    // The offset takes whole pixels, so the casts cut the fraction off: dx = 2.75 sends -2 and
    // keeps 0.75 for the next move. Without that remainder the picture would fall behind the
    // pointer.
    if (!m_rInternal.RequestStopRendering() ||
        !m_rInternal.RequestAlterProjectionOffset(static_cast<int>(-dx), static_cast<int>(dy)) ||
        !m_rInternal.RequestStartRendering())
        return false;
    // Each axis settles on its own. One that moved less than a pixel keeps its old position and
    // remainder, so its distance is counted again in full on the next move.
    if (std::fabs(dx) >= 1.0f) {
        m_nLastX = x;
        m_fRemainderX = dx - std::trunc(dx);
    }
    if (std::fabs(dy) >= 1.0f) {
        m_nLastY = y;
        m_fRemainderY = dy - std::trunc(dy);
    }
    m_bPausedChanges = m_rViewState.IsGlowvexPaused();
    return true;
}

// Works in widget pixels, not in the renderer pixels used for panning. Ten pixels down give
// exp(0.3), about 1.35, and ten back up about 0.74; their product is 1, so returning the pointer
// undoes the zoom.
bool CRenderViewCtrl::FilmBackZoom(int x, int y)
{
    // Three hundredths per pixel, compounded: positive for any step.
    const float factor = std::exp(static_cast<float>(y - m_nLastY) * 0.03f);
    if (!m_rInternal.RequestStopRendering() || !m_rInternal.RequestScaleProjectionOffset(factor) ||
        !m_rInternal.RequestStartRendering())
        return false;
    // Each factor applies on top of the previous one, so the next step must be measured from here.
    m_nLastX = x;
    m_nLastY = y;
    m_bPausedChanges = m_rViewState.IsGlowvexPaused();
    return true;
}

bool CRenderViewCtrl::CameraStep(eGesture gesture, float dx, float dy)
{
    // The last position is not advanced by camera gestures, so dx and dy grow with the distance
    // from the press instead of being steps between two moves.
    switch (gesture) {
    case eGesture::CameraPan:
        m_Navigator.pan(-dx, dy);
        break;
    case eGesture::CameraDolly:
        m_Navigator.zoom(-dy);
        break;
    case eGesture::CameraRotate:
        m_Navigator.rotateXY(dy, dx);
        break;
    case eGesture::CameraTilt:
        m_Navigator.rotateZ(dx);
        break;
    default:
        return true;
    }
    m_bPausedChanges = m_rViewState.IsGlowvexPaused();
    m_Navigator.makeCameraMatrix();

    // Keeps the aspect of the full picture: 1920 x 1080 gives 0.5625 * 200 = 112.5, cut to 112.
    // The lower limit of 1 keeps a very wide picture from getting no rows.
    const int reducedHeight =
        m_nRenderWidth > 0
            ? std::max(1, static_cast<int>(static_cast<float>(m_nRenderHeight) /
                                           static_cast<float>(m_nRenderWidth) *
                                           static_cast<float>(kNavigationWidth)))
            : 1;
    if (m_pImage && m_pImage->width() != kNavigationWidth &&
        m_pImage->height() != reducedHeight) {
        // The image must have the size asked of the renderer below, or RefreshGlowvexImage would
        // discard the pictures. Later steps of the same drag find it 200 wide and keep it.
        m_pImage = std::make_unique<QImage>(kNavigationWidth, reducedHeight,
                                            QImage::Format_RGB888);
        m_pImage->fill(Qt::black);
        // Makes the release restore the full size. m_nRenderWidth and m_nRenderHeight are left
        // alone because they hold the size to go back to.
        m_bReducedImage = true;
    }
    float matrix[16];
    std::copy(m_Navigator.GetCameraMatrix(), m_Navigator.GetCameraMatrix() + 16, matrix);
    // Size and matrix are both changed while rendering is stopped, so the restarted renderer works
    // with the two together.
    if (!m_rInternal.RequestStopRendering() ||
        !m_rInternal.RequestImageResize(kNavigationWidth, reducedHeight) ||
        !m_rInternal.RequestSetCameraMatrix(matrix) || !m_rInternal.RequestStartRendering())
        return false;
    // Reached only when the renderer accepted each request, so the project does not record a
    // camera the view never got.
    m_rExternal.UpdateCamearMatrixInProject(matrix);
    return true;
}

void CRenderViewCtrl::RubberBandZoom()
{
    int w = 0;
    int h = 0;
    float scale = 1.0f;
    GetBitmapDisplaySize(w, h, scale);
    int zw = 0;
    int zh = 0;
    GetZoomDisplaySize(zw, zh);
    // A band without width or height (a vertical or unmoved drag) is no zoom.
    if (!m_pImage || w <= 0 || zw == 0 || zh == 0) {
        qDebug("Rubber band without area: no zoom.");
        return;
    }
    int sx = 0;
    int sy = 0;
    int syBottom = 0;
    GetImageSpacePosition(m_ptBandStart.x(), m_ptBandStart.y(), sx, sy, syBottom);
    const int iw = m_pImage->width();
    const int ih = m_pImage->height();
    // The share of the shown picture that the band covers. The band has the picture's aspect, so
    // one ratio serves both directions.
    const float r = static_cast<float>(std::abs(zw)) / static_cast<float>(w);
    // Distance of the band's centre from the image's centre, in image pixels. For an 800 x 400
    // image with r = 0.5 and a band starting at pixel (200, 80), the centre is (400, 180): offX =
    // 200 - 400 + 200 = 0 and offY = 200 - 100 - 80 = 20, upwards being positive.
    const int offX = static_cast<int>(static_cast<float>(iw) * r) / 2 - iw / 2 + sx;
    const int offY = ih / 2 - static_cast<int>(static_cast<float>(ih) * r) / 2 - sy;
    m_rInternal.RequestStopRendering();
    // The offsets are measured in the picture before the zoom, so they are applied ahead of the
    // scaling. With r = 0.5 the scale that follows is 2.
    m_rInternal.RequestAlterProjectionOffset(offX, offY);
    m_rInternal.RequestScaleProjectionOffset(1.0f / r);
    m_rInternal.RequestStartRendering();
}

void CRenderViewCtrl::mouseReleaseEvent(QMouseEvent* mouse)
{
    CLightPaintMouseEvent event;
    // In a release event Qt no longer lists the released button in buttons(), so after a drag with
    // one button the code here is 0.
    FillEvent(event, *mouse, CLightPaintMouseEvent::eRelease, ButtonCode(mouse->buttons()));
    FillImagePosition(event);
    const eRenderViewOperationMode mode = m_rViewState.GetRenderViewMode();

    // Must run before the flags are cleared below; a click without movement does not zoom.
    if (m_bRubberBand && m_ptBandCurrent != m_ptBandStart)
        RubberBandZoom();

    // The light follows the light camera after an orbit. The gesture is that of the drag: the
    // button just released (the LightCam gestures all hold Alt and a button). A dolly changes
    // only how far away the light camera looks from, which is no part of the light.
    const eGesture dragged =
        ChooseGesture(event.m_nModifiers, ButtonCode(mouse->buttons() | mouse->button()), mode);
    // The gesture alone is not enough: the rotate tool also turns other cameras, and those must
    // not move the light.
    if (m_bMouseDown && dragged == eGesture::CameraRotate &&
        m_rExternal.AccessCameraCache().GetCurrentCamera() == kLightCam)
        m_rExternal.PositionCurrentNodeViaLightCam();

    // Closes a stroke that began on the picture. The select tool sends its press only.
    if (mode == RVOMLightPaintMove && event.m_nModifiers == 0 && m_bLightPaintDrag)
        m_rExternal.NotifyLightPaint(event);

    m_nLastX = event.m_nWindowX;
    m_nLastY = event.m_nWindowY;
    m_fRemainderX = 0.0f;
    m_fRemainderY = 0.0f;
    m_bMouseDown = false;
    m_bLightPaintDrag = false;
    m_bRubberBand = false;
    // Ends the 200-pixel picture of a camera drag: the renderer is asked for the full size again,
    // and the new image stays black until the next refresh.
    if (m_bReducedImage) {
        m_bReducedImage = false;
        CreateNewImageBitmap();
    }
    update();
}
