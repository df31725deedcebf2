/*
 * Tests two image-based button strips by sending mouse and help events and reading back signals,
 * item flags and drawn pixels. Each fixture writes a base image and a sheet of looks, fills an
 * item array and hands both to the strip. The strip works on that same array, so tests change
 * items directly and see flags change in it, and the array must outlive the strip. The single
 * strip keeps one current item, while the multi strip switches items on and off by key. Presses
 * and moves are tested at a shifted position, but help events are not.
 */
#include "KitTestSupport.h"

#include "kit/CMultiToggleButtonStrip.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// The colours all differ, so a single pixel tells which look was drawn. g_colCover is in none of
// the images; the strip itself has to paint it.
const QColor g_colBase(100, 100, 100);
const QColor g_colHover(200, 0, 0);
const QColor g_colSelected(0, 200, 0);
const QColor g_colHoverSelected(0, 0, 200);
const QColor g_colCover(30, 30, 30);

// Three 28-pixel buttons side by side; the sheet stacks hover, selected and hover-over-selected
// at y = 0, 28 and 56.
class SingleStripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = m_images.Write("base.png", QSize(84, 28), {{QRect(0, 0, 84, 28), g_colBase}});
        m_sheet = m_images.Write("sheet.png", QSize(84, 84),
                                 {{QRect(0, 0, 84, 28), g_colHover},
                                  {QRect(0, 28, 84, 28), g_colSelected},
                                  {QRect(0, 56, 84, 28), g_colHoverSelected}});
        for (unsigned i = 0; i < 3; ++i) {
            CSingleToggleButtonStripItem& item = m_items[i];
            item = CSingleToggleButtonStripItem();
            item.m_nX = 28 * i;
            item.m_nWidth = 28;
            item.m_nHeight = 28;
            // The sheet's columns line up with the strip, so all looks of a button share its x (0,
            // 28 or 56) and differ only in y.
            item.m_nSelectedX = item.m_nHoverX = item.m_nHoverSelectedX = static_cast<int>(28 * i);
            item.m_nSelectedY = 28;
            item.m_nHoverY = 0;
            item.m_nHoverSelectedY = 56;
            // Events are 256, 257 and 258, so tests get the index back by subtracting 256.
            item.m_nEventId = 256 + static_cast<int>(i);
            item.m_bActive = true;
            // Starts as true so that a test can see the constructor clear it.
            item.m_bHover = true;
        }
        m_items[0].m_pszToolTip = "Select";
        // The middle button is inactive, with an active one on either side.
        m_items[1].m_bActive = false;
        m_strip = std::make_unique<CSingleToggleButtonStrip>(nullptr, QPoint(3, 4), m_base.c_str(),
                                                             m_sheet.c_str(), m_items, 3);
        // This overload switches the strip as a whole; the one taking an index switches a single
        // item.
        m_strip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    }

    // Samples x = 14, 42 or 70 at y = 14, well inside the button and away from the frame that the
    // inactive cover leaves free.
    QColor Centre(unsigned item) { return ColourAt(m_strip.get(), QPoint(14 + 28 * item, 14)); }

    TestImages m_images;
    std::string m_base;
    std::string m_sheet;
    // Declared before m_strip so that it is destroyed after the strip that uses it.
    CSingleToggleButtonStripItem m_items[3];
    std::unique_ptr<CSingleToggleButtonStrip> m_strip;
};

TEST_F(SingleStripFixture, ConstructionTakesTheBaseImageSizeAndClearsHover)
{
    EXPECT_EQ(m_strip->pos(), QPoint(3, 4));
    EXPECT_EQ(m_strip->size(), QSize(84, 28));
    EXPECT_EQ(m_strip->sizeHint(), QSize(84, 28));
    EXPECT_EQ(m_strip->m_rcStrip, QRect(3, 4, 84, 28));
    EXPECT_EQ(m_strip->focusPolicy(), Qt::NoFocus);
    for (const auto& item : m_items)
        EXPECT_FALSE(item.m_bHover);
}

