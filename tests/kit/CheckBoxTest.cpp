/*
 * Tests the check box from construction through Startup, which builds the strip and the optional
 * label image, to clicks, locking and drawing. Clicks and mouse moves go to the strip, since that
 * child is the part that reacts and paints. The artwork tests compare its pixels with the kit's
 * bitmaps.
 */
#include "KitTestSupport.h"

#include "kit/CCheckBox.h"
#include "kit/CMultiToggleButtonStrip.h"
#include "kit/CStaticImage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The box's toggle: a click at local (11, 13) lands at (10, 10) inside the 20 x 20 item.
void ClickToggle(CCheckBox& box)
{
    // Needs a box that has been started: m_pStrip is null until Startup has run.
    QTest::mouseClick(box.m_pStrip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
}

// An empty label path yields no label image, so the toggle sits at the left edge and the minimum
// size is just its 20 x 20.
TEST(CheckBoxTest, ClickFlipsTheTickAndSignals)
{
    CCheckBox box(nullptr, QPoint(5, 7), "", "Soft edge");
    EXPECT_EQ(box.pos(), QPoint(5, 7));
    EXPECT_EQ(box.m_pStrip, nullptr);
    ASSERT_TRUE(box.Startup(false));
    EXPECT_EQ(box.m_pLabelImage, nullptr);
    EXPECT_EQ(box.m_pStrip->pos(), QPoint(0, 0));
    EXPECT_EQ(box.minimumSize(), QSize(20, 20));
    EXPECT_FALSE(box.IsChecked());
    EXPECT_STREQ(box.m_pItem->m_pszToolTip, "Soft edge");

    QSignalSpy clicked(&box, &CCheckBox::itemBoxClicked);
    bool stateAtSignal = false;
    // Samples the state from inside the signal, proving that the tick flips before listeners are
    // told.
    QObject::connect(&box, &CCheckBox::itemBoxClicked, [&] { stateAtSignal = box.IsChecked(); });
    ClickToggle(box);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(stateAtSignal);
    EXPECT_TRUE(box.IsChecked());
    ClickToggle(box);
    EXPECT_FALSE(box.IsChecked());

    // Setting the tick from code changes the state silently: the count stays at the two real
    // clicks.
    box.SetChecked(true);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(clicked.count(), 2);
}

// Either condition alone is enough to block a click. The boxes start ticked, so a wrongly accepted
// click would show as an unticked box as well as a signal.
TEST(CheckBoxTest, LockedOrInactiveBoxesIgnoreClicks)
{
    struct Case
    {
        const char* name;
        bool locked;
        bool active;
    };
    for (const Case& c : {Case{"locked", true, true}, Case{"inactive", false, false}}) {
        SCOPED_TRACE(c.name);
        CCheckBox box(nullptr, QPoint(0, 0), "", nullptr);
        ASSERT_TRUE(box.Startup(true));
        box.SetLocked(c.locked);
        box.SetActive(c.active);
        QSignalSpy clicked(&box, &CCheckBox::itemBoxClicked);
        ClickToggle(box);
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_TRUE(box.IsChecked());
        EXPECT_EQ(box.m_pStrip->m_bLocked, c.locked);
    }
}

// The 20 x 64 sheet stacks three 20 x 20 looks with 2-pixel gaps: hovered at y 0, hovered and
// ticked at 22, ticked at 44. The plain unticked look comes from the separate base image.
TEST(CheckBoxTest, DrawsTheKitArtwork)
{
    CCheckBox box(nullptr, QPoint(0, 0), "", nullptr);
    ASSERT_TRUE(box.Startup(false));
    const QImage base = QImage(":/res/Checkbox_Small.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage sheet =
        QImage(":/res/Checkbox_Small_Selected.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(base.size(), QSize(20, 20));
    ASSERT_EQ(sheet.size(), QSize(20, 64));
    auto look = [&] {
        return box.m_pStrip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(look(), base);
    box.SetChecked(true);
    EXPECT_EQ(look(), sheet.copy(0, 44, 20, 20));
    SendMouseMove(box.m_pStrip, QPoint(11, 13));
    EXPECT_EQ(look(), sheet.copy(0, 22, 20, 20));
    // No leave event was sent, so the box still counts as hovered and shows the top look instead
    // of the base image.
    box.SetChecked(false);
    EXPECT_EQ(look(), sheet.copy(0, 0, 20, 20));
    // Every look differs from the others.
    EXPECT_NE(base, sheet.copy(0, 0, 20, 20));
    EXPECT_NE(sheet.copy(0, 22, 20, 20), sheet.copy(0, 44, 20, 20));
}

TEST(CheckBoxTest, LabelImageSitsLeftOfTheToggle)
{
    TestImages images;
    const std::string label =
        images.Write("label.png", QSize(40, 9), {{QRect(0, 0, 40, 9), Qt::gray}});
    CCheckBox box(nullptr, QPoint(0, 0), label.c_str(), nullptr);
    ASSERT_TRUE(box.Startup(true));
    ASSERT_NE(box.m_pLabelImage, nullptr);
    // The 9-pixel label is centred against the 20-pixel toggle, 5.5 rounding to 6. The toggle
    // starts 3 pixels after the 40-pixel label, at 43, which makes the total width 63.
    EXPECT_EQ(box.m_pLabelImage->pos(), QPoint(0, 6));
    EXPECT_EQ(box.m_pStrip->pos(), QPoint(43, 0));
    EXPECT_EQ(box.minimumSize(), QSize(63, 20));
    EXPECT_TRUE(box.IsChecked());
}

// The coordinates differ from one another so that swapped constructor arguments would be noticed;
// position, size and the three sprite offsets must each land in their own fields.
TEST(CheckBoxTest, CustomSpritesComeFromTheLongConstructor)
{
    CCheckBox box(nullptr, QPoint(0, 0), "", ":res/Checkbox_Small.bmp",
                  ":res/Checkbox_Small_Selected.bmp", QPoint(2, 1), QPoint(16, 18), QPoint(1, 2),
                  QPoint(3, 4), QPoint(5, 6), "tip");
    ASSERT_TRUE(box.Startup(false));
    const CMultiToggleButtonStripItem& item = *box.m_pItem;
    EXPECT_EQ(item.m_nX, 2u);
    EXPECT_EQ(item.m_nY, 1u);
    EXPECT_EQ(item.m_nWidth, 16u);
    EXPECT_EQ(item.m_nHeight, 18u);
    EXPECT_EQ(QPoint(item.m_nOnX, item.m_nOnY), QPoint(1, 2));
    EXPECT_EQ(QPoint(item.m_nHoverX, item.m_nHoverY), QPoint(3, 4));
    EXPECT_EQ(QPoint(item.m_nHoverOnX, item.m_nHoverOnY), QPoint(5, 6));
    EXPECT_EQ(item.m_nEventId, 256);
    EXPECT_EQ(item.m_nKey, 0u);
    EXPECT_FALSE(item.m_bActive);
}

} // namespace
