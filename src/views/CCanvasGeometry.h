#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

// The part of the lat-long map the canvas shows: the square [U0, U0 + s] x [V0, V0 + s] of the
// display-oriented map, stretched to 2:1. Always 0 < s <= 1, 0 <= U0, V0 <= 1 - s; zooms stop
// at CCanvasGeometry::sm_fMinimumScale.
struct CCanvasZoomWindow
{
    float m_fU0 = 0.0f;
    float m_fV0 = 0.0f;
    float m_fScale = 1.0f;

    bool operator==(const CCanvasZoomWindow& other) const
    {
        return m_fU0 == other.m_fU0 && m_fV0 == other.m_fV0 && m_fScale == other.m_fScale;
    }
    bool operator!=(const CCanvasZoomWindow& other) const { return !(*this == other); }
};

// A map position: u, v in the display orientation (u grows to the right), and the angles they
// stand for (longitude = (1 - u) x 2 pi, latitude = v x pi).
struct CCanvasMapPosition
{
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    float m_fLongitude = 0.0f;
    float m_fLatitude = 0.0f;
};

// The canvas's mappings between widget pixels, display pixels (from the top-left corner of the
// largest centred 2:1 area of the widget) and the lat-long map, for one widget size and zoom
// window. Mouse handlers use the float display area, the painter its whole-pixel form.
class CCanvasGeometry
{
public:
    static constexpr float sm_fTwoPi = 6.2831855f;
    static constexpr float sm_fPi = 3.1415927f;
    // The smallest zoom window: about a pixel of the largest proxy map (1500 rows), far above
    // the float resolution of the map positions.
    static constexpr float sm_fMinimumScale = 1.0f / 1024.0f;

    CCanvasGeometry(int widgetWidth, int widgetHeight, const CCanvasZoomWindow& window);

    // h = min(W, 2H) / 2; the display area is 2h x h.
    float DisplayHeight() const { return m_fDisplayHeight; }
    float DisplayWidth() const { return 2.0f * m_fDisplayHeight; }
    // Where the display area starts in the widget, for the mouse and drop handlers.
    float DisplayOffsetX() const;
    float DisplayOffsetY() const;
    void CalculateDisplaySize(float& width, float& height) const;
    void CalculateDisplaySize(int& width, int& height) const;

    // The painter's display area: int(h) high, twice that wide, centred by integer division.
    int PainterHeight() const;
    int PainterLeft() const;
    int PainterTop() const;
    QRect PainterDisplayRect() const;

    // Widget position to display pixels; rounded halves up first when round is set.
    QPointF WidgetToDisplay(const QPointF& widget, bool round) const;
    // Whether a display point lies in the closed display area.
    bool IsInsideDisplay(const QPointF& display) const;
    // Whether a display point lies in the display area without its right and bottom edges.
    bool IsInsideDisplayOpen(const QPointF& display) const;
    void ClampToCanvas(QPointF& point) const;

    // Renderer orientation: u x 2 pi is the longitude, v x pi the latitude.
    void CalcDisplaySpacePos(float x, float y, float& u, float& v) const;
    void CalcLatLong(float x, float y, float& latitude, float& longitude) const;
    // A display point with the pointer's hot-spot correction (one left, three up), clamped to
    // the display area.
    CCanvasMapPosition PointerToMap(const QPointF& display) const;

    // A 2:1 rectangle from a drag: height size, twice as wide, inside the display area.
    void GetCanvasRectangleMetrics(const QPointF& start, const QPointF& end, QPointF& topLeft,
                                   float& size) const;

    // The zoom window after a drag from press to current (display pixels).
    CCanvasZoomWindow Pan(const QPointF& press, const QPointF& current) const;
    CCanvasZoomWindow Zoom(const QPointF& press, const QPointF& current) const;
    // Unchanged, and false, for a click or a drag without vertical extent. A rectangle smaller
    // than the smallest window gives the smallest window about its centre.
    bool RectangleZoom(const QPointF& press, const QPointF& current,
                       CCanvasZoomWindow& result) const;

    // Overlay positions, widget pixels.
    QPointF MapOrigin() const;
    QSizeF MapSize() const;
    // Guide k (0..4) of longitude: x and the first and last row; the horizon: y and the first
    // and last column.
    int LongitudeGuideX(int k) const;
    int GuideTop() const;
    int GuideBottom() const;
    int HorizonY() const;
    int GuideLeft() const;
    int GuideRight() const;
    // A node's anchor (renderer orientation u, v) relative to the display area's corner.
    QPointF AnchorOffset(float u, float v) const;
    // A test point at (longitude, latitude) in radians.
    QPoint TestPointPosition(float longitude, float latitude) const;

    // The pan and zoom preview: the last image drawn at (int(L + m), int(T + o)) at t times its
    // size.
    QRect PreviewRect(float m, float o, float t) const;
    // The preview transform while a zoom is dragged from press to current.
    void ZoomPreview(const QPointF& press, const QPointF& current, float& m, float& o,
                     float& t) const;

    // Radians of one pixel of a canvas of that size, whatever the zoom.
    static void GetAnglesPerPixel(int canvasWidth, int canvasHeight, float& across, float& down);

    // The host map's column shift for a rotation in degrees, in 0..width - 1; a rotation that is
    // not finite counts as 0 (finite is then false); 0 for a width of 0 or less.
    static int HostColumnShift(float rotationDegrees, int width, bool& finite);

private:
    int m_nWidgetWidth;
    int m_nWidgetHeight;
    CCanvasZoomWindow m_Window;
    float m_fDisplayHeight;
};