TEST_F(SingleStripFixture, PressesHitOnlyActiveButtonsInsideTheirEdges)
{
    struct Case
    {
        const char* name;
        QPoint local;
        Qt::MouseButton button;
        int expectedEvent; // 0: nothing raised
    };
    // Presses are tested at (x - 1, y - 3), and a point on an edge is outside. So (29, 5) becomes
    // (28, 2), on the line between the first two buttons, (1, 13) becomes (0, 10), on the left
    // edge, and (11, 31) becomes (10, 28), on the bottom edge. (60, 13) becomes (59, 10), inside
    // the third button, which spans 56 to 84.
    const Case cases[] = {
        {"inside first, tested as (10, 10)", {11, 13}, Qt::LeftButton, 256},
        {"right edge of first, tested as (28, 2)", {29, 5}, Qt::LeftButton, 0},
        {"left edge of first", {1, 13}, Qt::LeftButton, 0},
        {"above the strip after the shift", {11, 2}, Qt::LeftButton, 0},
        {"bottom edge", {11, 31}, Qt::LeftButton, 0},
        {"inactive second button", {40, 13}, Qt::LeftButton, 0},
        {"third button", {60, 13}, Qt::LeftButton, 258},
        {"right button", {60, 13}, Qt::RightButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 1 is inactive, so no press can select it. A miss leaves the 1 in place, and a hit
        // changes it to 0 or 2.
        m_strip->m_nCurrentItem = 1;
        QSignalSpy raised(m_strip.get(), &CSingleToggleButtonStrip::itemEventRaised);
        QTest::mousePress(m_strip.get(), c.button, Qt::NoModifier, c.local);
        if (c.expectedEvent == 0) {
            EXPECT_EQ(raised.count(), 0);
            EXPECT_EQ(m_strip->m_nCurrentItem, 1);
        } else {
            ASSERT_EQ(raised.count(), 1);
            EXPECT_EQ(raised.at(0).at(0).toInt(), c.expectedEvent);
            EXPECT_EQ(m_strip->m_nCurrentItem, c.expectedEvent - 256);
        }
    }
}

TEST_F(SingleStripFixture, PressCarriesModifiersAndIgnoresStripWideActiveFlag)
{
    // Only the item's own flag decides whether a press counts. The strip as a whole is off here,
    // yet the third button still raises 258 and becomes current.
    m_strip->SetActive(false, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    std::vector<std::pair<int, Qt::KeyboardModifiers>> raised;
    QObject::connect(m_strip.get(), &CSingleToggleButtonStrip::itemEventRaised,
                     [&](int event, Qt::KeyboardModifiers modifiers) {
                         raised.emplace_back(event, modifiers);
                     });
    QTest::mousePress(m_strip.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 13));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, 258);
    EXPECT_EQ(raised[0].second, Qt::ShiftModifier);
    EXPECT_EQ(m_strip->m_nCurrentItem, 2);
}

