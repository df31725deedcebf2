/*
 * Drives the kit's ready-made buttons with synthetic mouse events and checks size, tool tip,
 * signal count and look. Text buttons are themselves the clickable widget, while picture buttons
 * wrap a child strip that draws the image and takes the mouse, so those tests first fetch the
 * strip and send events there. Two tables of factories run the same checks over many button
 * classes, and the remaining tests take one class each for hiding, hovering, padding and
 * activation.
 */
#include "KitTestSupport.h"

#include "kit/CButtonsApply.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsCollapse.h"
#include "kit/CButtonsDelete.h"
#include "kit/CButtonsExpand.h"
#include "kit/CButtonsFitModel.h"
#include "kit/CButtonsGraph.h"
#include "kit/CButtonsNo.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsRender.h"
#include "kit/CButtonsResetCanvasZoom.h"
#include "kit/CButtonsSelect.h"
#include "kit/CButtonsSync.h"
#include "kit/CButtonsYes.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimPushButton.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// One row of the text button table. The factory returns the common base class, so a single loop
// can handle unrelated button types.
struct TextButtonCase
{
    const char* text;
    std::function<CSingleButtonQt*()> make;
    const char* signal;
};

// The member pointer's value is unused: it only lets the compiler deduce Button, and makes a
// misspelt signal name fail to compile. The spy needs the SIGNAL() string instead, because a typed
// pointer would differ for each class and could not sit in one table.
template <typename Button>
TextButtonCase TextCase(const char* text, void (Button::*)(), const char* signal)
{
    return {text, [] { return new Button(nullptr); }, signal};
}

TEST(TextButtonsTest, EveryTextButtonIsHundredPixelsWideAndSignalsOncePerClick)
{
    const TextButtonCase cases[] = {
        TextCase("Yes", &CButtonsYes::itemYesButtonPressed, SIGNAL(itemYesButtonPressed())),
        TextCase("No", &CButtonsNo::itemNoButtonPressed, SIGNAL(itemNoButtonPressed())),
        TextCase("OK", &CButtonsOK::itemOkButtonPressed, SIGNAL(itemOkButtonPressed())),
        TextCase("Cancel", &CButtonsCancel::itemCancelButtonPressed,
                 SIGNAL(itemCancelButtonPressed())),
        TextCase("Apply", &CButtonsApply::itemApplyButtonPressed,
                 SIGNAL(itemApplyButtonPressed())),
        TextCase("Browse", &CButtonsBrowse::itemBrowseButtonPressed,
                 SIGNAL(itemBrowseButtonPressed())),
        TextCase("Render", &CButtonsRender::itemRenderButtonPressed,
                 SIGNAL(itemRenderButtonPressed())),
        TextCase("Close", &CButtonsClose::itemCloseButtonPressed,
                 SIGNAL(itemCloseButtonPressed())),
        TextCase("Delete", &CButtonsDelete::itemDeleteButtonPressed,
                 SIGNAL(itemDeleteButtonPressed())),
        TextCase("Select", &CButtonsSelect::itemSelectButtonPressed,
                 SIGNAL(itemSelectButtonPressed())),
    };
    for (const TextButtonCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The buttons are made without a parent, so the test owns them and must delete them.
        std::unique_ptr<CSingleButtonQt> button(c.make());
        EXPECT_EQ(button->text(), c.text);
        // Equal minimum and maximum widths are what stop a layout from stretching the button; the
        // current width alone would not show that.
        EXPECT_EQ(button->width(), 100);
        EXPECT_EQ(button->minimumWidth(), 100);
        EXPECT_EQ(button->maximumWidth(), 100);
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->hasMouseTracking());
        QSignalSpy pressed(button.get(), c.signal);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(pressed.count(), 1);
    }
}

