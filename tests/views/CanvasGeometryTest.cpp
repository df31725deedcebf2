// The canvas mappings as tables of hand-computed values and round trips; no widget needed.
#include "views/CCanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

CCanvasZoomWindow Window(float u0, float v0, float scale)
{
    CCanvasZoomWindow window;
    window.m_fU0 = u0;
    window.m_fV0 = v0;
    window.m_fScale = scale;
    return window;
}

struct DisplayCase
{
    int width;
    int height;
    float displayWidth;
    float displayHeight;
    float offsetX;
    float offsetY;
    int painterLeft;
    int painterTop;
};

} // namespace

TEST(CanvasGeometryTest, DisplayAreaIsTheLargestCentredTwoToOneRectangle)
{
    const DisplayCase cases[] = {
        {646, 323, 646.0f, 323.0f, 0.0f, 0.0f, 0, 0},     // exactly 2:1: no bars
        {400, 400, 400.0f, 200.0f, 0.0f, 100.0f, 0, 100}, // tall: bars above and below
        {1000, 300, 600.0f, 300.0f, 200.0f, 0.0f, 200, 0}, // wide: bars left and right
        {401, 100, 200.0f, 100.0f, 100.5f, 0.0f, 100, 0},  // odd: the extra pixel on the right
        {300, 201, 300.0f, 150.0f, 0.0f, 25.5f, 0, 25},    // odd: the extra pixel below
        {301, 301, 301.0f, 150.5f, 0.0f, 75.25f, 0, 75},   // half pixel display height
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const CCanvasGeometry geometry(c.width, c.height, CCanvasZoomWindow());
        float width = 0.0f;
        float height = 0.0f;
        geometry.CalculateDisplaySize(width, height);
        EXPECT_FLOAT_EQ(width, c.displayWidth);
        EXPECT_FLOAT_EQ(height, c.displayHeight);
        EXPECT_FLOAT_EQ(geometry.DisplayOffsetX(), c.offsetX);
        EXPECT_FLOAT_EQ(geometry.DisplayOffsetY(), c.offsetY);
        int whole = 0;
        int wholeHeight = 0;
        geometry.CalculateDisplaySize(whole, wholeHeight);
        EXPECT_EQ(wholeHeight, static_cast<int>(c.displayHeight));
        EXPECT_EQ(whole, 2 * wholeHeight);
        EXPECT_EQ(geometry.PainterLeft(), c.painterLeft);
        EXPECT_EQ(geometry.PainterTop(), c.painterTop);
    }
}

TEST(CanvasGeometryTest, DisplayPixelsMapToLatitudeAndLongitude)
{
    struct Case
    {
        CCanvasZoomWindow window;
        float x;
        float y;
        float latitude;
        float longitude;
    };
    // Display 200 x 100; longitude = (1 - (U0 + x / 200 s)) 2 pi, latitude = (V0 + y / 100 s) pi.
    const Case cases[] = {
        {Window(0, 0, 1), 0, 0, 0.0f, kTwoPi},              // top-left: 360 degrees, north
        {Window(0, 0, 1), 200, 100, kPi, 0.0f},             // bottom-right: 0 degrees, south
        {Window(0, 0, 1), 100, 50, 0.5f * kPi, kPi},        // centre
        {Window(0, 0, 1), -40, 130, kPi, kTwoPi},           // outside: clamped to the edges
        {Window(0.25f, 0.5f, 0.25f), 100, 50, 0.625f * kPi, 1.25f * kPi},
        {Window(0.5f, 0.0f, 0.5f), 200, 0, 0.0f, 0.0f},     // right edge of the map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " window " << c.window.m_fU0
                                        << " " << c.window.m_fV0 << " " << c.window.m_fScale);
        const CCanvasGeometry geometry(200, 100, c.window);
        float latitude = -1.0f;
        float longitude = -1.0f;
        geometry.CalcLatLong(c.x, c.y, latitude, longitude);
        EXPECT_NEAR(latitude, c.latitude, 1e-5f);
        EXPECT_NEAR(longitude, c.longitude, 1e-5f);
        float u = -1.0f;
        float v = -1.0f;
        geometry.CalcDisplaySpacePos(c.x, c.y, u, v);
        EXPECT_NEAR(u * kTwoPi, c.longitude, 1e-5f);
        EXPECT_NEAR(v * kPi, c.latitude, 1e-5f);
    }
}

