/*
 * Shows a square render of one light node and lets the user drag the light's centre offset on it.
 * Changes to node, exposure, channel or colour space are stored first and then lead to a request
 * in CreatePreview. RenderComplete accepts the result if it belongs to the current node, and
 * paintEvent draws it with an offset marker through a back buffer. Press, move and release form
 * one drag with one undo step. The node is not owned, so RefreshFromSource must replace it before
 * it is destroyed.
 */
#include "panels/CLightNodePreview.h"

#include "interfaces/ICanvasHandler.h"
#include "kit/IGlobalData.h"
#include "kit/ePropChangeOriginator.h"
#include "panels/LightPanelResources.h"
#include "render/CColorIoControl.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CUndoEntry.h"
#include "scene/lightnode/IRenderManager.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

const CZarimCursor<unsigned int> CLightNodePreview::sm_cCursors[1] = {
    CZarimCursor<unsigned int>(QStringLiteral(":res/Cursors/COMMove.png"), 0, 16, 16)};

namespace {

// The cursor table, its images registered first.
const CZarimCursor<unsigned int>* CursorTable()
{
    RegisterLightPanelResources();
    return CLightNodePreview::sm_cCursors;
}

} // namespace

// Nothing is rendered yet. Until RefreshFromSource supplies a node, CreatePreview just gives
// black.
CLightNodePreview::CLightNodePreview(QWidget* parent, const QSize& size, int,
                                     IRenderManager& renderManager,
                                     ICanvasHandler& canvasHandler, IGlobalData& globalData)
    : QWidget(parent)
    , m_pNode(nullptr)
    , m_rcPreview(0, 0, size.width(), size.height())
    , m_sizePreferred(size)
    , m_fExposure(1.0f)
    , m_anChannelMask{1, 1, 1, 1}
    , m_eChannel(eCH_HSVAChecker)
    , m_dPressX(0.0)
    , m_dPressY(0.0)
    , m_bPressed(false)
    , m_bUndoOpen(false)
    , m_rRenderManager(renderManager)
    , m_rCanvasHandler(canvasHandler)
    , m_rGlobalData(globalData)
    , m_cCursorControl(this, CursorTable(), 1)
{
}

CLightNodePreview::~CLightNodePreview() = default;

bool CLightNodePreview::Startup(const std::string& display, const std::string& view)
{
    setMinimumSize(20, 20);
    // Display and view count only as a pair; if either is empty, the stored transform stays.
    // Setting them clears the colour space, because one kind of transform is kept at a time, a
    // rule the other setters follow too.
    if (!display.empty() && !view.empty()) {
        m_strColourSpace.clear();
        m_strDisplay = display;
        m_strView = view;
    }
    CreatePreview();
    return true;
}

bool CLightNodePreview::Startup(const std::string& colourSpace)
{
    setMinimumSize(20, 20);
    if (!colourSpace.empty()) {
        m_strColourSpace = colourSpace;
        m_strDisplay.clear();
        m_strView.clear();
    }
    CreatePreview();
    return true;
}

void CLightNodePreview::RefreshFromSource(CLightNodeBase* node)
{
    // Stored even while hidden; the render is then put off until VisibilityChanged(true).
    m_pNode = node;
    if (isVisible())
        CreatePreview();
}

void CLightNodePreview::VisibilityChanged(bool visible)
{
    if (visible)
        CreatePreview();
}

void CLightNodePreview::ParentResized(const QSize&)
{
}

void CLightNodePreview::SetActive(bool active)
{
    setEnabled(active);
}

bool CLightNodePreview::HasTransform() const
{
    return !m_strDisplay.empty() || !m_strView.empty() || !m_strColourSpace.empty();
}

void CLightNodePreview::UpdateColorSpaceTransform()
{
    // Without a transform the new setting is only stored, and the next CreatePreview uses it.
    if (HasTransform())
        CreatePreview();
}

void CLightNodePreview::ExposureChanged(float multiplier)
{
    m_fExposure = multiplier;
    UpdateColorSpaceTransform();
}

void CLightNodePreview::ColourChannelChanged(eChannels channel)
{
    m_eChannel = channel;
    // The mask has to follow the channel, since the render request takes both.
    CColorIoControl::SetChannels(channel, m_anChannelMask);
    UpdateColorSpaceTransform();
}

void CLightNodePreview::ViewSpaceChanged(const char* display, const char* view)
{
    m_strColourSpace.clear();
    // A null pointer must not be assigned to a std::string, so it becomes an empty one. If both
    // end up empty, no render is asked for and the current picture stays.
    m_strDisplay = display ? display : "";
    m_strView = view ? view : "";
    UpdateColorSpaceTransform();
}

