/*
 * Shows the real-time renderer's picture in a widget and accepts dropped models and light presets.
 * A refresh fetches the float pixels through the internal bridge and converts them into the RGB
 * image held in m_pImage. Painting then draws that image without fetching pixels itself.
 * CreateNewImageBitmap has to succeed before a refresh does anything, and a fetched picture whose
 * size differs from m_pImage is discarded. Changes of display, view, exposure or channels rebuild
 * the colour processor and end in a refresh. Painting, drops and the zoom band take the fitted
 * scale from GetBitmapDisplaySize, so they agree on where the picture lies.
 */
#include "views/CRenderViewCtrl.h"

#include "render/IGlowvexExternalComms.h"
#include "render/IGlowvexViewState.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/CLightPaintMouseEvent.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "views/RenderViewResources.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Both values are compared with the renderer's status: this one paints a bare background, the next
// adds the load bar and makes dragEnterEvent turn drags away.
constexpr unsigned kStatusNothing = 0;
constexpr unsigned kStatusLoading = 1;

// The cursor pictures are the library's resources: registered before the cursor map is built.
QWidget* WithResources(QWidget* widget)
{
    // Called from the constructor's initialiser list as an argument of m_CursorControl; a call in
    // the constructor body would come after that member is built.
    RegisterRenderViewResources();
    return widget;
}

} // namespace

// The length 8 also stands in the header's declaration and in the constructor's argument to
// m_CursorControl, so a new cursor has to change all three.
const CZarimCursor<eRenderViewOperationMode> CRenderViewCtrl::sm_cCursors[8] = {
    {":res/Cursors/RVOMLightPaintMove.png", RVOMLightPaintMove, 10, 24},
    {":res/Cursors/RVOMLightPaintSelect.png", RVOMLightPaintSelect, 12, 10},
    {":res/Cursors/RVOMFilmBackPan.png", RVOMFilmBackPan, 16, 16},
    {":res/Cursors/RVOMFilmBackZoom.png", RVOMFilmBackZoom, 16, 16},
    {":res/Cursors/RVOMFreeCamPan.png", RVOMFreeCamPan, 11, 11},
    {":res/Cursors/RVOMFreeCamRotate.png", RVOMFreeCamRotate, 9, 11},
    {":res/Cursors/RVOMFreeCamDolly.png", RVOMFreeCamDolly, 11, 11},
    {":res/Cursors/RVOMFreeCamTilt.png", RVOMFreeCamTilt, 9, 12},
};

// The three interfaces are kept as references and are not owned, so they must outlive the widget.
CRenderViewCtrl::CRenderViewCtrl(QWidget* parent, IGlowvexExternalComms& external,
                                 IGlowvexInternalComms& internal, IGlowvexViewState& viewState)
    : QWidget(parent), CZarimPresetDropTarget(QStringList() << "lightnode"),
      m_rExternal(external), m_rInternal(internal), m_rViewState(viewState),
      m_brBackground(Qt::black, Qt::SolidPattern), m_eStyle(RVS_SCALED_TO_FIT),
      m_Navigator(internal, viewState),
      m_CursorControl(WithResources(this), sm_cCursors, 8),
      m_eChannels(eCH_PremultipliedRGBA)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    // With tracking on, moves also arrive while no button is held; mouseMoveEvent drops them by
    // testing m_bMouseDown.
    setMouseTracking(true);
    QPalette colours = palette();
    // Qt fills the widget with this brush before paintEvent, so whatever paintEvent leaves
    // untouched, such as the letterbox bars, is black.
    colours.setBrush(QPalette::Window, m_brBackground);
    setPalette(colours);
}

CRenderViewCtrl::~CRenderViewCtrl() = default;

bool CRenderViewCtrl::Startup()
{
    return true;
}

// ---- Size and image ----