TEST(CanvasGeometryTest, PointerPositionsUseTheHotSpotAndStayOnTheMap)
{
    const CCanvasGeometry geometry(400, 400, CCanvasZoomWindow()); // display 400 x 200 at y 100
    // Widget (0, 100) is display (0, 0); with the hot spot it lands where display (1, 3) does.
    const QPointF corner = geometry.WidgetToDisplay(QPointF(0.0, 100.0), false);
    EXPECT_EQ(corner, QPointF(0.0, 0.0));
    const CCanvasMapPosition atCorner = geometry.PointerToMap(corner);
    const CCanvasMapPosition atHotSpot = geometry.PointerToMap(QPointF(1.0, 3.0));
    EXPECT_FLOAT_EQ(atCorner.m_fLongitude, atHotSpot.m_fLongitude);
    EXPECT_FLOAT_EQ(atCorner.m_fLatitude, atHotSpot.m_fLatitude);
    EXPECT_FLOAT_EQ(atHotSpot.m_fLongitude, kTwoPi);
    EXPECT_FLOAT_EQ(atHotSpot.m_fLatitude, 0.0f);
    // In the bar above the display and beyond the right edge.
    const CCanvasMapPosition above = geometry.PointerToMap(geometry.WidgetToDisplay({200, 10}, false));
    EXPECT_FLOAT_EQ(above.m_fLatitude, 0.0f);
    const CCanvasMapPosition right = geometry.PointerToMap(QPointF(900.0, 300.0));
    EXPECT_FLOAT_EQ(right.m_fLongitude, 0.0f);
    EXPECT_NEAR(right.m_fLatitude, kPi, 1e-6f);
    // Rounding halves up, as the press and drop handlers want.
    EXPECT_EQ(geometry.WidgetToDisplay(QPointF(10.5, 110.5), true), QPointF(11.0, 11.0));
    EXPECT_EQ(geometry.WidgetToDisplay(QPointF(10.5, 110.25), false), QPointF(10.5, 10.25));
}

TEST(CanvasGeometryTest, AnchorOverlayAndPointerMappingAreInverse)
{
    // A pointer placed one pixel right and three below a node's drawn anchor maps back to the
    // node's own longitude and latitude, whole map or zoomed.
    const CCanvasZoomWindow windows[] = {Window(0, 0, 1), Window(0.2f, 0.1f, 0.5f),
                                         Window(0.75f, 0.75f, 0.25f)};
    const float anchors[][2] = {{0.3f, 0.4f}, {0.5f, 0.5f}, {0.1f, 0.9f}, {0.9f, 0.95f}};
    for (const CCanvasZoomWindow& window : windows) {
        const CCanvasGeometry geometry(646, 323, window);
        for (const auto& anchor : anchors) {
            const float u = anchor[0];
            const float v = anchor[1];
            const QPointF offset = geometry.AnchorOffset(u, v);
            const bool visible = offset.x() >= 0 && offset.x() <= 646 && offset.y() >= 0
                              && offset.y() <= 323;
            if (!visible)
                continue;
            SCOPED_TRACE(testing::Message() << u << ", " << v << " scale " << window.m_fScale);
            const CCanvasMapPosition back =
                geometry.PointerToMap(offset + QPointF(1.0, 3.0));
            EXPECT_NEAR(back.m_fLongitude, u * kTwoPi, 1e-4f);
            EXPECT_NEAR(back.m_fLatitude, v * kPi, 1e-4f);
        }
    }
}

TEST(CanvasGeometryTest, AnglesPerPixelFollowTheCanvasNotTheZoom)
{
    float across = 0.0f;
    float down = 0.0f;
    CCanvasGeometry::GetAnglesPerPixel(646, 323, across, down);
    EXPECT_FLOAT_EQ(across, kTwoPi / 646.0f);
    EXPECT_FLOAT_EQ(down, kPi / 323.0f);
    CCanvasGeometry::GetAnglesPerPixel(0, 0, across, down);
    EXPECT_EQ(across, 0.0f);
    EXPECT_EQ(down, 0.0f);
}

