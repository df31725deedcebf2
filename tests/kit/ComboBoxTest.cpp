/*
 * Exercises a self-drawn combo box, a QComboBox-based one and the template helpers that serve
 * both. The tests put items in a box, drive it by direct calls, by triggering its menu actions or
 * by sending it events, and then read its public state and its signals. The drawn box keeps its
 * current text, index and data apart from its menu, so several tests pin down where the two may
 * differ. The fixture near the end fills both kinds with the same two items and captures the log,
 * so that one helper's results can be compared across them.
 */
#include "LogCapture.h"
#include "core/eFresnelStyle.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "kit/eBackgroundMode.h"
#include "kit/eFileFormatOptions.h"
#include "scene/project/eRenderViewStyle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Chooses the item at the index as the user would, from the box's popup.
void Choose(CZarimComboBox& box, int index)
{
    // Triggering the action runs the box's handler without opening the popup, so no event loop is
    // needed. The index must name an existing action.
    box.m_pMenu->actions().at(index)->trigger();
}

// The first item is taken as the current one while the box is being filled. No signal goes out, so
// a slot connected before the filling does not run.
TEST(ZarimComboBox, FirstItemAddedBecomesCurrentWithoutASignal)
{
    CZarimComboBox box(120);
    QSignalSpy activated(&box, &CZarimComboBox::activated);
    EXPECT_EQ(box.count(), 0);
    // A new box holds an invalid variant, whereas a box emptied by CreateRootMenu holds
    // QVariant(0).
    EXPECT_FALSE(box.m_varCurrentData.isValid());
    box.addItem("Ellipse", 4);
    box.addItem("Square", 5);
    EXPECT_EQ(box.m_strCurrentText, QString("Ellipse"));
    EXPECT_EQ(box.m_varCurrentData.toInt(), 4);
    EXPECT_EQ(box.m_nCurrentIndex, 0);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(box.width(), 120);
    EXPECT_EQ(box.m_pMenu->width(), 120);
    EXPECT_EQ(box.m_pMenu->actions().at(1)->toolTip(), QString("Square"));
}

// An empty current text counts as having no selection yet. The item with the empty text leaves the
// box in that state, so "Hue" takes over at index 1; "Value" then finds a text present and changes
// nothing.
TEST(ZarimComboBox, ItemAfterAnEmptyTextBecomesCurrentToo)
{
    CZarimComboBox box(120);
    box.addItem("", 1);
    box.addItem("Hue", 2);
    box.addItem("Value", 3);
    EXPECT_EQ(box.m_strCurrentText, QString("Hue"));
    EXPECT_EQ(box.m_nCurrentIndex, 1);
}

// The insert position is ignored: "C" asked for 0 but lands at 2. Removing index 1 takes "B" out
// of the list, leaving A and C, yet the current fields still say "B", 1 and 20. From then on
// itemData(1) gives C's 30 while the current data stays 20, so the current index must not be used
// to look up the current data.
TEST(ZarimComboBox, InsertAppendsAndRemoveKeepsTheCurrentItemsTextIndexAndData)
{
    CZarimComboBox box(120);
    box.addItem("A", 10);
    box.addItem("B", 20);
    box.insertItem(0, "C", 30);
    EXPECT_EQ(box.findText("C"), 2);
    box.setCurrentIndex(1);
    box.removeItem(1);
    // Indexes outside the list are ignored, above the end as well as below zero, so the count
    // stays at 2.
    box.removeItem(7);
    box.removeItem(-1);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.m_strCurrentText, QString("B"));
    EXPECT_EQ(box.m_nCurrentIndex, 1);
    EXPECT_EQ(box.m_varCurrentData.toInt(), 20);
    EXPECT_EQ(box.itemData(1).toInt(), 30);
}

// Failed searches give -1, but a failed itemData gives QVariant(0), which looks the same as an
// item whose data really is zero.
TEST(ZarimComboBox, LookUpsByIndexDataAndText)
{
    CZarimComboBox box(120);
    EXPECT_EQ(box.findData(1), -1);
    EXPECT_EQ(box.findText("A"), -1);
    EXPECT_EQ(box.itemData(0), QVariant(0));
    box.addItem("Linear", 1);
    box.addItem("Cubic", "cubic");
    // These two items carry no data of their own. Item 3 therefore reads as QVariant(0), the same
    // answer as index 4, which is past the end.
    box.addItems(QStringList{"Caf\u00e9", "Linear"});
    EXPECT_EQ(box.findData(1), 0);
    EXPECT_EQ(box.findData(2), -1);
    // The search goes by the displayed text and respects case: "cubic" is the data of item 1,
    // whose text is "Cubic".
    EXPECT_EQ(box.findText("cubic"), -1);
    EXPECT_EQ(box.findText(QString("Caf\u00e9")), 2);
    EXPECT_EQ(box.itemData(1), QVariant(QString("cubic")));
    EXPECT_EQ(box.itemData(3), QVariant(0));
    EXPECT_EQ(box.itemData(4), QVariant(0));
    // With four items, 9 is out of range and the selection stays where it was.
    box.setCurrentIndex(9);
    EXPECT_EQ(box.m_nCurrentIndex, 0);
}

