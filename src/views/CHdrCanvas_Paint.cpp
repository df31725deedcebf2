// The canvas's picture: the display image with the pan and zoom preview, the lat-long guides, the
// current light's marks, highlight crosshairs and the crop rectangle.
#include "views/CHdrCanvas.h"

#include "kit/IGlobalData.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <mutex>

namespace {

// Entry k colours the line at LongitudeGuideX(k), so the order here is the order of the guides. An
// alpha of 128 out of 255 lets the picture show through.
const QColor g_colLongitudeGuides[5] = {QColor(0, 0, 255, 128), QColor(255, 0, 0, 128),
                                        QColor(255, 255, 255, 128), QColor(0, 255, 0, 128),
                                        QColor(0, 0, 255, 128)};
const QColor g_colHorizon(255, 128, 0, 128);
const QColor g_colSelection(255, 85, 85, 255);
const QColor g_colTestPoints(255, 127, 0, 255);
const QColor g_colRubberBand(255, 127, 0, 255);

} // namespace

// Draws in layers: picture, memory notice, guides, light marks, crop rectangle. The display image
// is copied into the pixmap only when m_bOffscreenDirty is set, so the repaints of a drag reuse
// the same pixmap and only its target rectangle changes.
void CHdrCanvas::paintEvent(QPaintEvent*)
{
    const CCanvasGeometry geometry = Geometry();
    // The flag stays set when either image is missing, so the copy is made at a later paint.
    if (m_bOffscreenDirty && m_pOffscreen && m_pDisplayImage && !m_pOffscreen->isNull()) {
        QPainter offscreen(m_pOffscreen);
        offscreen.drawImage(0, 0, *m_pDisplayImage);
        m_bOffscreenDirty = false;
    }
    QPainter painter(this);
    const QRect display = geometry.PainterDisplayRect();
    painter.setClipRect(display);
    // The preview members outlive the gesture. They keep their last values until
    // ResetPreviewTransform, so the old picture stays where the user left it while new pixels are
    // rendered.
    if (m_eGesture == CG_Zoom) {
        geometry.ZoomPreview(m_ptPress, m_ptCurrent, m_fPreviewOffsetX, m_fPreviewOffsetY,
                             m_fPreviewScale);
    } else if (m_eGesture == CG_Pan) {
        // The pan offset is the mouse travel since the press: from x 100 to x 130 gives 30. The
        // scale is left as it was.
        m_fPreviewOffsetX = static_cast<float>(m_ptCurrent.x() - m_ptPress.x());
        m_fPreviewOffsetY = static_cast<float>(m_ptCurrent.y() - m_ptPress.y());
    }
    if (m_pOffscreen)
        painter.drawPixmap(
            geometry.PreviewRect(m_fPreviewOffsetX, m_fPreviewOffsetY, m_fPreviewScale),
            *m_pOffscreen);
    m_NoPictureMemory.Paint(painter, rect());
    // The overlays are placed without the preview offset and scale, so they would not follow the
    // moving picture and are left out until the gesture ends.
    const bool navigating = m_eGesture == CG_Pan || m_eGesture == CG_Zoom;
    if (navigating)
        return;
    if (m_rProject.m_bRenderGuides)
        PaintGuides(painter, geometry);
    PaintNodeOverlays(painter, geometry);
    if (m_eGesture == CG_RectZoom) {
        QPointF topLeft;
        float size = 0.0f;
        geometry.GetCanvasRectangleMetrics(m_ptPress, m_ptCurrent, topLeft, size);
        const int left = static_cast<int>(static_cast<float>(display.left()) + topLeft.x());
        const int top = static_cast<int>(static_cast<float>(display.top()) + topLeft.y());
        painter.setPen(g_colRubberBand);
        painter.setBrush(Qt::NoBrush);
        // The crop is twice as wide as high. QRect counts both corner points as inside, hence the
        // -1: with left 10 and size 50 it spans x 10 to 109, which is 100 wide, and 50 rows.
        painter.drawRect(QRect(QPoint(left, top),
                               QPoint(left + static_cast<int>(2.0f * size) - 1,
                                      top + static_cast<int>(size) - 1)));
    }
}