// Walks one button through disabled, hidden and shown again, beside a neighbour whose position
// reveals any change of footprint. Hiding here means disabling the button and darkening its text,
// not calling hide(), so the widget stays visible and the layout keeps its cell.
TEST(TextButtonsTest, HiddenLookKeepsTheFootprintAndColoursTheText)
{
    QWidget row;
    auto* layout = new CZarimGridLayout(&row);
    auto* ok = new CButtonsOK(nullptr);
    auto* cancel = new CButtonsCancel(nullptr);
    layout->addWidget(ok, 0, 0);
    layout->addWidget(cancel, 0, 1);
    row.show();
    QApplication::processEvents();
    // Read the places only after the events have run, when the layout has settled; they are the
    // reference for the comparison below.
    const QRect okPlace = ok->geometry();
    const QRect cancelPlace = cancel->geometry();

    // Before the hidden look was ever used SetActive leaves the text colour alone.
    ok->SetActive(false);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ok->styleSheet().isEmpty());
    ok->SetActive(true);

    QSignalSpy pressed(ok, &CButtonsOK::itemOkButtonPressed);
    ok->HideButMaintainFootprint(true);
    QApplication::processEvents();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(ok->hasMouseTracking());
    EXPECT_EQ(ok->styleSheet(), "color: #1E1E1E");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->geometry(), okPlace);
    EXPECT_EQ(cancel->geometry(), cancelPlace);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 0);

    ok->SetActive(true);
    // Once the hidden look has been used, SetActive(true) does write a colour, unlike the call
    // above that left the style sheet empty. Text therefore turns white even before the footprint
    // call is undone.
    EXPECT_EQ(ok->styleSheet(), "color: #FFFFFF");
    ok->HideButMaintainFootprint(false);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(ok->styleSheet(), "color: #FFFFFF");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

// Covers both sides of the width rule: 140 pins minimum and maximum, while 0 leaves Qt's default
// maximum so that a layout may stretch the button.
TEST(TextButtonsTest, PushButtonWidthIsFixedOnlyWhenPositive)
{
    CZarimPushButton fixed("Wide", nullptr, 140);
    EXPECT_EQ(fixed.text(), "Wide");
    EXPECT_EQ(fixed.minimumWidth(), 140);
    EXPECT_EQ(fixed.maximumWidth(), 140);
    CZarimPushButton free("Free", nullptr, 0);
    EXPECT_EQ(free.maximumWidth(), QWIDGETSIZE_MAX);
}

// Searches all descendants and returns null if there is no strip, so callers that cannot rely on
// one must check.
CSingleToggleButtonStrip* StripOf(QWidget& button)
{
    return button.findChild<CSingleToggleButtonStrip*>();
}

// Converts to RGB32 because QImage comparison also depends on the format; the reference images get
// the same conversion, leaving only pixels to differ.
QImage Look(QWidget* strip)
{
    return strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct PictureButtonCase
{
    const char* name;
    std::function<CSingleButton*()> make;
    const char* signal;
    QSize size;
    const char* toolTip;
};

// Works like TextCase, but for constructors that also take a position. A null toolTip means that
// none is expected.
template <typename Button>
PictureButtonCase PictureCase(const char* name, void (Button::*)(), const char* signal, QSize size,
                              const char* toolTip)
{
    return {name, [] { return new Button(nullptr, QPoint(0, 0)); }, signal, size, toolTip};
}

// Checks that the strip's base image, the button and the strip's single tested item agree on one
// size, for example 22 x 22 for FitModel, so the whole picture is clickable.
TEST(PictureButtonsTest, EachIsItsImageSizeAndSignalsOncePerClick)
{
    const PictureButtonCase cases[] = {
        PictureCase("Sync", &CButtonsSync::itemSyncButtonPressed, SIGNAL(itemSyncButtonPressed()),
                    QSize(20, 20),
                    "Synchronize gradient position of other selected gradient node to this "
                    "node"),
        PictureCase("Graph", &CButtonsGraph::itemGraphButtonPressed,
                    SIGNAL(itemGraphButtonPressed()), QSize(20, 20), nullptr),
        PictureCase("FitModel", &CButtonsFitModel::itemFitModelButtonPressed,
                    SIGNAL(itemFitModelButtonPressed()), QSize(22, 22), "Fit Model To View"),
        PictureCase("ResetCanvasZoom", &CButtonsResetCanvasZoom::itemResetCanvasZoomButtonPressed,
                    SIGNAL(itemResetCanvasZoomButtonPressed()), QSize(22, 22),
                    "Reset the current canvas zoom to fit all"),
        PictureCase("Expand", &CButtonsExpand::itemExpandButtonPressed,
                    SIGNAL(itemExpandButtonPressed()), QSize(20, 20), nullptr),
        PictureCase("Collapse", &CButtonsCollapse::itemCollapseButtonPressed,
                    SIGNAL(itemCollapseButtonPressed()), QSize(20, 20), nullptr),
    };
    for (const PictureButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSingleButton> button(c.make());
        CSingleToggleButtonStrip* strip = StripOf(*button);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->GetBaseGfxSize(), c.size);
        EXPECT_EQ(button->size(), c.size);
        EXPECT_EQ(button->minimumSize(), c.size);
        const CSingleToggleButtonStripItem& item = strip->m_pItems[0];
        EXPECT_EQ(item.m_nEventId, 256);
        EXPECT_EQ(QSize(static_cast<int>(item.m_nWidth), static_cast<int>(item.m_nHeight)),
                  c.size);
        // Null is mapped to an empty string on both sides, since EXPECT_STREQ treats null and ""
        // as different; an item may thus use either for no tool tip.
        EXPECT_STREQ(item.m_pszToolTip ? item.m_pszToolTip : "", c.toolTip ? c.toolTip : "");
        QSignalSpy pressed(button.get(), c.signal);
        // The point (11, 13) lies inside both the 20 x 20 and the 22 x 22 buttons, so one position
        // serves the whole table.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
        EXPECT_EQ(pressed.count(), 1);
    }
}

