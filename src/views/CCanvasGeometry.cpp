/*
 * Converts between widget pixels, display pixels and positions on the lat-long map for one widget
 * size and one zoom window, and works out the window that a pan, zoom or rectangle drag leads to.
 * The constructor fixes the float display height, and the mappings derive from it and the stored
 * window. Mouse mappings use that float height, while overlay positions and previews use it
 * truncated to whole pixels, so the two can differ slightly. The drag methods leave the object as
 * it is: they hand back a new window, which takes effect in a geometry built from it.
 */
#include "views/CCanvasGeometry.h"

#include <QSizeF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// A NaN comes out as low, because both comparisons fail; low also wins if high is below it.
float Clamp(float value, float low, float high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

// A 1000 x 400 widget gives min(1000, 800) / 2 = 400, so an 800 x 400 area starting at (100, 0). A
// negative widget size ends as height 0, which the mappings below test before dividing.
CCanvasGeometry::CCanvasGeometry(int widgetWidth, int widgetHeight,
                                 const CCanvasZoomWindow& window)
    : m_nWidgetWidth(widgetWidth)
    , m_nWidgetHeight(widgetHeight)
    , m_Window(window)
    , m_fDisplayHeight(std::max(0.0f, std::min(static_cast<float>(widgetWidth),
                                               2.0f * static_cast<float>(widgetHeight)) * 0.5f))
{
}

float CCanvasGeometry::DisplayOffsetX() const
{
    return (static_cast<float>(m_nWidgetWidth) - DisplayWidth()) * 0.5f;
}

float CCanvasGeometry::DisplayOffsetY() const
{
    return (static_cast<float>(m_nWidgetHeight) - m_fDisplayHeight) * 0.5f;
}

void CCanvasGeometry::CalculateDisplaySize(float& width, float& height) const
{
    height = m_fDisplayHeight;
    width = 2.0f * m_fDisplayHeight;
}

void CCanvasGeometry::CalculateDisplaySize(int& width, int& height) const
{
    height = PainterHeight();
    width = 2 * height;
}

// Truncates, so a 1001 x 600 widget with a float height of 500.5 is painted 1000 x 500. PainterTop
// is then 50 while DisplayOffsetY is 49.75.
int CCanvasGeometry::PainterHeight() const
{
    return static_cast<int>(m_fDisplayHeight);
}

int CCanvasGeometry::PainterLeft() const
{
    return (m_nWidgetWidth - 2 * PainterHeight()) / 2;
}

int CCanvasGeometry::PainterTop() const
{
    return (m_nWidgetHeight - PainterHeight()) / 2;
}

QRect CCanvasGeometry::PainterDisplayRect() const
{
    return QRect(PainterLeft(), PainterTop(), 2 * PainterHeight(), PainterHeight());
}

// Rounding applies to the widget position before the offset is taken off, so the result still has
// a fraction when the offset has one.
QPointF CCanvasGeometry::WidgetToDisplay(const QPointF& widget, bool round) const
{
    const qreal x = round ? qRound(widget.x()) : widget.x();
    const qreal y = round ? qRound(widget.y()) : widget.y();
    return QPointF(x - DisplayOffsetX(), y - DisplayOffsetY());
}

bool CCanvasGeometry::IsInsideDisplay(const QPointF& display) const
{
    return display.x() >= 0.0 && display.x() <= DisplayWidth() && display.y() >= 0.0
        && display.y() <= m_fDisplayHeight;
}

bool CCanvasGeometry::IsInsideDisplayOpen(const QPointF& display) const
{
    return IsInsideDisplay(display) && display.x() < DisplayWidth()
        && display.y() < m_fDisplayHeight;
}

// The far edges are included: a point clamped to the right or bottom edge passes IsInsideDisplay
// but not IsInsideDisplayOpen.
void CCanvasGeometry::ClampToCanvas(QPointF& point) const
{
    point.setX(std::max(0.0, std::min(point.x(), static_cast<qreal>(DisplayWidth()))));
    point.setY(std::max(0.0, std::min(point.y(), static_cast<qreal>(m_fDisplayHeight))));
}

// Mirrors u, since the display runs against the longitude: with the full window and height 400, x
// = 200 gives u = 1 - 0.25 = 0.75. With no display area the answer is the window's top-left
// corner.
void CCanvasGeometry::CalcDisplaySpacePos(float x, float y, float& u, float& v) const
{
    const float h = m_fDisplayHeight;
    if (h <= 0.0f) {
        u = 1.0f - m_Window.m_fU0;
        v = m_Window.m_fV0;
        return;
    }
    u = 1.0f - (m_Window.m_fU0 + Clamp(x, 0.0f, 2.0f * h) / (2.0f * h) * m_Window.m_fScale);
    v = m_Window.m_fV0 + Clamp(y, 0.0f, h) / h * m_Window.m_fScale;
}

void CCanvasGeometry::CalcLatLong(float x, float y, float& latitude, float& longitude) const
{
    float u = 0.0f;
    float v = 0.0f;
    CalcDisplaySpacePos(x, y, u, v);
    latitude = v * sm_fPi;
    longitude = u * sm_fTwoPi;
}

// Unlike in CalcDisplaySpacePos, u stays in display orientation here and is mirrored only for the
// longitude. The hot-spot shift comes before the clamp, so a pointer at the left or top edge
// cannot land outside the window.
CCanvasMapPosition CCanvasGeometry::PointerToMap(const QPointF& display) const
{
    const float h = m_fDisplayHeight;
    CCanvasMapPosition position;
    const float x = Clamp(static_cast<float>(display.x()) - 1.0f, 0.0f, 2.0f * h);
    const float y = Clamp(static_cast<float>(display.y()) - 3.0f, 0.0f, h);
    position.m_fU = m_Window.m_fU0 + (h > 0.0f ? x / (2.0f * h) * m_Window.m_fScale : 0.0f);
    position.m_fV = m_Window.m_fV0 + (h > 0.0f ? y / h * m_Window.m_fScale : 0.0f);
    position.m_fLongitude = (1.0f - position.m_fU) * sm_fTwoPi;
    position.m_fLatitude = position.m_fV * sm_fPi;
    return position;
}

// The vertical extent alone sets the size; the horizontal positions decide only whether the
// rectangle lies left or right of the start.
void CCanvasGeometry::GetCanvasRectangleMetrics(const QPointF& start, const QPointF& end,
                                                QPointF& topLeft, float& size) const
{
    const float h = m_fDisplayHeight;
    const float y1 = Clamp(static_cast<float>(start.y()), 0.0f, h);
    const float y2 = Clamp(static_cast<float>(end.y()), 0.0f, h);
    float r = std::fabs(y2 - y1);
    float x = Clamp(static_cast<float>(start.x()), 0.0f, 2.0f * h);
    const float x2 = Clamp(static_cast<float>(end.x()), 0.0f, 2.0f * h);
    // Dragging left makes the start the right edge, so x moves back by the full width 2r. At
    // height 400, a drag from (100, 100) to (50, 200) has r = 100 and x = -100; the next step cuts
    // r to 50 and x to 0, leaving the right edge at 100.
    if (x > x2 && h > 0.0f)
        x -= r / h * 2.0f * h;
    float top = y1 <= y2 ? y1 : y1 - r;
    if (x < 0.0f) {
        // Shortened so that the edge on the start side stays put.
        r -= std::fabs(x) * 0.5f;
        if (y1 > y2)
            top = y1 - r;
        x = 0.0f;
    }
    // Half the overhang comes off the height because the width is twice the height. For an upward
    // drag the top is recomputed, so the bottom edge stays at the start.
    if (2.0f * r + x > 2.0f * h) {
        r -= (2.0f * r + x - 2.0f * h) * 0.5f;
        if (y1 > y2)
            top = y1 - r;
    }
    topLeft = QPointF(x, top);
    size = r;
}

// The map follows the pointer, so a drag to the right lowers U0. At height 400 and scale 0.5, 80
// pixels right is 80 / 800 * 0.5 = 0.05 less. At scale 1 the limits meet at 0 and nothing moves.
CCanvasZoomWindow CCanvasGeometry::Pan(const QPointF& press, const QPointF& current) const
{
    const float h = m_fDisplayHeight;
    if (h <= 0.0f)
        return m_Window;
    const float s = m_Window.m_fScale;
    CCanvasZoomWindow result = m_Window;
    const float dx = static_cast<float>(current.x() - press.x());
    const float dy = static_cast<float>(current.y() - press.y());
    result.m_fU0 = std::min(std::max(m_Window.m_fU0 - dx / (2.0f * h) * s, 0.0f), 1.0f - s);
    result.m_fV0 = std::min(std::max(m_Window.m_fV0 - dy / h * s, 0.0f), 1.0f - s);
    return result;
}

CCanvasZoomWindow CCanvasGeometry::Zoom(const QPointF& press, const QPointF& current) const
{
    const float h = m_fDisplayHeight;
    if (h <= 0.0f)
        return m_Window;
    const float s = m_Window.m_fScale;
    const float f = std::pow(2.0f, static_cast<float>(current.y() - press.y()) / (0.5f * h));
    float k = 1.0f / f;
    // The smallest window stops a zoom in; the point under the press still stays put.
    if (!(s * k >= sm_fMinimumScale))
        k = sm_fMinimumScale / s;
    CCanvasZoomWindow result;
    result.m_fScale = std::min(s * k, 1.0f);
    const float px = static_cast<float>(press.x());
    const float py = static_cast<float>(press.y());
    // The upper limit uses the new scale, not the old one. When zooming out it takes precedence
    // over keeping the pressed point in place; at scale 1 both origins become 0.
    result.m_fU0 = std::max(
        std::min(m_Window.m_fU0 + px / (2.0f * h) * (1.0f - k) * s, 1.0f - result.m_fScale), 0.0f);
    result.m_fV0 = std::max(
        std::min(m_Window.m_fV0 + py / h * (1.0f - k) * s, 1.0f - result.m_fScale), 0.0f);
    return result;
}

// The result starts as the current window, so the early returns leave the caller with a usable
// one. A purely horizontal drag has size 0 and is refused like a click.
bool CCanvasGeometry::RectangleZoom(const QPointF& press, const QPointF& current,
                                    CCanvasZoomWindow& result) const
{
    result = m_Window;
    const float h = m_fDisplayHeight;
    if (std::fabs(press.x() - current.x()) <= 1e-12 && std::fabs(press.y() - current.y()) <= 1e-12)
        return false;
    QPointF topLeft;
    float size = 0.0f;
    GetCanvasRectangleMetrics(press, current, topLeft, size);
    if (size <= 0.0f || h <= 0.0f)
        return false;
    const float s = m_Window.m_fScale;
    result.m_fU0 = m_Window.m_fU0 + static_cast<float>(topLeft.x()) / (2.0f * h) * s;
    result.m_fV0 = m_Window.m_fV0 + static_cast<float>(topLeft.y()) / h * s;
    result.m_fScale = size / h * s;
    // Half the missing size goes to each side, which keeps the centre unless the clamp at the
    // map's border shifts it.
    if (result.m_fScale < sm_fMinimumScale) {
        const float grow = (sm_fMinimumScale - result.m_fScale) * 0.5f;
        result.m_fScale = sm_fMinimumScale;
        result.m_fU0 = std::clamp(result.m_fU0 - grow, 0.0f, 1.0f - sm_fMinimumScale);
        result.m_fV0 = std::clamp(result.m_fV0 - grow, 0.0f, 1.0f - sm_fMinimumScale);
    }
    return true;
}

// The corner of the whole map, which lies outside the painted area when zoomed in: with left 100,
// height 400, U0 = 0.25 and scale 0.5, x is 100 - 400 = -300 and the map is 1600 wide.
QPointF CCanvasGeometry::MapOrigin() const
{
    const float hi = static_cast<float>(PainterHeight());
    const float s = m_Window.m_fScale;
    return QPointF(static_cast<float>(PainterLeft()) + (0.0f - m_Window.m_fU0) / s * 2.0f * hi,
                   static_cast<float>(PainterTop()) + (0.0f - m_Window.m_fV0) / s * hi);
}

QSizeF CCanvasGeometry::MapSize() const
{
    const float hi = static_cast<float>(PainterHeight());
    return QSizeF(2.0f * hi / m_Window.m_fScale, hi / m_Window.m_fScale);
}

int CCanvasGeometry::LongitudeGuideX(int k) const
{
    const float x0 = static_cast<float>(MapOrigin().x());
    const float wm = static_cast<float>(MapSize().width());
    // The last guide sits one pixel further left than the general formula puts it: for a map 800
    // wide starting at 100, column 898 instead of 899.
    if (k >= 4)
        return static_cast<int>(x0 + wm - 0.5f - 1.0f);
    return static_cast<int>(x0 + static_cast<float>(k) * wm / 4.0f - 0.5f);
}

int CCanvasGeometry::GuideTop() const
{
    return static_cast<int>(static_cast<float>(MapOrigin().y()));
}

int CCanvasGeometry::GuideBottom() const
{
    return GuideTop() + static_cast<int>(static_cast<float>(MapSize().height())) - 1;
}

int CCanvasGeometry::HorizonY() const
{
    return static_cast<int>(static_cast<float>(MapOrigin().y())
                            + static_cast<float>(MapSize().height()) * 0.5f - 0.5f);
}

int CCanvasGeometry::GuideLeft() const
{
    return static_cast<int>(static_cast<float>(MapOrigin().x()));
}

int CCanvasGeometry::GuideRight() const
{
    return GuideLeft() + static_cast<int>(static_cast<float>(MapSize().width())) - 1;
}

// Takes u in renderer orientation, hence 1 - u. Anchors outside the zoom window give offsets
// outside the display area.
QPointF CCanvasGeometry::AnchorOffset(float u, float v) const
{
    const float hi = static_cast<float>(PainterHeight());
    const float s = m_Window.m_fScale;
    return QPointF(((1.0f - u) - m_Window.m_fU0) / s * 2.0f * hi,
                   (v - m_Window.m_fV0) / s * hi);
}

// Dividing by -2 pi and adding 1 mirrors the longitude as elsewhere. With the full window, height
// 400 and corner (100, 0), the angles (pi, pi / 2) give (499, 199), including the shift of one
// pixel left and up.
QPoint CCanvasGeometry::TestPointPosition(float longitude, float latitude) const
{
    const float hi = static_cast<float>(PainterHeight());
    const float s = m_Window.m_fScale;
    const float x = (longitude / -sm_fTwoPi + 1.0f - m_Window.m_fU0) / s * 2.0f * hi
                  + static_cast<float>(PainterLeft()) - 1.0f;
    const float y =
        (latitude / sm_fPi - m_Window.m_fV0) / s * hi + static_cast<float>(PainterTop()) - 1.0f;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

QRect CCanvasGeometry::PreviewRect(float m, float o, float t) const
{
    const float hi = static_cast<float>(PainterHeight());
    return QRect(static_cast<int>(static_cast<float>(PainterLeft()) + m),
                 static_cast<int>(static_cast<float>(PainterTop()) + o),
                 static_cast<int>(t * 2.0f * hi), static_cast<int>(t * hi));
}

// Uses the same power of two as Zoom but without its limits on the scale. With no painted area the
// outputs are left untouched, so the caller must initialise them.
void CCanvasGeometry::ZoomPreview(const QPointF& press, const QPointF& current, float& m,
                                  float& o, float& t) const
{
    const float hi = static_cast<float>(PainterHeight());
    if (hi <= 0.0f)
        return;
    t = std::pow(2.0f, static_cast<float>(current.y() - press.y()) / (0.5f * hi));
    const float px = static_cast<float>(press.x());
    const float py = static_cast<float>(press.y());
    // Shifts the image so that the pressed point stays under the pointer: px = 400 at t = 2 gives
    // m = 400 - 800 = -400.
    m = px - static_cast<float>(static_cast<int>(px * t));
    o = py - static_cast<float>(static_cast<int>(t * py));
}

void CCanvasGeometry::GetAnglesPerPixel(int canvasWidth, int canvasHeight, float& across,
                                        float& down)
{
    across = canvasWidth > 0 ? sm_fTwoPi / static_cast<float>(canvasWidth) : 0.0f;
    down = canvasHeight > 0 ? sm_fPi / static_cast<float>(canvasHeight) : 0.0f;
}

int CCanvasGeometry::HostColumnShift(float rotationDegrees, int width, bool& finite)
{
    finite = std::isfinite(rotationDegrees);
    if (width <= 0 || !finite)
        return 0;
    // Reduced to [0, 360) first, so that the conversion to int never overflows.
    float turn = std::fmod(rotationDegrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270, and a width of 1000 then gives a shift
    // of 750.
    if (turn < 0.0f)
        turn += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which must count as no
    // turn.
    if (turn >= 360.0f)
        turn = 0.0f;
    const int shift = static_cast<int>(turn / 360.0f * static_cast<float>(width));
    // Brings the shift back to column 0 should the float product round up to the full width.
    return ((shift % width) + width) % width;
}