// A choice is resolved by its text. Triggering the third action, "Linear" with data 3, selects the
// first "Linear", so the signal carries index 0 and the current data becomes 1. Items that must be
// told apart therefore need different texts.
TEST(ZarimComboBox, ChoosingEmitsEveryTimeAndDuplicateTextsPickTheFirst)
{
    CZarimComboBox box(120);
    box.addItem("Linear", 1);
    box.addItem("Smooth", 2);
    box.addItem("Linear", 3);
    QSignalSpy activated(&box, &CZarimComboBox::activated);
    QSignalSpy changed(&box, &CZarimComboBox::currentIndexChanged);
    Choose(box, 1);
    // Choosing the item that is already current still emits, so slots must cope with a repeated
    // value.
    Choose(box, 1);
    Choose(box, 2);
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 1);
    EXPECT_EQ(activated.at(2).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(2).at(0).toString(), QString("Linear"));
    EXPECT_EQ(box.m_varCurrentData.toInt(), 1);
    // The menu's title follows the current text.
    EXPECT_EQ(box.m_pMenu->title(), QString("Linear"));
}

TEST(ZarimComboBox, ResetListStartsAgain)
{
    CZarimComboBox box(120);
    box.addItem("Camera 1", 5);
    box.addItem("Camera 2", 6);
    box.setCurrentIndex(1);
    // Rebuilding the menu also clears the current text and data. Without that, "FreeCam" would be
    // added behind a stale selection and would not become current.
    box.CreateRootMenu();
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.m_strCurrentText.isEmpty());
    EXPECT_EQ(box.m_varCurrentData, QVariant(0));
    box.addItem("FreeCam", -1);
    EXPECT_EQ(box.m_strCurrentText, QString("FreeCam"));
    EXPECT_EQ(box.m_varCurrentData.toInt(), -1);
}

// A plain leave event is enough to send focusOut with the current text; the box need not have had
// the keyboard focus.
TEST(ZarimComboBox, LeavingWithThePointerReportsFocusOut)
{
    CZarimComboBox box(120);
    box.addItem("Solid Color", 1);
    QSignalSpy focusOut(&box, &CZarimComboBox::focusOut);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    ASSERT_EQ(focusOut.count(), 1);
    EXPECT_EQ(focusOut.at(0).at(0).toString(), QString("Solid Color"));
}

// sendEvent delivers the press directly, so this returns after the box's handler has finished,
// including any popup that the handler runs.
void PressLeft(QWidget& widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), widget.mapToGlobal(QPoint(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST(ZarimComboBox, PressOpensThePopupUnderTheBoxUnlessDisabled)
{
    QWidget window;
    auto* box = new CZarimComboBox(120);
    box->setParent(&window);
    box->resize(120, 22);
    box->addItem("Scaled To Fit", RVS_SCALED_TO_FIT);
    box->addItem("Actual Size", RVS_ACTUAL_SIZE);
    window.show();
    QSignalSpy activated(box, &CZarimComboBox::activated);
    bool opened = false;
    QPoint openedAt;
    auto chooseSecond = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = true;
            openedAt = menu->pos();
            menu->actions().at(1)->trigger();
            // Triggering an action from code does not close the menu, and an open menu would keep
            // the press from returning.
            menu->close();
        }
    };
    // The timer has to be set before the press. The popup runs its own event loop inside the press
    // handler, so code after PressLeft is not reached until the menu has closed; the timer fires
    // within that loop.
    QTimer::singleShot(0, chooseSecond);
    PressLeft(*box);
    EXPECT_TRUE(opened);
    // The box is 22 pixels high, so its rows run from 0 to 21 and the popup's top left corner sits
    // on the last row.
    EXPECT_EQ(openedAt, box->mapToGlobal(QPoint(0, 21)));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(box->m_strCurrentText, QString("Actual Size"));

    opened = false;
    box->setEnabled(false);
    // A repeating timer covers both outcomes: if the disabled box did open a popup, it would be
    // noted and closed instead of blocking the test. processEvents then gives the timer a turn
    // when no popup has run a loop.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, chooseSecond);
    guard.start(0);
    PressLeft(*box);
    QApplication::processEvents();
    EXPECT_FALSE(opened);
}