// Follows the look through normal, hover, click and leave. Returning to the normal image after the
// click shows that the button does not latch like a toggle.
TEST(PictureButtonsTest, ShowsHoverButNeverASelectedLook)
{
    CButtonsSync button(nullptr, QPoint(7, 8));
    EXPECT_EQ(button.pos(), QPoint(7, 8));
    CSingleToggleButtonStrip* strip = StripOf(button);
    const QImage normal = QImage(":/res/Button_Sync.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage hover =
        QImage(":/res/Button_Sync_Selected.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(normal.isNull());
    // If both pictures were equal, the hover checks below would pass without proving anything.
    ASSERT_NE(normal, hover);
    EXPECT_EQ(Look(strip), normal);
    SendMouseMove(strip, QPoint(11, 13));
    EXPECT_EQ(Look(strip), hover);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    // No real pointer is involved, so the leave event has to be sent by hand to end the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    EXPECT_EQ(Look(strip), normal);
}

// The hidden strip keeps its 20 x 20 size but paints the palette's background at its centre and
// swallows clicks. The second click proves that undoing it restores the signal.
TEST(PictureButtonsTest, HiddenFootprintShowsBackgroundAndIgnoresClicks)
{
    CButtonsGraph button(nullptr, QPoint(0, 0));
    CSingleToggleButtonStrip* strip = StripOf(button);
    QSignalSpy pressed(&button, &CButtonsGraph::itemGraphButtonPressed);
    button.HideButMaintainFootprint(true);
    EXPECT_EQ(button.size(), QSize(20, 20));
    EXPECT_EQ(ColourAt(strip, QPoint(10, 10)), strip->palette().color(strip->backgroundRole()));
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    EXPECT_EQ(pressed.count(), 0);
    button.HideButMaintainFootprint(false);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    EXPECT_EQ(pressed.count(), 1);
}

// Both spacers exist from the start, hidden and 10 pixels wide; ShowSidePadding only decides
// whether one or both become visible.
TEST(PictureButtonsTest, SidePaddingShowsLeftOrBothSpacers)
{
    struct Case
    {
        bool leftOnly;
        int visibleSpacers;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.leftOnly);
        CButtonsFitModel button(nullptr, QPoint(0, 0));
        // A child counts as visible only when its parent is shown, so without this call the spacer
        // count would stay 0 in both cases.
        button.show();
        // The padding class has no meta-object of its own: pick it out by type.
        std::vector<QWidget*> spacers;
        for (QWidget* child : button.findChildren<QWidget*>()) {
            if (dynamic_cast<CZarimGridLayoutPadding*>(child))
                spacers.push_back(child);
        }
        ASSERT_EQ(spacers.size(), 2u);
        for (auto* spacer : spacers) {
            EXPECT_FALSE(spacer->isVisible());
            EXPECT_EQ(spacer->width(), 10);
        }
        button.ShowSidePadding(c.leftOnly);
        int visible = 0;
        for (auto* spacer : spacers)
            visible += spacer->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.visibleSpacers);
    }
}

// Deactivating must reach the strip, not just the outer button: with mouse tracking off, Qt sends
// no move events unless a button is held, so plain hovering goes unnoticed.
TEST(PictureButtonsTest, SetActiveSwitchesHoverTracking)
{
    CButtonsSync button(nullptr, QPoint(0, 0));
    CSingleToggleButtonStrip* strip = StripOf(button);
    EXPECT_TRUE(strip->m_bActive);
    button.SetActive(false);
    EXPECT_FALSE(strip->m_bActive);
    EXPECT_FALSE(strip->testAttribute(Qt::WA_MouseTracking));
}

} // namespace
