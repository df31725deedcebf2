/*
 * Renders the picker's swatch and its display control offscreen with grab() and checks single
 * pixels, so no window has to be shown. Each state change is followed by a fresh grab, since an
 * image holds only what was painted when it was taken. Clicks are sent straight to the widget and
 * counted through a signal spy.
 */
#include "ColourPickerTestFakes.h"
#include "ImageTestSupport.h"

#include "colour/CColourDisplayCtrl.h"
#include "colour/CColourSwatch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(PickerSwatches, SolidAndGradientSourcesPaintInsideABlackFrame)
{
    FakeColourSource source;
    source.m_nSolid = 0x00336699ul;
    // QRect built from two points includes both corners, so (0, 0) to (19, 39) is 20 by 40.
    CColourSwatch swatch(nullptr, QRect(QPoint(0, 0), QPoint(19, 39)), source);
    EXPECT_EQ(swatch.size(), QSize(20, 40));
    QImage image = swatch.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 20), QColor(0x33, 0x66, 0x99)) << "0x00RRGGBB shows opaque";

    // The default gradient runs from black at the top row to white: 36 lines for 40 pixels.
    source.m_nMode = 1;
    image = swatch.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 37), QColor::fromRgb(static_cast<QRgb>(
                                            0xFF000000ul | source.m_cGradient.ColourFromPosition(35.0f / 36.0f))));
    EXPECT_EQ(image.pixelColor(10, 38), QColor(Qt::black));

    QSignalSpy clicks(&swatch, &CColourSwatch::itemEventRaised);
    SendMouse(&swatch, QEvent::MouseButtonPress, {5, 5});
    swatch.SetActive(false);
    SendMouse(&swatch, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(clicks.count(), 1) << "a disabled swatch ignores clicks";
}

TEST(PickerSwatches, DisplayControlCrossesOutNoColour)
{
    CColourDisplayCtrl display(nullptr, QRect(0, 0, 44, 44));
    ASSERT_TRUE(display.Startup(0xFF00FF00ul));
    QImage image = display.grab().toImage();
    EXPECT_EQ(image.pixelColor(22, 22), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(22, 5), QColor(Qt::black));
    display.ShowEnabled(true);
    image = display.grab().toImage();
    EXPECT_EQ(image.pixelColor(22, 22), QColor(Qt::green));
    display.CurrentNodeSolidColourChange(0xFFFF0000ul, true);
    EXPECT_EQ(display.GetCurrentNodeSolidColour(), 0xFF00FF00ul) << "read-only";
    EXPECT_EQ(display.GetCurrentNodeColourMode(), 0);
}