bool CRenderViewCtrl::UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height)
{
    m_eStyle = style;
    // Equal minimum and maximum sizes pin the widget to the picture, one widget pixel to one image
    // pixel.
    if (style == RVS_ACTUAL_SIZE) {
        setMinimumSize(static_cast<int>(width), static_cast<int>(height));
        setMaximumSize(static_cast<int>(width), static_cast<int>(height));
    } else {
        // Lifts the pin of the actual-size style; without this the fitted style would stay stuck
        // at the last fixed size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Has to be worked out before the new size is stored. A missing image counts as a change, so a
    // creation that failed is tried again by the next call even with the same size.
    const bool changed = width != m_nRenderWidth || height != m_nRenderHeight || !m_pImage;
    m_nRenderWidth = width;
    m_nRenderHeight = height;
    if (!changed) {
        update();
        return true;
    }
    SetToPotentialInvalidViewState();
    return CreateNewImageBitmap();
}

// The old image goes first, so each failure below leaves m_pImage null, which is the state the
// painting and geometry methods test for.
bool CRenderViewCtrl::CreateNewImageBitmap()
{
    m_pImage.reset();
    if (m_nRenderWidth == 0 || m_nRenderHeight == 0)
        return false;
    const int width = static_cast<int>(m_nRenderWidth);
    const int height = static_cast<int>(m_nRenderHeight);
    // When the renderer refuses the size, its current size is adopted instead. The image must have
    // the size of the pictures that will be fetched, since RefreshGlowvexImage throws away a
    // mismatch.
    if (!m_rInternal.RequestImageResize(width, height)) {
        unsigned w = 0;
        unsigned h = 0;
        if (!m_rInternal.RequestGetCurrentImageSize(w, h) || w == 0 || h == 0)
            return false;
        m_nRenderWidth = w;
        m_nRenderHeight = h;
    }
    m_pImage = std::make_unique<QImage>(static_cast<int>(m_nRenderWidth),
                                        static_cast<int>(m_nRenderHeight),
                                        QImage::Format_RGB888);
    // QImage reports a failed allocation by being null; resetting the pointer leaves a null
    // m_pImage as the one sign of having no image.
    if (m_pImage->isNull()) {
        m_pImage.reset();
        return false;
    }
    // A new QImage holds uninitialised memory, which would show as noise until the first refresh.
    m_pImage->fill(Qt::black);
    update();
    return true;
}

void CRenderViewCtrl::RequestGlowvexImageRefresh()
{
    RefreshGlowvexImage();
}

// Hands out the renderer's own buffer without copying it. The cast relies on CCacheColour being
// laid out as consecutive floats. On failure pixels stays unchanged, but width and height may have
// been written.
bool CRenderViewCtrl::FetchImage(const CCacheColour*& pixels, int& width, int& height)
{
    float* data = nullptr;
    if (!m_rInternal.RequestGetImageData(&data, width, height) || !data || width < 1 ||
        height < 1) {
        qDebug("Failed to get raw image data from Glowvex to display.");
        return false;
    }
    pixels = reinterpret_cast<const CCacheColour*>(data);
    return true;
}

void CRenderViewCtrl::RefreshGlowvexImage()
{
    if (!m_pImage)
        return;
    // One fetch: the renderer publishes passes from its worker, so a second fetch may bring a
    // pass of another size.
    const CCacheColour* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (!FetchImage(pixels, width, height))
        return;
    // A pass of the former size can still arrive after a resize, for example a full-size one just
    // after a camera drag has switched to the 200-pixel image. It is skipped and the last picture
    // stays.
    if (width != m_pImage->width() || height != m_pImage->height()) {
        qDebug("Glowvex image size mismatch - bailing out of update.");
        return;
    }
    try {
        // The renderer's rows start at the bottom and QImage's at the top, so the row order is
        // passed along for the conversion to turn the picture over.
        m_DisplayConversion.Convert(m_pProcessor, m_eChannels, pixels, width, height,
                                    CDisplayConversion::eRowOrder::BottomFirst, *m_pImage);
        // Success and lack of memory are both recorded here, and paintEvent draws the notice from
        // that record. The exception is caught because a refresh also runs inside Qt event
        // handlers, which must not throw.
        m_NoPictureMemory.Shown();
    } catch (const std::bad_alloc&) {
        m_NoPictureMemory.Refused("Render view");
    }
    update();
}

bool CRenderViewCtrl::GetTransformedRenderViewData(std::unique_ptr<CCacheColour[]>& pixels,
                                                   int& width, int& height)
{
    const CCacheColour* image = nullptr;
    if (!FetchImage(image, width, height))
        return false;
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int can hold.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The nothrow form gives null instead of an exception, so a lack of memory becomes a plain
    // false for the caller.
    std::unique_ptr<CCacheColour[]> copy(new (std::nothrow) CCacheColour[count]);
    if (!copy) {
        qDebug("Out of memory to convert Glowvex for OCIO transform!!! Not transforming.");
        return false;
    }
    // The transform and the channel reduction below change pixels in place, so they work on this
    // copy and leave the renderer's buffer as it was.
    std::copy_n(image, count, copy.get());
    CColorIoControl::PerformTransform(m_pProcessor, copy.get(), static_cast<unsigned>(width),
                                      static_cast<unsigned>(height));
    CColorIoControl::ReduceChannelData(copy.get(), static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, m_eChannels);
    // Handed over last, so no failure path above touches the caller's pointer.
    pixels = std::move(copy);
    return true;
}

// ---- Display pipeline ----

void CRenderViewCtrl::UpdateColorSpaceTransform()
{
    // Runs after each change to the names, exposure or channel mask and rebuilds the processor
    // from all of them together. Names not set yet are passed as null pointers.
    try {
        CColorIoControl::UpdateColourSpaceTransform(
            m_pProcessor, m_strView.empty() ? nullptr : m_strView.c_str(),
            m_strDisplay.empty() ? nullptr : m_strDisplay.c_str(), nullptr, m_fExposure,
            m_anChannelMask);
    } catch (const OCIO_NAMESPACE::Exception& exception) {
        qDebug("OpenColorIO Error: %s", exception.what());
        // Dropping the processor keeps the view from going on with one built for earlier settings;
        // the refresh below still runs.
        m_pProcessor.reset();
    }
    RefreshGlowvexImage();
}

void CRenderViewCtrl::ViewSpaceChanged(const char* display, const char* view)
{
    // Kept as own strings because later exposure and channel changes rebuild the processor from
    // them, when the caller's pointers may be gone.
    m_strDisplay = display ? display : "";
    m_strView = view ? view : "";
    UpdateColorSpaceTransform();
}

void CRenderViewCtrl::ExposureChanged(float exposure)
{
    m_fExposure = exposure;
    UpdateColorSpaceTransform();
}

void CRenderViewCtrl::ColourChannelChanged(eChannels channels)
{
    // The choice is used twice: as a mask when the processor is built and as m_eChannels when
    // pixels are converted. Both must be set before the rebuild, which also refreshes the picture.
    m_eChannels = channels;
    CColorIoControl::SetChannels(channels, m_anChannelMask);
    UpdateColorSpaceTransform();
}

// ---- View state ----

void CRenderViewCtrl::SetToPotentialInvalidViewState()
{
    // The overlay asking for Play is wanted only while the renderer is paused; when it is running,
    // this call clears the overlay.
    m_bPausedChanges = m_rViewState.IsGlowvexPaused();
    update();
}

void CRenderViewCtrl::BroadcastUnPaused()
{
    // Clears the overlay without asking the view state, so the caller must know that rendering has
    // resumed.
    m_bPausedChanges = false;
    update();
}

void CRenderViewCtrl::FitModelToView()
{
    m_rInternal.RequestStopRendering();
    m_rInternal.RequestFrameAll();
    // Framing goes through the bridge and not through the navigator, so the navigator is told
    // afterwards that the camera it knew no longer holds.
    m_Navigator.InvalidateCamera(true);
    m_bPausedChanges = m_rViewState.IsGlowvexPaused();
    m_rInternal.RequestStartRendering();
    update();
}

void CRenderViewCtrl::InvalidateCamera(bool all)
{
    m_Navigator.InvalidateCamera(all);
}

void CRenderViewCtrl::InitialiseUpVector(eUpVector up)
{
    m_Navigator.setUpVector(static_cast<int>(up));
}

// ---- Geometry ----

void CRenderViewCtrl::GetBitmapDisplaySize(int& width, int& height, float& scale) const
{
    // The outputs stay untouched without an image, which is why callers set them to 0, 0 and 1
    // beforehand.
    if (!m_pImage)
        return;
    const int iw = m_pImage->width();
    const int ih = m_pImage->height();
    if (m_eStyle == RVS_ACTUAL_SIZE) {
        width = iw;
        height = ih;
        scale = 1.0f;
    } else if (m_eStyle == RVS_SCALED_TO_FIT) {
        // Tries the width first and falls back to the height. An 800 x 400 image in a 400 x 100
        // widget gets 0.5 from the width, but would then be 200 high, so the scale becomes 100 /
        // 400 = 0.25 and the picture 200 x 100.
        scale = static_cast<float>(this->width()) / static_cast<float>(iw);
        if (this->height() < static_cast<int>(static_cast<float>(ih) * scale))
            scale = static_cast<float>(this->height()) / static_cast<float>(ih);
        width = static_cast<int>(static_cast<float>(iw) * scale);
        height = static_cast<int>(static_cast<float>(ih) * scale);
    }
}

QRect CRenderViewCtrl::FittedImageRect() const
{
    if (!m_pImage)
        return QRect();
    if (m_eStyle == RVS_ACTUAL_SIZE) {
        // During a camera drag m_pImage is only 200 pixels wide, so the full render size is used
        // to keep the picture's place and extent on screen.
        const int w = m_bReducedImage ? static_cast<int>(m_nRenderWidth) : m_pImage->width();
        const int h = m_bReducedImage ? static_cast<int>(m_nRenderHeight) : m_pImage->height();
        return QRect(std::max(0, (width() - w) / 2), std::max(0, (height() - h) / 2), w, h);
    }
    if (m_eStyle != RVS_SCALED_TO_FIT)
        return QRect();
    int w = 0;
    int h = 0;
    float scale = 1.0f;
    GetBitmapDisplaySize(w, h, scale);
    // Centres the picture: 200 pixels shown in a widget 400 wide start at x = 100.
    const int offX = w < width() ? (width() - w) / 2 : 0;
    const int offY = h < height() ? (height() - h) / 2 : 0;
    return QRect(offX, offY, w, h);
}

void CRenderViewCtrl::GetImageSpacePosition(int x, int y, int& ix, int& iy, int& iyBottom) const
{
    // Outside the fitted style, or without an image, the widget's coordinates are the answer.
    // Results are not clamped, so a point off the picture can come out negative or too large.
    ix = x;
    iy = y;
    iyBottom = height() - 1 - y;
    if (m_eStyle != RVS_SCALED_TO_FIT || !m_pImage)
        return;
    int w = 0;
    int h = 0;
    float scale = 1.0f;
    GetBitmapDisplaySize(w, h, scale);
    // A widget without width or height gives scale 0, which must not reach the divisions below.
    if (!(scale > 0.0f))
        return;
    const int offX = w < width() ? (width() - w) / 2 : 0;
    const int offY = h < height() ? (height() - h) / 2 : 0;
    // With an 800 x 400 image shown at scale 0.25 from x = 100 in a widget 100 high, the point
    // (150, 20) gives ix = 50 / 0.25 = 200, iy = 80 and iyBottom = 79 / 0.25 = 316.
    ix = static_cast<int>(static_cast<float>(x - offX) / scale);
    iy = static_cast<int>(static_cast<float>(y - offY) / scale);
    iyBottom = static_cast<int>(static_cast<float>(height() - 1 - y - offY) / scale);
}

void CRenderViewCtrl::GetZoomDisplaySize(int& zw, int& zh) const
{
    // Only the horizontal distance counts, and its sign is dropped: dragging left gives the same
    // band as dragging right, reaching rightwards from the start point.
    zw = std::abs(m_ptBandCurrent.x() - m_ptBandStart.x());
    zh = 0;
    if (!m_pImage || m_pImage->width() < 1)
        return;
    const float aspect =
        static_cast<float>(m_pImage->height()) / static_cast<float>(m_pImage->width());
    zh = static_cast<int>(static_cast<float>(zw) * aspect);
    int w = 0;
    int h = 0;
    float scale = 1.0f;
    GetBitmapDisplaySize(w, h, scale);
    int offX = 0;
    int offY = 0;
    if (m_eStyle == RVS_SCALED_TO_FIT) {
        offX = w < width() ? (width() - w) / 2 : 0;
        offY = h < height() ? (height() - h) / 2 : 0;
    } else if (m_eStyle == RVS_ACTUAL_SIZE) {
        offX = std::max(0, (width() - m_pImage->width()) / 2);
        offY = std::max(0, (height() - m_pImage->height()) / 2);
    }
    const int sx = m_ptBandStart.x();
    const int sy = m_ptBandStart.y();
    if (sx + zw - offX < w) {
        // Too tall for the picture: cut the height and derive the width from it. On a 200 x 100
        // picture with aspect 0.5, a 100 x 50 band starting at y = 70 becomes 30 high and 60 wide.
        if (sy + zh - offY >= h) {
            zh = offY + h - sy;
            zw = aspect > 0.0f ? static_cast<int>(static_cast<float>(zh) / aspect) : 0;
        }
    } else {
        // Too wide: the band ends at the picture's right edge and the height follows. With the
        // picture from x = 100 to 299, a start at x = 250 leaves 50 pixels of width.
        zw = w + offX - sx;
        zh = static_cast<int>(static_cast<float>(zw) * aspect);
    }
}

// ---- Painting ----

void CRenderViewCtrl::paintEvent(QPaintEvent*)
{
    unsigned status = 0;
    float load = 0.0f;
    if (!m_rInternal.RequestGetCurrentRenderStatus(status) ||
        !m_rInternal.RequestGetCurrentLoadPercentage(load))
        return;
    QPainter painter(this);
    const QRect all(0, 0, width(), height());
    // The cast to int lets an unsigned status with all bits set match the case -1.
    switch (static_cast<int>(status)) {
    case static_cast<int>(kStatusNothing):
        painter.fillRect(all, m_brBackground);
        break;
    case static_cast<int>(kStatusLoading):
        painter.fillRect(all, m_brBackground);
        PaintLoading(painter, load);
        break;
    case -1:
    case 2:
    case 3:
        PaintPicture(painter);
        break;
    default:
        break;
    }
    if (IsRubberBandShown()) {
        int zw = 0;
        int zh = 0;
        GetZoomDisplaySize(zw, zh);
        painter.setPen(QColor(255, 127, 0));
        painter.setBrush(Qt::NoBrush);
        // QRect includes both corners and a one-pixel outline adds one more, so the -2 makes a
        // band of 100 cover exactly 100 pixels.
        painter.drawRect(QRect(m_ptBandStart,
                               QPoint(m_ptBandStart.x() + zw - 2, m_ptBandStart.y() + zh - 2)));
    }
    if (m_bPausedChanges)
        PaintPausedOverlay(painter);
    m_NoPictureMemory.Paint(painter, rect());
}

void CRenderViewCtrl::PaintLoading(QPainter& painter, float load)
{
    // Keeps the filled part inside the bar whatever load was reported.
    load = std::clamp(load, 0.0f, 1.0f);
    const int W = width();
    const int H = height();
    // In a widget 1000 wide the bar is 800 wide from x = 99. Its inside is 796, so a load of 0.25
    // gives 199 filled and 597 remaining pixels. At load 0 the filled rectangle is empty and draws
    // nothing.
    const int D = static_cast<int>(static_cast<float>(W) * 0.8f);
    const int x0 = (W - 1) / 2 - D / 2;
    const int y0 = (H - 1) / 2 + H / 4 - 10;
    painter.fillRect(QRect(QPoint(x0, y0), QPoint(x0 + D - 1, y0 + 19)), QColor(128, 128, 128));
    const int F = static_cast<int>(static_cast<float>(D - 4) * load);
    painter.fillRect(QRect(QPoint(x0 + 2, y0 + 2), QPoint(x0 + 1 + F, y0 + 17)),
                     QColor(96, 96, 96));
    const int rest = static_cast<int>((1.0f - load) * static_cast<float>(D - 4));
    painter.fillRect(QRect(QPoint(x0 + 2 + F, y0 + 2), QPoint(x0 + 1 + F + rest, y0 + 17)),
                     QColor(64, 64, 64));
}

void CRenderViewCtrl::PaintPicture(QPainter& painter)
{
    if (!m_pImage) {
        painter.fillRect(rect(), m_brBackground);
        return;
    }
    const QRect target = FittedImageRect();
    if (target.isEmpty())
        return;
    // Smoothing is used only when the picture is scaled; at equal size the pixels are drawn
    // exactly as they are.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != m_pImage->size());
    painter.drawImage(target, *m_pImage);
}

void CRenderViewCtrl::PaintPausedOverlay(QPainter& painter)
{
    QFont font("Tahoma");
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(255, 128, 0));
    const QFontMetrics metrics(font);
    const QString first = QStringLiteral("Press Play");
    const QString second = QStringLiteral("To Apply Changes");
    const int fh = metrics.height();
    // Half the gap between the lines; fh / 6 is an integer division. With fh = 17 the gap is 2 and
    // g is 1, so in a view 200 high the baselines lie at 82 and 101.
    const float g = static_cast<float>(fh / 6) * 0.5f;
    const int half = height() / 2;
    painter.drawText(width() / 2 - metrics.horizontalAdvance(first) / 2,
                     static_cast<int>(static_cast<float>(half - fh) - g), first);
    painter.drawText(width() / 2 - metrics.horizontalAdvance(second) / 2,
                     static_cast<int>(static_cast<float>(half) + g), second);
}