void CLightNodePreview::ColourSpaceChanged(const char* colourSpace)
{
    m_strColourSpace = colourSpace ? colourSpace : "";
    m_strDisplay.clear();
    m_strView.clear();
    UpdateColorSpaceTransform();
}

void CLightNodePreview::ShowBlack()
{
    // The pixmap is reused if there is one; after a resize has dropped it, the new one takes the
    // current preview size.
    if (!m_pPreviewImage)
        m_pPreviewImage = std::make_unique<QPixmap>(m_rcPreview.size());
    m_pPreviewImage->fill(Qt::black);
}

void CLightNodePreview::CreatePreview()
{
    if (!m_pNode) {
        ShowBlack();
        update();
        return;
    }
    // An existing picture stays up until the new render arrives, which avoids a black flash on
    // each change.
    if (!m_pPreviewImage)
        ShowBlack();
    const float modifier = m_pNode->GetRenderableNodeValueModifier();
    // Dividing by the modifier takes the node's own value out of the picture: exposure 2 with
    // modifier 4 gives 0.5. A zero or non-finite modifier leaves the exposure alone.
    const float scale =
        std::isfinite(modifier) && modifier != 0.0f ? m_fExposure / modifier : m_fExposure;
    // The node id under the tag lets RenderComplete recognise a result for a node that is no
    // longer shown.
    m_rRenderManager.RequestLightNodeRender(
        *this, sm_nPreviewJobTag | (m_pNode->m_nNodeId & sm_nObjectIdMask), JT_NODE_PREVIEW,
        static_cast<unsigned>(m_rcPreview.width()), static_cast<unsigned>(m_rcPreview.height()),
        *m_pNode, m_strColourSpace, m_strView, m_strDisplay, scale, m_anChannelMask, m_eChannel,
        true);
}

// Governs dragging, the cursor and the marker alike. It is asked again on each move, so locking
// the light during a drag stops further offset changes.
bool CLightNodePreview::SupportsOffsetGUI() const
{
    // A locked light keeps its offset as every other road keeps it.
    if (!m_pNode || m_pNode->GetNodeType() != eLNT_SuperLight || m_pNode->m_bLocked)
        return false;
    const auto* light = dynamic_cast<const CLNSuperLight*>(m_pNode);
    return light && light->m_eMasterProjection != ePT_Spherical;
}

int CLightNodePreview::PreviewLeft() const
{
    // The preview is centred across the widget but starts at its top edge, so only x needs a
    // shift.
    return (width() - m_rcPreview.width()) / 2;
}

void CLightNodePreview::UpdateNodeCenterOffset(const QPoint& point)
{
    if (!m_pNode)
        return;
    const int w = m_rcPreview.width();
    const int h = m_rcPreview.height();
    if (w <= 0 || h <= 0)
        return;
    // Both axes are flipped: the left and top edges give +1, the right and bottom -1. In a 200
    // pixel square, a point 50 pixels from the left and top has u = v = 0.25 and gives the offset
    // (0.5, 0.5). Points outside are clamped to the edge, so a drag may leave the preview.
    const float u = std::clamp(static_cast<float>(point.x() - PreviewLeft()) / w, 0.0f, 1.0f);
    const float v = std::clamp(static_cast<float>(point.y()) / h, 0.0f, 1.0f);
    m_pNode->UpdateCenterOffset(Imath::V2f((1.0f - u) * 2.0f - 1.0f, (1.0f - v) * 2.0f - 1.0f));
    m_rCanvasHandler.CanvasPropertyChanged(PCO_PREVIEW_OFFSET, false);
}

QSize CLightNodePreview::sizeHint() const
{
    return m_sizePreferred;
}

void CLightNodePreview::RenderComplete(CRenderJob* job)
{
    if (!job) {
        // Dropping the pixmap first makes ShowBlack create one of the current preview size.
        m_pPreviewImage.reset();
        ShowBlack();
        update();
        return;
    }
    // A result for another node than the one shown is stale.
    const unsigned id = job->m_nDuplicateKind;
    if (!m_pNode || (id & ~sm_nObjectIdMask) != sm_nPreviewJobTag ||
        (id & sm_nObjectIdMask) != (m_pNode->m_nNodeId & sm_nObjectIdMask) ||
        !job->m_pDisplayImage)
        return;
    const unsigned width = job->GetRenderWidth();
    const unsigned height = job->GetRenderHeight();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull())
        return;
    // Copied row by row because QImage pads rows to 4 bytes: 101 pixels are 303 bytes in the
    // source but 304 in the image.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), job->m_pDisplayImage + rowBytes * y,
                    rowBytes);
    m_pPreviewImage = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    update();
}

