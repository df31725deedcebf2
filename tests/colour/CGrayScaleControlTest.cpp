/*
 * Exercises the grey value bar against a recording colour source and a scaler with a settable
 * factor. A refresh pulls the grey from the source into the bar; mouse input turns a pointer
 * position into a grey and pushes it back as changes marked live or final. Bars are made in both
 * orientations, since the longer side decides which axis is read. A bar writes to its source only
 * after a first RefreshFromSource(), so the tests that expect changes refresh before sending
 * input.
 */
#include "GradientToolFakes.h"

#include "colour/CGrayScaleControl.h"
#include "kit/ZarimLook.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <memory>

namespace {

// Source and scaler are passed on by reference, so the callers declare them before the bar and
// they outlive it.
std::unique_ptr<CGrayScaleControl> MakeBar(const QRect& rect, RecordingColourSource& source,
                                           IDisplayValueScaler& scaler, bool live)
{
    auto bar = std::make_unique<CGrayScaleControl>(nullptr, rect, source, scaler, live);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(bar->Startup());
    return bar;
}

TEST(GrayScaleControl, OrientationAndValueRectangle)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    // The luminosity picker's 460 x 50 bar, the falloff editor's 45 x 284 bar, a square one.
    auto wide = MakeBar(QRect(QPoint(0, 0), QPoint(459, 49)), source, scaler, false);
    EXPECT_FALSE(wide->IsVertical());
    // The rectangle is inset by 10 at the sides and 4 at top and bottom, leaving 440 x 42 of the
    // 460 x 50 widget.
    EXPECT_EQ(wide->GetValueRect(), QRect(QPoint(10, 4), QPoint(449, 45)));
    EXPECT_TRUE(wide->hasMouseTracking());
    auto tall = MakeBar(QRect(QPoint(4, 32), QPoint(48, 315)), source, scaler, true);
    EXPECT_TRUE(tall->IsVertical());
    // Relative to the bar itself: its offset of (4, 32) in the parent plays no part.
    EXPECT_EQ(tall->GetValueRect(), QRect(QPoint(6, 3), QPoint(39, 280)));
    auto square = MakeBar(QRect(0, 0, 60, 60), source, scaler, false);
    // Equal sides count as horizontal; a vertical bar has to be taller than wide.
    EXPECT_FALSE(square->IsVertical());
}

TEST(GrayScaleControl, PointerPositionBecomesAnOpaqueGrey)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto wide = MakeBar(QRect(0, 0, 460, 50), source, scaler, false);
    auto tall = MakeBar(QRect(0, 0, 45, 284), source, scaler, false);
    struct Case
    {
        CGrayScaleControl* bar;
        int along;
        unsigned grey;
    };
    // Horizontal: span 440 from x 10; vertical: span 278 from y 3, white at the top.
    const Case cases[] = {
        {wide.get(), -20, 0},   {wide.get(), 10, 0},     {wide.get(), 230, 127},
        {wide.get(), 449, 254}, {wide.get(), 450, 255},  {wide.get(), 900, 255},
        {tall.get(), -5, 255},  {tall.get(), 3, 255},    {tall.get(), 142, 127},
        {tall.get(), 281, 0},   {tall.get(), 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.along);
        const QPoint point = c.bar->IsVertical() ? QPoint(20, c.along) : QPoint(c.along, 20);
        c.bar->UpdateValueFromPos(EventPos(point));
        EXPECT_EQ(c.bar->GetCurrentColour(), Grey(c.grey));
    }
    // Not live: the pointer rule alone sends nothing.
    EXPECT_TRUE(source.m_vecChanges.empty());
}

TEST(GrayScaleControl, DisplayedNumberIsTheScaledGrey)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto bar = MakeBar(QRect(0, 0, 460, 50), source, scaler, false);
    struct Case
    {
        float factor;
        unsigned grey;
        const char* text;
    };
    // The number is grey / 255 * factor rounded up: 128 at factor 100 is 50.2 and shows 51, and
    // grey 1 shows 1 rather than 0. A whole result stays as it is, as with 3 at 2550, which is 30.
    for (const Case& c : {Case{100.0f, 128, "51"}, Case{100.0f, 127, "50"}, Case{100.0f, 1, "1"},
                          Case{100.0f, 0, "0"}, Case{100.0f, 255, "100"}, Case{1.0f, 200, "1"},
                          Case{1.0f, 100, "1"}, Case{20.0f, 64, "6"}, Case{2550.0f, 3, "30"}}) {
        SCOPED_TRACE(c.text);
        // Changed on the scaler the bar already holds, so the bar has to ask it again instead of
        // keeping the factor it started with.
        scaler.m_fFactor = c.factor;
        source.m_nSolid = Grey(c.grey);
        bar->RefreshFromSource(source);
        EXPECT_EQ(bar->GetDisplayText().toStdString(), c.text);
    }
}

TEST(GrayScaleControl, GradientSourcesShowTheirLastUsedPeg)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto bar = MakeBar(QRect(0, 0, 460, 50), source, scaler, false);
    source.m_nSolid = Grey(10);
    source.m_nLastPeg = 0x00404040ul;
    bar->RefreshFromSource(source);
    EXPECT_EQ(bar->GetCurrentColour(), Grey(10));
    // Mode 0 shows the solid colour, mode 1 the last used peg, whose value is taken over
    // unchanged, zero top byte included.
    source.m_nMode = 1;
    bar->RefreshFromSource(source);
    EXPECT_EQ(bar->GetCurrentColour(), 0x00404040ul);
    // Refreshing only reads; a write back here would turn every refresh into a change of the
    // source.
    EXPECT_TRUE(source.m_vecChanges.empty());

    // A release writes through the solid-colour change like any other source.
    Press(bar.get(), QPoint(230, 20));
    Release(bar.get(), QPoint(230, 20));
    ASSERT_EQ(source.m_vecChanges.size(), 1u);
    EXPECT_EQ(source.m_vecChanges[0].m_nColour, Grey(127));
    EXPECT_TRUE(source.m_vecChanges[0].m_bFinal);
}