// ---- Cursor and size ----

void CRenderViewCtrl::enterEvent(QEvent*)
{
    m_CursorControl.Start(m_rViewState.GetRenderViewMode());
}

void CRenderViewCtrl::leaveEvent(QEvent*)
{
    m_CursorControl.Finish();
}

void CRenderViewCtrl::resizeEvent(QResizeEvent* event)
{
    m_Navigator.InvalidateCamera(false);
    QWidget::resizeEvent(event);
}

// ---- Drops ----

bool CRenderViewCtrl::GetDragAndDropModelFileDetails(const QMimeData* data, QString& path)
{
    if (!data || !data->hasFormat("text/uri-list") || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return false;
    // Only the first file of a drag counts. toLocalFile gives an empty string for a URL that is no
    // local file, so a dragged web link is refused by the test below.
    path = urls.first().toLocalFile().trimmed();
    return !path.isEmpty();
}

void CRenderViewCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    unsigned status = 0;
    if (!m_rInternal.RequestGetCurrentRenderStatus(status))
        return;
    // Returning without accepting the drag keeps Qt from delivering the drop, so no model is
    // loaded on top of one still loading.
    if (status == kStatusLoading) {
        qDebug("Suppressing drag and drop operation as load in progress.");
        return;
    }
    QString path;
    if (GetDragAndDropModelFileDetails(event->mimeData(), path) ||
        IsValidDragData(event->mimeData()))
        event->acceptProposedAction();
}