// Both corners of a QRect are inclusive, so equal x values give a line one pixel wide, and equal y
// values one pixel high.
void CHdrCanvas::PaintGuides(QPainter& painter, const CCanvasGeometry& geometry) const
{
    const int top = geometry.GuideTop();
    const int bottom = geometry.GuideBottom();
    for (int k = 0; k < 5; ++k)
        painter.fillRect(QRect(QPoint(geometry.LongitudeGuideX(k), top),
                               QPoint(geometry.LongitudeGuideX(k), bottom)),
                         g_colLongitudeGuides[k]);
    const int horizon = geometry.HorizonY();
    painter.fillRect(QRect(QPoint(geometry.GuideLeft(), horizon),
                           QPoint(geometry.GuideRight(), horizon)),
                     g_colHorizon);
}

// Marks every light at its anchor. The node list mutex is held for the whole loop because the
// nodes are used through raw pointers.
void CHdrCanvas::PaintNodeOverlays(QPainter& painter, const CCanvasGeometry& geometry)
{
    const QRect display = geometry.PainterDisplayRect();
    const float left = static_cast<float>(display.left());
    const float top = static_cast<float>(display.top());
    const bool lightDrag = m_eGesture == CG_MoveLight;
    const std::lock_guard<std::recursive_mutex> lock(m_rProject.GetNodeListMutex());
    for (CLightNodeBase* node : m_rProject.GetLightNodes()) {
        if (!node)
            continue;
        const QPainter::RenderHints hints = painter.renderHints();
        painter.setRenderHint(QPainter::Antialiasing, true);
        float u = 0.0f;
        float v = 0.0f;
        // Without an anchor of its own a light is marked at its direction: a longitude of half
        // sm_fTwoPi gives u 0.5, a latitude of a quarter of sm_fPi gives v 0.25.
        if (!node->CalculateCanvasUVAnchorPos(u, v)) {
            u = node->GetLongitude() / CCanvasGeometry::sm_fTwoPi;
            v = node->GetLatitude() / CCanvasGeometry::sm_fPi;
        }
        const QPointF offset = geometry.AnchorOffset(u, v);
        const float ax = left + static_cast<float>(offset.x());
        const float ay = top + static_cast<float>(offset.y());
        const bool renderable = m_rProject.CanLightBeRendered(node);
        if (node == m_pCurrentNode && !node->m_bLocked) {
            if (m_rProject.m_bRenderSelectionMarks && renderable) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(g_colSelection);
                painter.drawEllipse(QRectF(ax - 2.5f, ay - 2.5f, 5.0, 5.0));
            }
            // Test points show during a drag only, and do not depend on the selection mark option
            // or on whether the light can be rendered.
            if (lightDrag || m_rGlobalData.DraggingMouse()) {
                painter.setPen(g_colTestPoints);
                painter.setBrush(g_colTestPoints);
                const int count = node->GetTestPointCount();
                for (int i = 0; i < count; ++i) {
                    float longitude = 0.0f;
                    float latitude = 0.0f;
                    if (node->GetTestPointLocation(i, longitude, latitude))
                        painter.drawEllipse(
                            QRect(geometry.TestPointPosition(longitude, latitude), QSize(2, 2)));
                }
            }
        }
        // Crosshairs are for highlighted lights, current or not, locked or not. They span the map,
        // whose width is taken as twice its height.
        if (node->m_bHighlight && renderable) {
            painter.setBrush(Qt::NoBrush);
            const int x0 = static_cast<int>(left);
            const int x1 = static_cast<int>(left + 2.0f * static_cast<float>(display.height()));
            const int y0 = static_cast<int>(top);
            const int y1 = static_cast<int>(top + static_cast<float>(display.height()));
            // Drawn from the outside in, with white last. For ay 100 the rows are 98 and 102 half
            // black, 99 and 101 black, 100 white. Where the cast to int puts two lines on one row,
            // the later one wins.
            const struct
            {
                float offset;
                QColor colour;
            } lines[] = {{-2.0f, QColor(0, 0, 0, 128)},       {2.0f, QColor(0, 0, 0, 128)},
                         {-1.0f, QColor(0, 0, 0, 255)},       {1.0f, QColor(0, 0, 0, 255)},
                         {0.0f, QColor(255, 255, 255, 255)}};
            for (const auto& line : lines) {
                painter.setPen(line.colour);
                const int y = static_cast<int>(ay + line.offset);
                const int x = static_cast<int>(ax + line.offset);
                painter.drawLine(x0, y, x1, y);
                painter.drawLine(x, y0, x, y1);
            }
        }
        // Puts back the caller's antialiasing, as the crop rectangle is drawn with the same
        // painter afterwards.
        painter.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
    }
}