TEST(CanvasGeometryTest, PanMovesTheWindowAndStopsAtTheEdges)
{
    struct Case
    {
        CCanvasZoomWindow window;
        QPointF press;
        QPointF current;
        CCanvasZoomWindow expected;
    };
    // Display 200 x 100: a drag of dx moves U0 by -dx / 200 s, of dy moves V0 by -dy / 100 s.
    const Case cases[] = {
        {Window(0, 0, 1), {50, 50}, {150, 90}, Window(0, 0, 1)},                // whole map
        {Window(0.25f, 0.25f, 0.5f), {100, 50}, {60, 30}, Window(0.35f, 0.35f, 0.5f)},
        {Window(0.25f, 0.25f, 0.5f), {100, 50}, {0, 0}, Window(0.5f, 0.5f, 0.5f)}, // clamped
        {Window(0.25f, 0.25f, 0.5f), {0, 0}, {200, 100}, Window(0, 0, 0.5f)},      // clamped
    };
    for (const Case& c : cases) {
        const CCanvasZoomWindow result = CCanvasGeometry(200, 100, c.window).Pan(c.press, c.current);
        EXPECT_NEAR(result.m_fU0, c.expected.m_fU0, 1e-6f);
        EXPECT_NEAR(result.m_fV0, c.expected.m_fV0, 1e-6f);
        EXPECT_FLOAT_EQ(result.m_fScale, c.expected.m_fScale);
    }
}