void CRenderViewCtrl::dropEvent(QDropEvent* event)
{
    QString path;
    // Files are tried before presets, in the same order as in dragEnterEvent.
    if (GetDragAndDropModelFileDetails(event->mimeData(), path)) {
        m_rExternal.LoadDroppedModel(path);
        event->acceptProposedAction();
        m_bPausedChanges = m_rViewState.IsGlowvexPaused();
        update();
        return;
    }
    QString preset;
    if (!GetDraggedPresetDetails(event->mimeData(), preset))
        return;
    CLightPaintData data;
    const QPointF at = event->posF();
    float px = static_cast<float>(at.x());
    // The ray is traced with rows counted from the bottom, while Qt counts them from the top.
    float py = static_cast<float>(height() - 1) - static_cast<float>(at.y());
    if (m_eStyle == RVS_SCALED_TO_FIT && m_pImage) {
        int w = 0;
        int h = 0;
        float scale = 1.0f;
        GetBitmapDisplaySize(w, h, scale);
        if (scale > 0.0f) {
            const int offX = w < width() ? (width() - w) / 2 : 0;
            const int offY = h < height() ? (height() - h) / 2 : 0;
            // The mapping of GetImageSpacePosition, but kept in float: a point just left of or
            // below the picture stays negative, where a cast to int could turn it into pixel 0.
            px = (px - static_cast<float>(offX)) / scale;
            py = (py - static_cast<float>(offY)) / scale;
        }
    }
    // The sign test has to come first, as converting a negative float to unsigned is undefined.
    // Points beyond the other two edges are left to the trace itself.
    if (px < 0.0f || py < 0.0f ||
        !m_rInternal.RequestTraceRay(static_cast<unsigned>(px), static_cast<unsigned>(py), data)) {
        qDebug("Failed to RequestTraceRay");
        return;
    }
    // The drop is presented as a left press without modifiers, and the surface found by the trace
    // travels beside it in data.
    CLightPaintMouseEvent paint;
    paint.m_nKind = CLightPaintMouseEvent::ePress;
    paint.m_nButton = CLightPaintMouseEvent::eLeft;
    paint.m_nModifiers = 0;
    paint.m_nWindowX = qRound(at.x());
    paint.m_nWindowY = qRound(at.y());
    m_rInternal.RequestGetCameraWorldTranslation(paint.m_vCameraPos);
    m_rExternal.CreateNodeFromPreset(paint, data, preset);
    event->acceptProposedAction();
}