TEST_F(SingleStripFixture, HiddenFootprintIgnoresPressesAndShowsOnlyBackground)
{
    m_strip->m_bHideButMaintainFootprint = true;
    QSignalSpy raised(m_strip.get(), &CSingleToggleButtonStrip::itemEventRaised);
    // The same point raises 256 when the strip is not hidden, so the silence comes from the flag.
    QTest::mousePress(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    EXPECT_EQ(raised.count(), 0);
    EXPECT_EQ(Centre(0), m_strip->palette().color(m_strip->backgroundRole()));
    EXPECT_EQ(m_strip->size(), QSize(84, 28));
}

TEST_F(SingleStripFixture, DrawsCurrentHoverAndInactiveLooks)
{
    m_strip->m_nCurrentItem = 0;
    EXPECT_EQ(Centre(0), g_colSelected);
    EXPECT_EQ(Centre(1), g_colCover);
    // The inactive cover leaves a one-pixel frame of the base image.
    EXPECT_EQ(ColourAt(m_strip.get(), QPoint(28, 0)), g_colBase);
    EXPECT_EQ(Centre(2), g_colBase);

    // The current button under the mouse gets the combined look. Once the mouse moves on, it falls
    // back to the plain selected look.
    SendMouseMove(m_strip.get(), QPoint(11, 13));
    EXPECT_EQ(Centre(0), g_colHoverSelected);
    SendMouseMove(m_strip.get(), QPoint(60, 13));
    EXPECT_EQ(Centre(0), g_colSelected);
    EXPECT_EQ(Centre(2), g_colHover);
    // Hover over an inactive button shows its cover, not a hover look.
    SendMouseMove(m_strip.get(), QPoint(40, 13));
    EXPECT_EQ(Centre(1), g_colCover);

    // With this flag off the current button is drawn like the others: hover colour under the
    // mouse, base image otherwise.
    m_strip->m_bShowSelected = false;
    SendMouseMove(m_strip.get(), QPoint(11, 13));
    EXPECT_EQ(Centre(0), g_colHover);
    SendMouseMove(m_strip.get(), QPoint(60, 13));
    EXPECT_EQ(Centre(0), g_colBase);

    // In this mode the current button looks selected again. The third is still hovered from the
    // last move and keeps the plain hover look because it is not current.
    m_strip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_ALL);
    EXPECT_EQ(Centre(0), g_colSelected);
    EXPECT_EQ(Centre(2), g_colHover);

    // Switching the strip off leaves only the base image: the selected look, the hover and even
    // the inactive button's cover disappear.
    m_strip->SetActive(false, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(Centre(i), g_colBase);
}

TEST_F(SingleStripFixture, LeavingClearsHoverAndSetActiveItemCoversIt)
{
    SendMouseMove(m_strip.get(), QPoint(60, 13));
    EXPECT_TRUE(m_items[2].m_bHover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_strip.get(), &leave);
    EXPECT_FALSE(m_items[2].m_bHover);

    // Switches off the third item only. The strip stays active, so mouse tracking stays on until
    // the whole strip is switched off below.
    m_strip->SetActive(2u, false);
    EXPECT_FALSE(m_items[2].m_bActive);
    EXPECT_EQ(Centre(2), g_colCover);
    EXPECT_TRUE(m_strip->testAttribute(Qt::WA_MouseTracking));
    m_strip->SetActive(false, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // Without tracking, Qt delivers moves only while a mouse button is held, so an inactive strip
    // gets no plain hover moves.
    EXPECT_FALSE(m_strip->testAttribute(Qt::WA_MouseTracking));
}

TEST_F(SingleStripFixture, RepaintsOnlyWhenAHoverFlagChanges)
{
    m_strip->show();
    // The first paints after showing must be over before the counter is installed, or they would
    // be counted as well.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_strip.get()));
    QApplication::processEvents();
    PaintCounter counter(m_strip.get());
    // A repaint is due when the mouse enters the first button, leaves it for the second, and
    // enters the third. The last point, (1, 13), is tested at x = 0, an edge, so the third button
    // loses its hover and one more repaint follows. Moves within a button, such as (11, 13) to
    // (12, 13), cause none.
    const QPoint moves[] = {{11, 13}, {12, 13}, {40, 13}, {41, 14}, {60, 13}, {1, 13}};
    const int expected[] = {1, 0, 1, 0, 1, 1};
    for (size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        counter.m_nPaints = 0;
        SendMouseMove(m_strip.get(), moves[i]);
        // A paint queued by the move is delivered here, before the count is read.
        QApplication::processEvents();
        EXPECT_EQ(counter.m_nPaints, expected[i]);
    }
}

TEST_F(SingleStripFixture, ToolTipsComeFromTheItemUnderTheUnshiftedPosition)
{
    m_strip->show();
    // With the shift used for presses, (2, 2) would become (1, -1) and miss the first button. The
    // first button is asked twice to show that its tip returns after a button without text.
    struct Case
    {
        const char* name;
        QPoint pos;
        bool accepted;
        const char* text;
    };
    // The help position is not shifted: (2, 2) is inside the first button.
    const Case cases[] = {
        {"first button", {2, 2}, true, "Select"},
        {"button without text", {60, 13}, false, nullptr},
        {"first button again", {2, 2}, true, "Select"},
        {"outside every button", {0, 0}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHelpEvent help(QEvent::ToolTip, c.pos, m_strip->mapToGlobal(c.pos));
        // The event counts as handled in all cases; only its accepted flag tells whether a tip was
        // shown.
        EXPECT_TRUE(QApplication::sendEvent(m_strip.get(), &help));
        EXPECT_EQ(help.isAccepted(), c.accepted);
        if (c.accepted)
            EXPECT_EQ(QToolTip::text(), QString(c.text));
        else
            EXPECT_TRUE(ToolTipHides());
    }
}

TEST_F(SingleStripFixture, GetCurrentItemTestsThePointUnshifted)
{
    // 99 is no valid index, so reading 1 afterwards proves that the call wrote it.
    unsigned index = 99;
    // The second button is found although it is inactive; this lookup does not test the active
    // flag.
    EXPECT_EQ(m_strip->GetCurrentItem(QPoint(30, 5), &index), &m_items[1]);
    EXPECT_EQ(index, 1u);
    // x = 28 is the edge shared by the first two buttons and belongs to neither. Shifted to 27 it
    // would hit the first. The index pointer may be null.
    EXPECT_EQ(m_strip->GetCurrentItem(QPoint(28, 5), nullptr), nullptr);
    EXPECT_EQ(m_strip->GetCurrentItem(QPoint(-5, 5), nullptr), nullptr);
}

TEST(SingleStripTest, WithoutItemsOrImagesNothingHappens)
{
    TestImages images;
    const std::string base =
        images.Write("b.png", QSize(20, 10), {{QRect(0, 0, 20, 10), g_colBase}});
    // With a null array and a count of 0 the strip still takes its size from the base image and
    // draws it, but no press raises an event.
    CSingleToggleButtonStrip empty(nullptr, QPoint(0, 0), base.c_str(), base.c_str(), nullptr, 0);
    empty.SetActive(true, CSingleToggleButtonStrip::AM_SHOW_ALL);
    QSignalSpy raised(&empty, &CSingleToggleButtonStrip::itemEventRaised);
    SendMouseMove(&empty, QPoint(5, 5));
    QTest::mousePress(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(raised.count(), 0);
    EXPECT_EQ(ColourAt(&empty, QPoint(5, 5)), g_colBase);

    CSingleToggleButtonStrip broken(nullptr, QPoint(0, 0), ":/no/such.png", ":/no/such.png",
                                    nullptr, 0);
    // A base image that cannot be loaded gives an empty widget, and grabbing that yields a null
    // pixmap.
    EXPECT_EQ(broken.size(), QSize(0, 0));
    EXPECT_TRUE(broken.grab().isNull());
}

// Two 20-pixel toggles; the sheet stacks hover-off, on and hover-on at y = 0, 20 and 40.
class MultiStripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = m_images.Write("base.png", QSize(40, 20), {{QRect(0, 0, 40, 20), g_colBase}});
        m_sheet = m_images.Write("sheet.png", QSize(40, 60),
                                 {{QRect(0, 0, 40, 20), g_colHover},
                                  {QRect(0, 20, 40, 20), g_colSelected},
                                  {QRect(0, 40, 40, 20), g_colHoverSelected}});
        for (unsigned i = 0; i < 2; ++i) {
            CMultiToggleButtonStripItem& item = m_items[i];
            item = CMultiToggleButtonStripItem();
            item.m_nX = 20 * i;
            item.m_nWidth = 20;
            item.m_nHeight = 20;
            // m_nHoverY is not set; the hover look lies at y = 0 in the sheet and is found with
            // the default value.
            item.m_nOnX = item.m_nHoverX = item.m_nHoverOnX = static_cast<int>(20 * i);
            item.m_nOnY = 20;
            item.m_nHoverOnY = 40;
            item.m_nEventId = 300 + static_cast<int>(i);
            // Keys equal indices here, which a click relies on to find the item to switch.
            item.m_nKey = i;
        }
        m_items[1].m_pszToolTip = "Pause";
        m_strip = std::make_unique<CMultiToggleButtonStrip>(nullptr, QPoint(0, 0), m_base.c_str(),
                                                            m_sheet.c_str(), m_items, 2);
        m_strip->SetActive(true);
    }

    // Samples (5, 5) or (25, 5), above the lock icon drawn from (11, 10), so the look can also be
    // read while the strip is locked.
    QColor Centre(unsigned item) { return ColourAt(m_strip.get(), QPoint(5 + 20 * item, 5)); }

    TestImages m_images;
    std::string m_base;
    std::string m_sheet;
    CMultiToggleButtonStripItem m_items[2];
    std::unique_ptr<CMultiToggleButtonStrip> m_strip;
};

TEST_F(MultiStripFixture, PressesToggleOnlyWhileActiveAndUnlocked)
{
    struct Case
    {
        const char* name;
        bool active;
        bool locked;
        QPoint local;
        Qt::MouseButton button;
        int expectedEvent; // 0: nothing raised
    };
    // x = 21 is tested as 20, the edge between the two toggles, and so hits neither. Unlike in the
    // single strip, a press here also needs the strip as a whole to be active.
    const Case cases[] = {
        {"first toggle", true, false, {11, 13}, Qt::LeftButton, 300},
        {"second toggle", true, false, {31, 13}, Qt::LeftButton, 301},
        {"between the toggles", true, false, {21, 13}, Qt::LeftButton, 0},
        {"right button", true, false, {11, 13}, Qt::RightButton, 0},
        {"locked", true, true, {11, 13}, Qt::LeftButton, 0},
        {"inactive", false, false, {11, 13}, Qt::LeftButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Presses flip flags in this shared array, so every case starts with both off.
        m_items[0].m_bOn = m_items[1].m_bOn = false;
        m_strip->SetActive(c.active);
        m_strip->Lock(c.locked);
        QSignalSpy raised(m_strip.get(), &CMultiToggleButtonStrip::itemEventRaised);
        bool stateAtSignal = false;
        QObject::connect(m_strip.get(), &CMultiToggleButtonStrip::itemEventRaised,
                         m_strip.get(), [&](int event) {
                             // Reads the state from inside the signal: the item must already be
                             // switched when the event is raised, so that receivers see the new
                             // value.
                             stateAtSignal = m_strip->GetState(static_cast<unsigned>(event - 300));
                         });
        QTest::mousePress(m_strip.get(), c.button, Qt::NoModifier, c.local);
        if (c.expectedEvent == 0) {
            EXPECT_EQ(raised.count(), 0);
            EXPECT_FALSE(m_items[0].m_bOn || m_items[1].m_bOn);
        } else {
            ASSERT_EQ(raised.count(), 1);
            EXPECT_EQ(raised.at(0).at(0).toInt(), c.expectedEvent);
            EXPECT_TRUE(stateAtSignal);
            EXPECT_TRUE(m_items[c.expectedEvent - 300].m_bOn);
        }
        // Removes this case's lambda, which refers to stateAtSignal. Left connected, it would run
        // in the next case with a reference to a variable that no longer exists.
        m_strip->disconnect(m_strip.get());
    }
}

TEST_F(MultiStripFixture, AClickTogglesTheItemWhoseKeyIsTheClickedIndex)
{
    // Clicking the second toggle looks for key 1. With its key set to 5 no item matches, so the
    // event is raised but nothing is switched.
    m_items[1].m_nKey = 5;
    QSignalSpy raised(m_strip.get(), &CMultiToggleButtonStrip::itemEventRaised);
    QTest::mousePress(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 13));
    EXPECT_EQ(raised.count(), 1);
    EXPECT_FALSE(m_items[1].m_bOn);

    // With the first item keyed 1, a click on the second toggles the first.
    m_items[0].m_nKey = 1;
    QTest::mousePress(m_strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 13));
    EXPECT_TRUE(m_items[0].m_bOn);
    EXPECT_FALSE(m_items[1].m_bOn);
}

TEST_F(MultiStripFixture, StateAccessByKey)
{
    // SetState and ToggleState return the resulting state, not success: setting key 0 to false
    // answers false, and toggling key 1, which is on, also answers false.
    EXPECT_TRUE(m_strip->SetState(1, true));
    EXPECT_TRUE(m_strip->GetState(1));
    EXPECT_FALSE(m_strip->SetState(0, false));
    EXPECT_FALSE(m_strip->ToggleState(1));
    EXPECT_TRUE(m_strip->ToggleState(0));
    EXPECT_TRUE(m_items[0].m_bOn);
    // Unknown keys answer false and change nothing.
    EXPECT_FALSE(m_strip->SetState(7, true));
    EXPECT_FALSE(m_strip->ToggleState(7));
    EXPECT_FALSE(m_strip->GetState(7));
    EXPECT_TRUE(m_items[0].m_bOn);
    EXPECT_FALSE(m_items[1].m_bOn);
}

TEST_F(MultiStripFixture, DrawsOnHoverAndLockLooks)
{
    TestImages lockImages;
    m_items[0].m_bOn = true;
    EXPECT_EQ(Centre(0), g_colSelected);
    EXPECT_EQ(Centre(1), g_colBase);
    SendMouseMove(m_strip.get(), QPoint(11, 13));
    EXPECT_EQ(Centre(0), g_colHoverSelected);
    SendMouseMove(m_strip.get(), QPoint(31, 13));
    EXPECT_EQ(Centre(1), g_colHover);

    // Locked: no hover looks, and the lock icon at (11, 10).
    m_strip->Lock(true);
    // The mouse is still over the second toggle from the last move, but locking removes its hover
    // look. The on state of the first stays visible.
    EXPECT_EQ(Centre(1), g_colBase);
    EXPECT_EQ(Centre(0), g_colSelected);
    EXPECT_FALSE(m_strip->m_pixLock.isNull());
    const QImage locked = m_strip->grab().toImage();
    const QImage lockIcon = m_strip->m_pixLock.toImage();
    // A point in the middle of the icon's second-lowest row; adding (11, 10) gives its place in
    // the strip.
    const QPoint solid(lockIcon.width() / 2, lockIcon.height() - 2);
    EXPECT_EQ(locked.pixelColor(QPoint(11, 10) + solid), lockIcon.pixelColor(solid));

    // Inactive: the base image and the lock only.
    m_strip->SetActive(false);
    // The first item is still on, but an inactive strip does not draw that.
    EXPECT_EQ(Centre(0), g_colBase);
    EXPECT_EQ(locked.pixelColor(QPoint(11, 10) + solid),
              m_strip->grab().toImage().pixelColor(QPoint(11, 10) + solid));
}

TEST_F(MultiStripFixture, ToolTipsOfItemsWithAndWithoutText)
{
    m_strip->show();
    QHelpEvent withText(QEvent::ToolTip, QPoint(25, 5), m_strip->mapToGlobal(QPoint(25, 5)));
    EXPECT_TRUE(QApplication::sendEvent(m_strip.get(), &withText));
    EXPECT_TRUE(withText.isAccepted());
    EXPECT_EQ(QToolTip::text(), "Pause");

    // An item without text hides the tooltip but keeps the event.
    QHelpEvent noText(QEvent::ToolTip, QPoint(5, 5), m_strip->mapToGlobal(QPoint(5, 5)));
    // The single strip differs here: for a button without text it leaves the event unaccepted.
    EXPECT_TRUE(QApplication::sendEvent(m_strip.get(), &noText));
    EXPECT_TRUE(noText.isAccepted());
    EXPECT_TRUE(ToolTipHides());

    // x = 20 is the edge between the toggles, so no item is found and the event is not accepted.
    QHelpEvent outside(QEvent::ToolTip, QPoint(20, 5), m_strip->mapToGlobal(QPoint(20, 5)));
    EXPECT_TRUE(QApplication::sendEvent(m_strip.get(), &outside));
    EXPECT_FALSE(outside.isAccepted());
}

} // namespace