// Counts pixels of the grab that match a test.
template <typename Test>
int CountPixels(const QImage& image, const QRect& area, Test test)
{
    // QRect's bottom and right are inclusive, hence the <= in both loops: QRect(89, 8, 9, 5)
    // covers columns 89 to 97 and rows 8 to 12. The area must lie inside the image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

// Compares two grabs of the same box, so the disabled state is the one difference between them.
// The limits ask for more than 5 matching pixels, not an exact count, because glyph edges vary
// with the font rendering.
TEST(ZarimComboBox, DisabledBoxDrawsGreyTextAndAFaintArrow)
{
    CZarimComboBox box(100);
    box.resize(100, 22);
    box.addItem("Hello", 1);
    const QImage enabled = box.grab().toImage();
    box.setEnabled(false);
    const QImage disabled = box.grab().toImage();
    const QRect textArea(5, 2, 60, 18);
    const QRect arrowArea(89, 8, 9, 5);
    auto bright = [](const QColor& c) { return c.red() > 200; };
    auto greyText = [](const QColor& c) { return c.red() > 50 && c.red() <= 70; };
    EXPECT_GT(CountPixels(enabled, textArea, bright), 5);
    EXPECT_EQ(CountPixels(disabled, textArea, bright), 0);
    EXPECT_GT(CountPixels(disabled, textArea, greyText), 5);
    EXPECT_GT(CountPixels(enabled, arrowArea, bright), 5);
    // The arrow at a quarter: 30 + 0.25 * (210 - 30) = 75.
    EXPECT_EQ(CountPixels(disabled, arrowArea, bright), 0);
    // The faded arrow's 75 lies above this limit of 60 and well below the 200 that counts as
    // bright, so the arrow is shown to be dimmed but still drawn.
    EXPECT_GT(CountPixels(disabled, arrowArea, [](const QColor& c) { return c.red() > 60; }), 5);
    EXPECT_EQ(QColor(enabled.pixel(0, 0)), QColor(30, 30, 30));
}

// This box reports focusOut on a real focus event, unlike the drawn box, which does so when the
// pointer leaves.
TEST(ZarimComboBox2, FixedWidthAndFocusOutWithTheCurrentText)
{
    CZarimComboBox2 box(nullptr, 150);
    box.addItem("sRGB", QVariant(1));
    box.addItem("ACEScg", QVariant(2));
    box.setCurrentIndex(1);
    EXPECT_EQ(box.width(), 150);
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QSignalSpy focusOut(&box, &CZarimComboBox2::focusOut);
    QFocusEvent event(QEvent::FocusOut);
    QApplication::sendEvent(&box, &event);
    ASSERT_EQ(focusOut.count(), 1);
    EXPECT_EQ(focusOut.at(0).at(0).toString(), QString("ACEScg"));
}

// Both kinds of box filled with the file format options.
class ComboTemplates : public ::testing::Test
{
protected:
    // Both boxes get the same texts and data in the same order. Each starts with index 0 current,
    // so a test that needs to see a change selects the second item.
    ComboTemplates()
        : m_drawn(120)
        , m_standard(nullptr, 120)
    {
        m_drawn.addItem("16-bit half", FFO_HALF);
        m_drawn.addItem("32-bit floating", FFO_FLOAT);
        m_standard.addItem("16-bit half", QVariant(int(FFO_HALF)));
        m_standard.addItem("32-bit floating", QVariant(int(FFO_FLOAT)));
    }

    CZarimComboBox m_drawn;
    CZarimComboBox2 m_standard;
    // Captured messages are joined by line breaks, with none after the last, and a test without
    // messages reads an empty text.
    LogCapture m_log;
};

TEST_F(ComboTemplates, SetValueSelectsTheItemOnBothKinds)
{
    QSignalSpy drawnActivated(&m_drawn, &CZarimComboBox::activated);
    QSignalSpy drawnChanged(&m_drawn, &CZarimComboBox::currentIndexChanged);
    QSignalSpy standardChanged(&m_standard, QOverload<int>::of(&QComboBox::currentIndexChanged));
    EXPECT_TRUE(ZARIMSetComboBoxIndexFromValue(&m_drawn, FFO_FLOAT));
    EXPECT_TRUE(ZARIMSetComboBoxIndexFromValue(&m_standard, FFO_FLOAT));
    EXPECT_EQ(m_drawn.m_strCurrentText, QString("32-bit floating"));
    EXPECT_EQ(m_standard.currentText(), QString("32-bit floating"));
    // Setting a value from code is silent on the drawn box, while the standard one emits its
    // change signal once. A slot on the standard box therefore also runs for changes made by the
    // program.
    EXPECT_EQ(drawnActivated.count() + drawnChanged.count(), 0);
    EXPECT_EQ(standardChanged.count(), 1);
    // Both variables start at the other option, so the later checks prove that the helpers wrote
    // to them.
    eFileFormatOptions drawnValue = FFO_HALF;
    eFileFormatOptions standardValue = FFO_HALF;
    EXPECT_TRUE(ZARIMGetComboBoxCurrentData(&m_drawn, drawnValue));
    EXPECT_TRUE(ZARIMGetComboBoxCurrentData(&m_standard, standardValue));
    EXPECT_EQ(drawnValue, FFO_FLOAT);
    EXPECT_EQ(standardValue, FFO_FLOAT);
    EXPECT_EQ(m_log.Text(), "");
}

TEST_F(ComboTemplates, MissingValueKeepsTheSelectionAndLogs)
{
    m_drawn.setCurrentIndex(1);
    EXPECT_FALSE(ZARIMSetComboBoxIndexFromValue(&m_drawn, 7));
    // The items hold 1 and 2, so the 0 passed here has no match. Both messages name the index
    // look-up, which the setter goes through.
    EXPECT_FALSE(ZARIMSetComboBoxIndexFromValue(&m_standard, BM_SOLID_COLOUR - 1));
    EXPECT_EQ(m_drawn.m_nCurrentIndex, 1);
    EXPECT_EQ(m_standard.currentIndex(), 0);
    EXPECT_EQ(m_log.Text(),
              "Failed to find type [ 7 ] in senders' combo box in ZARIMGetComboBoxIndexFromValue\n"
              "Failed to find type [ 0 ] in senders' combo box in ZARIMGetComboBoxIndexFromValue");
}

// For the drawn box the index is not used at all: 0 and even 99 return the current item's 2. The
// standard box does honour it, and index 0 gives 1.
TEST_F(ComboTemplates, DataFromSlotReadsTheDrawnBoxesCurrentItemWhateverTheIndex)
{
    m_drawn.setCurrentIndex(1);
    int value = 0;
    EXPECT_TRUE(ZARIMGetComboBoxDataFromSlot(&m_drawn, 0, value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(ZARIMGetComboBoxDataFromSlot(&m_drawn, 99, value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(ZARIMGetComboBoxDataFromSlot(&m_standard, 0, value));
    EXPECT_EQ(value, 1);
}

// Covers an empty box, whose current index is -1, and an object that is no combo box. The output
// argument must keep its old value on failure. Four failing calls leave three messages, so one of
// them fails without logging.
TEST_F(ComboTemplates, FailuresLeaveTheValueAndLogWhy)
{
    CZarimComboBox2 empty(nullptr, 0);
    QObject notABox;
    eFresnelStyle value = FS_IOR;
    EXPECT_FALSE(ZARIMGetComboBoxDataFromSlot(&empty, empty.currentIndex(), value));
    EXPECT_FALSE(ZARIMGetComboBoxDataFromSlot(&notABox, 3, value));
    EXPECT_FALSE(ZARIMSetComboBoxIndexFromValue(&notABox, FS_CUSTOM));
    EXPECT_FALSE(ZARIMGetComboBoxCurrentData(&notABox, value));
    EXPECT_EQ(value, FS_IOR);
    EXPECT_EQ(m_log.Text(),
              "Failed to get item data from combo box of index [ -1 ]\n"
              "Sender is not a combo box in ZARIMGetComboBoxDataFromSlot. Index param [ 3 ]\n"
              "Sender is not a combo box in ZARIMGetComboBoxDataFromSlot. Type param [ 1 ]");
}

// The helper reads the drawn box's current item from inside the slot, so this holds only if the
// box stores the new item before it emits activated.
TEST_F(ComboTemplates, SlotReadsTheValueOfTheChosenItem)
{
    CZarimComboBox styles(120);
    styles.addItem("Scaled To Fit", RVS_SCALED_TO_FIT);
    styles.addItem("Actual Size", RVS_ACTUAL_SIZE);
    eRenderViewStyle chosen = RVS_SCALED_TO_FIT;
    QObject::connect(&styles, &CZarimComboBox::activated, [&](int index) {
        EXPECT_TRUE(ZARIMGetComboBoxDataFromSlot(&styles, index, chosen));
    });
    Choose(styles, 1);
    EXPECT_EQ(chosen, RVS_ACTUAL_SIZE);
}

} // namespace