TEST(CanvasGeometryTest, ZoomKeepsThePointUnderThePressAndStopsAtTheWholeMap)
{
    // Display 200 x 100: dragging down by 50 doubles the magnification about the press point.
    const CCanvasGeometry whole(200, 100, CCanvasZoomWindow());
    const CCanvasZoomWindow in = whole.Zoom(QPointF(100, 50), QPointF(100, 100));
    EXPECT_FLOAT_EQ(in.m_fScale, 0.5f);
    EXPECT_FLOAT_EQ(in.m_fU0, 0.25f);
    EXPECT_FLOAT_EQ(in.m_fV0, 0.25f);
    // The map point under a press off centre stays there.
    const CCanvasZoomWindow offCentre = whole.Zoom(QPointF(40, 20), QPointF(40, 70));
    const CCanvasMapPosition before = whole.PointerToMap(QPointF(41, 23));
    const CCanvasMapPosition after = CCanvasGeometry(200, 100, offCentre).PointerToMap({41, 23});
    EXPECT_NEAR(after.m_fU, before.m_fU, 1e-6f);
    EXPECT_NEAR(after.m_fV, before.m_fV, 1e-6f);
    // Dragging up by 50 halves it again; beyond the whole map it stops at (0, 0, 1).
    const CCanvasZoomWindow out = CCanvasGeometry(200, 100, in).Zoom({100, 50}, {100, 0});
    EXPECT_FLOAT_EQ(out.m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(out.m_fU0, 0.0f);
    EXPECT_FLOAT_EQ(out.m_fV0, 0.0f);
    const CCanvasZoomWindow beyond = whole.Zoom(QPointF(180, 90), QPointF(180, 0));
    EXPECT_FLOAT_EQ(beyond.m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(beyond.m_fU0, 0.0f);
    EXPECT_FLOAT_EQ(beyond.m_fV0, 0.0f);
}

TEST(CanvasGeometryTest, RectangleMetricsAreTwoToOneInsideTheDisplay)
{
    struct Case
    {
        QPointF start;
        QPointF end;
        QPointF topLeft;
        float size;
    };
    // Display 200 x 100.
    const Case cases[] = {
        {{20, 10}, {100, 50}, {20, 10}, 40.0f},  // down and right
        {{100, 60}, {20, 20}, {20, 20}, 40.0f},  // up and left: ends at the start point
        {{100, 20}, {20, 60}, {20, 20}, 40.0f},  // down and left
        {{30, 60}, {0, 20}, {0, 45}, 15.0f},     // would cross the left edge: shrunk to touch it
        {{180, 10}, {190, 60}, {180, 10}, 10.0f}, // would cross the right edge
        {{50, 40}, {150, 40}, {50, 40}, 0.0f},   // no vertical extent
    };
    const CCanvasGeometry geometry(200, 100, CCanvasZoomWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y() << " to "
                                        << c.end.x() << "," << c.end.y());
        QPointF topLeft;
        float size = -1.0f;
        geometry.GetCanvasRectangleMetrics(c.start, c.end, topLeft, size);
        EXPECT_NEAR(topLeft.x(), c.topLeft.x(), 1e-4);
        EXPECT_NEAR(topLeft.y(), c.topLeft.y(), 1e-4);
        EXPECT_NEAR(size, c.size, 1e-4f);
        EXPECT_GE(topLeft.x(), 0.0);
        EXPECT_LE(topLeft.x() + 2.0 * size, 200.0 + 1e-4);
    }
}

TEST(CanvasGeometryTest, RectangleZoomShowsTheRectangleOrChangesNothing)
{
    const CCanvasGeometry geometry(200, 100, Window(0.5f, 0.5f, 0.5f));
    CCanvasZoomWindow result;
    EXPECT_TRUE(geometry.RectangleZoom(QPointF(20, 10), QPointF(100, 50), result));
    EXPECT_FLOAT_EQ(result.m_fU0, 0.5f + 20.0f / 200.0f * 0.5f);
    EXPECT_FLOAT_EQ(result.m_fV0, 0.5f + 10.0f / 100.0f * 0.5f);
    EXPECT_FLOAT_EQ(result.m_fScale, 40.0f / 100.0f * 0.5f);
    EXPECT_FALSE(geometry.RectangleZoom(QPointF(20, 10), QPointF(20, 10), result)); // a click
    EXPECT_EQ(result, Window(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(geometry.RectangleZoom(QPointF(20, 10), QPointF(120, 10), result)); // flat
    EXPECT_EQ(result, Window(0.5f, 0.5f, 0.5f));
}

TEST(CanvasGeometryTest, RepeatedZoomsStopAtTheSmallestWindow)
{
    const float smallest = CCanvasGeometry::sm_fMinimumScale;
    const auto valid = [](const CCanvasZoomWindow& w, const CCanvasGeometry& g) {
        return w.m_fScale > 0.0f && w.m_fScale <= 1.0f && w.m_fU0 >= 0.0f && w.m_fV0 >= 0.0f &&
               w.m_fU0 <= 1.0f - w.m_fScale && w.m_fV0 <= 1.0f - w.m_fScale &&
               std::isfinite(g.MapSize().width()) && std::isfinite(g.MapOrigin().x()) &&
               g.LongitudeGuideX(0) > std::numeric_limits<int>::min();
    };
    // Five strong zoom drags on a 200 x 100 canvas; the point under the press stays put.
    CCanvasZoomWindow window;
    for (int i = 0; i < 5; ++i) {
        const CCanvasGeometry before(200, 100, window);
        window = before.Zoom(QPointF(150, 30), QPointF(150, 100000));
        const CCanvasGeometry after(200, 100, window);
        EXPECT_TRUE(valid(window, after)) << "drag " << i;
        EXPECT_NEAR(after.PointerToMap({151, 33}).m_fU, before.PointerToMap({151, 33}).m_fU,
                    1e-5f);
    }
    EXPECT_FLOAT_EQ(window.m_fScale, smallest);

    // Rectangles one pixel high: the smallest window about the rectangle's centre.
    window = Window(0.5f, 0.25f, 0.5f);
    for (int i = 0; i < 3; ++i) {
        const float s = window.m_fScale;
        const float centreU = window.m_fU0 + 21.0f / 200.0f * s; // rectangle 20..22 x 10..11
        const float centreV = window.m_fV0 + 10.5f / 100.0f * s;
        ASSERT_TRUE(CCanvasGeometry(200, 100, window).RectangleZoom({20, 10}, {22, 11}, window));
        EXPECT_TRUE(valid(window, CCanvasGeometry(200, 100, window))) << "rectangle " << i;
        if (window.m_fScale == smallest) {
            EXPECT_NEAR(window.m_fU0 + 0.5f * smallest, centreU, 1e-6f);
            EXPECT_NEAR(window.m_fV0 + 0.5f * smallest, centreV, 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(window.m_fScale, smallest);
}

TEST(CanvasGeometryTest, GuidesFollowTheZoomWindow)
{
    // Whole map on 646 x 323: guides at u = 0, 0.25, 0.5, 0.75 and the last column.
    const CCanvasGeometry whole(646, 323, CCanvasZoomWindow());
    EXPECT_EQ(whole.LongitudeGuideX(0), 0);   // int(-0.5) truncates toward zero
    EXPECT_EQ(whole.LongitudeGuideX(1), 161); // int(161.5 - 0.5)
    EXPECT_EQ(whole.LongitudeGuideX(2), 322);
    EXPECT_EQ(whole.LongitudeGuideX(3), 484); // int(484.5 - 0.5)
    EXPECT_EQ(whole.LongitudeGuideX(4), 644); // int(646 - 1.5)
    EXPECT_EQ(whole.GuideTop(), 0);
    EXPECT_EQ(whole.GuideBottom(), 322);
    EXPECT_EQ(whole.HorizonY(), 161);
    EXPECT_EQ(whole.GuideLeft(), 0);
    EXPECT_EQ(whole.GuideRight(), 645);
    // Zoomed to the map's right half, lower half, on a widget with a 10-pixel bar above.
    const CCanvasGeometry zoomed(400, 220, Window(0.5f, 0.5f, 0.5f)); // L 0, T 10, hi 200
    EXPECT_EQ(zoomed.LongitudeGuideX(2), static_cast<int>(-400.0f + 400.0f - 0.5f)); // 0
    EXPECT_EQ(zoomed.LongitudeGuideX(3), static_cast<int>(-400.0f + 600.0f - 0.5f)); // 199
    EXPECT_EQ(zoomed.HorizonY(), static_cast<int>(10.0f - 200.0f + 200.0f - 0.5f)); // 9
    EXPECT_EQ(zoomed.GuideTop(), -190);
    EXPECT_EQ(zoomed.GuideBottom(), -190 + 400 - 1);
}

TEST(CanvasGeometryTest, OverlayAndPreviewPositions)
{
    const CCanvasGeometry geometry(420, 200, Window(0.25f, 0.0f, 0.5f)); // L 10, T 0, hi 200
    EXPECT_EQ(geometry.PainterDisplayRect(), QRect(10, 0, 400, 200));
    // A test point at longitude pi (u 0.5 on the display), latitude pi / 4.
    EXPECT_EQ(geometry.TestPointPosition(kPi, kPi / 4.0f), QPoint(209, 99));
    EXPECT_EQ(geometry.PreviewRect(0.0f, 0.0f, 1.0f), QRect(10, 0, 400, 200));
    EXPECT_EQ(geometry.PreviewRect(-12.0f, 7.0f, 1.0f), QRect(-2, 7, 400, 200));
    // Dragging down by half the display height doubles the preview about the press point.
    float m = 0.0f;
    float o = 0.0f;
    float t = 1.0f;
    geometry.ZoomPreview(QPointF(100, 40), QPointF(100, 140), m, o, t);
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FLOAT_EQ(m, -100.0f);
    EXPECT_FLOAT_EQ(o, -40.0f);
    EXPECT_EQ(geometry.PreviewRect(m, o, t), QRect(-90, -40, 800, 400));
}

TEST(CanvasGeometryTest, HostColumnShiftForAnyRotation)
{
    struct Case
    {
        float degrees;
        int width;
        int shift;
        bool finite;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 400, 0, true},      {90.0f, 400, 100, true},   {180.0f, 400, 200, true},
        {359.99f, 400, 399, true}, {-90.0f, 400, 300, true},  {450.0f, 400, 100, true},
        {720.0f, 400, 0, true},    {-450.0f, 400, 300, true}, {90.0f, 0, 0, true},
        {90.0f, -4, 0, true},      {std::nanf(""), 400, 0, false}, {inf, 400, 0, false},
        {-inf, 400, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, width " << c.width);
        bool finite = !c.finite;
        EXPECT_EQ(CCanvasGeometry::HostColumnShift(c.degrees, c.width, finite), c.shift);
        EXPECT_EQ(finite, c.finite);
    }
    for (const float huge : {1e30f, -1e30f, 3.4e38f, -3.4e38f}) {
        bool finite = false;
        const int shift = CCanvasGeometry::HostColumnShift(huge, 646, finite);
        EXPECT_TRUE(finite);
        EXPECT_GE(shift, 0);
        EXPECT_LT(shift, 646);
    }
}