// The last good picture stays on screen.
void CLightNodePreview::RenderFailed(CRenderJob*)
{
}

void CLightNodePreview::RenderSkipped(CRenderJob*)
{
}

void CLightNodePreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->localPos().toPoint();
    m_dPressX = point.x();
    m_dPressY = point.y();
    m_bPressed = true;
    // The press itself already moves the offset. m_bPressed must be set before this call, which
    // otherwise returns at once.
    mouseMoveEvent(event);
}

void CLightNodePreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPressed)
        return;
    if (SupportsOffsetGUI()) {
        // One undo step per drag, closed on release.
        if (!m_bUndoOpen) {
            // Opened before the first offset change, so that this change falls inside the undo
            // step.
            m_rCanvasHandler.CanvasInitialiseUndo(UT_NODE_CHANGE);
            m_bUndoOpen = true;
        }
        UpdateNodeCenterOffset(event->localPos().toPoint());
    }
    // Set for lights without an offset as well; the release clears it in either case.
    m_rGlobalData.SetDraggingNodeOnCanvas(true);
    update();
}

void CLightNodePreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPressed)
        return;
    // The final position is applied before the undo step is closed, so it belongs to the same
    // step.
    if (SupportsOffsetGUI())
        UpdateNodeCenterOffset(event->localPos().toPoint());
    // Tests the open step, not SupportsOffsetGUI, so a light locked during the drag still gets its
    // step closed.
    if (m_bUndoOpen) {
        m_rCanvasHandler.CanvasFinaliseUndo(UT_NODE_CHANGE);
        m_bUndoOpen = false;
    }
    m_rGlobalData.SetDraggingNodeOnCanvas(false);
    m_bPressed = false;
    update();
}

void CLightNodePreview::enterEvent(QEvent*)
{
    if (SupportsOffsetGUI())
        m_cCursorControl.Start(0);
}

void CLightNodePreview::leaveEvent(QEvent*)
{
    // Called whether or not Start was, since the light may have changed while the pointer was
    // inside.
    m_cCursorControl.Finish();
}

void CLightNodePreview::paintEvent(QPaintEvent*)
{
    // A resize drops the picture, and this is where its replacement is asked for. CreatePreview
    // leaves black at once, so there is something to draw meanwhile.
    if (!m_pPreviewImage)
        CreatePreview();
    if (!m_pPreviewImage)
        return;
    const qreal ratio = devicePixelRatioF();
    // The buffer is sized in device pixels, 400 for a widget of 200 at ratio 2. Setting the ratio
    // on it lets the painting below keep to widget coordinates.
    if (m_pixBackBuffer.size() != size() * ratio) {
        m_pixBackBuffer = QPixmap(size() * ratio);
        m_pixBackBuffer.setDevicePixelRatio(ratio);
    }
    {
        // The block ends this painter before the buffer is drawn onto the widget.
        QPainter painter(&m_pixBackBuffer);
        painter.fillRect(rect(), QColor(31, 31, 31, 255));
        const int left = PreviewLeft();
        painter.drawPixmap(left, 0, *m_pPreviewImage);
        if (SupportsOffsetGUI()) {
            const Imath::V2f& offset = m_pNode->GetCenterOffset();
            const double w = m_rcPreview.width();
            const double h = m_rcPreview.height();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 85, 85, 255));
            // Reverses the mapping of UpdateNodeCenterOffset: offset 0.5 at width 200 gives 100 *
            // 0.5 = 50 from the left. Subtracting 2.5 centres the 5 pixel dot there.
            painter.drawEllipse(QRectF(left + w * 0.5 * (2.0 - (offset.x + 1.0)) - 2.5,
                                       h * 0.5 * (2.0 - (offset.y + 1.0)) - 2.5, 5.0, 5.0));
        }
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixBackBuffer);
}

void CLightNodePreview::resizeEvent(QResizeEvent*)
{
    // The largest square that fits: 300 by 200 gives 200. Widening to 400 by 200 leaves the side
    // unchanged, so the picture is kept and no new render is needed.
    const int side = std::min(width(), height());
    m_sizePreferred = QSize(side, side);
    if (m_rcPreview != QRect(0, 0, side, side)) {
        m_rcPreview = QRect(0, 0, side, side);
        m_pPreviewImage.reset();
    }
    update();
}