TEST(GrayScaleControl, WithoutLiveUpdatesADragChangesTheSourceOnceOnRelease)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto bar = MakeBar(QRect(0, 0, 460, 50), source, scaler, false);
    bar->RefreshFromSource(source);
    Press(bar.get(), QPoint(10, 20));
    Move(bar.get(), QPoint(100, 20));
    Move(bar.get(), QPoint(230, 20));
    EXPECT_TRUE(source.m_vecChanges.empty());
    EXPECT_EQ(bar->GetCurrentColour(), Grey(127));
    EXPECT_EQ(bar->GetDisplayText().toStdString(), "50");
    // The release commits the grey of the last move and ignores its own point: x 300 would have
    // given 168, yet 127 is sent.
    Release(bar.get(), QPoint(300, 20));
    ASSERT_EQ(source.m_vecChanges.size(), 1u);
    EXPECT_EQ(source.m_vecChanges[0].m_nColour, Grey(127));
    EXPECT_TRUE(source.m_vecChanges[0].m_bFinal);

    // Moves after the release, and presses of other buttons, change nothing.
    Move(bar.get(), QPoint(400, 20));
    SendMouse(bar.get(), QEvent::MouseButtonPress, QPoint(400, 20), Qt::RightButton);
    SendMouse(bar.get(), QEvent::MouseButtonRelease, QPoint(400, 20), Qt::RightButton);
    EXPECT_EQ(source.m_vecChanges.size(), 1u);
    EXPECT_EQ(bar->GetCurrentColour(), Grey(127));
}

TEST(GrayScaleControl, LiveUpdatesSendEveryStepAndOneFinalRelease)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto bar = MakeBar(QRect(0, 0, 45, 284), source, scaler, true);
    bar->RefreshFromSource(source);
    Press(bar.get(), QPoint(20, 3));
    Move(bar.get(), QPoint(20, 142));
    Release(bar.get(), QPoint(20, 142));
    // Press, move and release send one change each. The release repeats grey 127 because its final
    // flag is what tells the source that the drag is over.
    ASSERT_EQ(source.m_vecChanges.size(), 3u);
    EXPECT_EQ(source.m_vecChanges[0].m_nColour, Grey(255));
    EXPECT_FALSE(source.m_vecChanges[0].m_bFinal);
    EXPECT_EQ(source.m_vecChanges[1].m_nColour, Grey(127));
    EXPECT_FALSE(source.m_vecChanges[1].m_bFinal);
    EXPECT_EQ(source.m_vecChanges[2].m_nColour, Grey(127));
    EXPECT_TRUE(source.m_vecChanges[2].m_bFinal);
}

TEST(GrayScaleControl, InputBeforeTheFirstRefreshReachesNoSource)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto bar = MakeBar(QRect(0, 0, 45, 284), source, scaler, true);
    // The bar is live, so after a refresh this press would already have sent a change.
    Press(bar.get(), QPoint(20, 50));
    Release(bar.get(), QPoint(20, 50));
    EXPECT_TRUE(source.m_vecChanges.empty());
}

TEST(GrayScaleControl, PaintsRampMarkerAndNumber)
{
    RecordingColourSource source;
    FixedScaler scaler(100.0f);
    auto wide = MakeBar(QRect(0, 0, 460, 50), source, scaler, false);
    // 51 is a fifth of 255, which puts the marker at 0.2 of the span and makes the number 20.
    source.m_nSolid = Grey(51);
    wide->RefreshFromSource(source);
    QImage image = wide->grab().toImage();
    // Background in the current grey; ramp black at x 0 to white at x 460.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(51, 51, 51));
    EXPECT_LT(image.pixelColor(12, 40).red(), 12);
    EXPECT_GT(image.pixelColor(446, 40).red(), 240);
    // Marker at x = 10 + (int)(440 * 0.2) = 98.
    EXPECT_EQ(image.pixelColor(98, 30), QColor(255, 127, 0));
    EXPECT_NE(image.pixelColor(96, 30), QColor(255, 127, 0));
    // "20" in white around the centre.
    bool white = false;
    // Glyph shapes depend on the font, so a single pure white pixel near the centre (230, 25) is
    // enough. The ramp is mid grey there and can't supply one.
    for (int x = 215; x < 245 && !white; ++x) {
        for (int y = 15; y < 35 && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(white);

    auto tall = MakeBar(QRect(0, 0, 45, 284), source, scaler, true);
    tall->RefreshFromSource(source);
    image = tall->grab().toImage();
    // Outside the value rectangle this bar keeps a fixed dark background, where the wide one took
    // on the current grey.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(30, 30, 30));
    EXPECT_GT(image.pixelColor(20, 4).red(), 240);
    EXPECT_LT(image.pixelColor(20, 279).red(), 12);
    // Marker at y = 280 - (int)(278 * 0.2) = 225.
    EXPECT_EQ(image.pixelColor(8, 225), QColor(255, 127, 0));
}

} // namespace
