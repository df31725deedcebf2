/*
 * Checks when a menu shows an action's tooltip, and how toolbars and shortcuts are switched
 * together through the static list each class keeps. The menu tests send tooltip and mouse events
 * straight to the menu and read the result from QToolTip. That tooltip is shared by the whole
 * application, so a test must see the previous one gone before it starts. The list tests note the
 * list's size first and count from there, so objects already in it do not disturb them.
 */
#include "kit/CZarimMenu.h"
#include "kit/CZarimShortcut.h"
#include "kit/CZarimToolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Sends at once the event Qt would send after the pointer has rested. The point is the same for
// each call, so the tests choose the action beforehand, through setActiveAction or a mouse move.
// The result says whether the event was handled, not whether a tip appeared.
bool SendToolTipEvent(QWidget& widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
    return QApplication::sendEvent(&widget, &help);
}

// Qt hides a tooltip after a short delay and then deletes it.
bool ToolTipGoesAway()
{
    // Polls for at most 200 x 10 ms, about two seconds. Both visibility and text are checked,
    // because the text can outlast the hiding until the label is deleted.
    for (int i = 0; i < 200 && (QToolTip::isVisible() || !QToolTip::text().isEmpty()); ++i)
        QTest::qWait(10);
    return !QToolTip::isVisible() && QToolTip::text().isEmpty();
}

TEST(MenuTest, ShowsOnlyTheHoveredActionsOwnToolTip)
{
    ASSERT_TRUE(ToolTipGoesAway()); // one left by an earlier test
    CZarimMenu menu("Edit", nullptr);
    EXPECT_EQ(menu.title(), "Edit");
    QAction* withTip = menu.addAction("&Duplicate...");
    withTip->setToolTip("Duplicates the current light");
    QAction* withoutTip = menu.addAction("&Delete...");
    menu.popup(QPoint(10, 10));

    QToolTip::hideText();
    // No action is active yet: the event counts as handled, but no text may appear.
    EXPECT_TRUE(SendToolTipEvent(menu));
    EXPECT_TRUE(QToolTip::text().isEmpty());

    menu.setActiveAction(withTip);
    EXPECT_TRUE(SendToolTipEvent(menu));
    EXPECT_EQ(QToolTip::text(), "Duplicates the current light");
    QToolTip::hideText();
    QTest::qWait(1);

    // Qt falls back to the stripped text of an action without a tooltip; that is not shown.
    for (const char* text : {"&Delete...", "Save && Exit", " Padded ", "Copy &&&Paste"}) {
        SCOPED_TRACE(text);
        // For an action without its own tooltip, QAction::toolTip() gives the text without
        // mnemonic marks, dots and outer spaces: "Save && Exit" becomes "Save & Exit" and "Copy
        // &&&Paste" becomes "Copy &Paste". The menu has to recognise each of these as a mere
        // fallback.
        withoutTip->setText(text);
        menu.setActiveAction(withoutTip);
        EXPECT_TRUE(SendToolTipEvent(menu));
        EXPECT_TRUE(QToolTip::text().isEmpty());
        QToolTip::hideText();
        QTest::qWait(1);
    }
    menu.hide();
}

// Delivers the move through sendEvent, so the real pointer stays where it is and the menu has
// handled the move on return.
void MoveTo(CZarimMenu& menu, QPoint where)
{
    QMouseEvent move(QEvent::MouseMove, where, menu.mapToGlobal(where), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &move);
}

// Where the pointer goes after an action's tooltip was shown, and whether the tooltip stays.
struct TipMove
{
    const char* name;
    const char* target; // an action's text; null for the gap between the actions
    bool restsThere;    // a tooltip event follows the move
    bool stays;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of its bytes. It has to stay in the namespace of TipMove.
void PrintTo(const TipMove& move, std::ostream* os)
{
    *os << move.name;
}

class MenuToolTipTable : public ::testing::TestWithParam<TipMove>
{
};

TEST_P(MenuToolTipTable, FollowsThePointer)
{
    const TipMove& move = GetParam();
    CZarimMenu menu("Edit", nullptr);
    QAction* first = menu.addAction("Duplicate");
    first->setToolTip("Duplicates the current light");
    menu.addAction("Rename")->setToolTip("Renames the current light");
    // The separator is the gap that a null target stands for.
    menu.addSeparator();
    menu.addAction("Delete");
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    // Each case starts with the first action's tooltip on screen; the assertions stop the test if
    // that start is not reached.
    MoveTo(menu, menu.actionGeometry(first).center());
    ASSERT_EQ(menu.activeAction(), first);
    ASSERT_TRUE(SendToolTipEvent(menu));
    ASSERT_TRUE(QToolTip::isVisible());

    QPoint where;
    for (QAction* action : menu.actions()) {
        // With a target the text must match; with null the separator is taken. "Duplicate" leads
        // back to the same centre, a move within one action.
        if (move.target ? action->text() == move.target : action->isSeparator())
            where = menu.actionGeometry(action).center();
    }
    MoveTo(menu, where);
    // Without this event the move alone has to remove the tip of the action just left.
    if (move.restsThere)
        SendToolTipEvent(menu);
    if (move.stays)
        EXPECT_TRUE(QToolTip::isVisible());
    else
        EXPECT_TRUE(ToolTipGoesAway());
    menu.hide();
    // Clears the shared tooltip for the next test. The wait's result is ignored here.
    QToolTip::hideText();
    ToolTipGoesAway();
}

// The lambda turns each name into part of the test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Moves, MenuToolTipTable,
    ::testing::Values(TipMove{"ToAnActionWithout", "Delete", false, false},
                      TipMove{"ToAnActionWithoutAndRests", "Delete", true, false},
                      TipMove{"OffTheActions", nullptr, false, false},
                      TipMove{"ToAnotherWithItsOwn", "Rename", true, true},
                      TipMove{"WithinTheSameAction", "Duplicate", false, true}),
    [](const ::testing::TestParamInfo<TipMove>& info) { return std::string(info.param.name); });

TEST(ToolbarTest, NamesAndIconSize)
{
    CZarimToolbar toolbar("Edit Toolbar", 32);
    EXPECT_EQ(toolbar.windowTitle(), "Edit Toolbar");
    EXPECT_EQ(toolbar.objectName(), "Edit Toolbar");
    EXPECT_EQ(toolbar.iconSize(), QSize(32, 32));
    EXPECT_EQ(toolbar.parent(), nullptr);
}

TEST(ToolbarTest, EnableAllAndDestructionKeepTheListInOrder)
{
    const size_t before = CZarimToolbar::m_vecToolbarCache.size();
    auto first = std::make_unique<CZarimToolbar>("First", 16);
    auto second = std::make_unique<CZarimToolbar>("Second", 16);
    auto third = std::make_unique<CZarimToolbar>("Third", 16);

    CZarimToolbar::EnableAll(false);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(third->isEnabled());

    second.reset();
    // The list holds pointers in order of construction, and a destroyed toolbar takes out its own
    // entry. With an empty list before, First and Third are now at 0 and 1.
    ASSERT_EQ(CZarimToolbar::m_vecToolbarCache.size(), before + 2);
    EXPECT_EQ(CZarimToolbar::m_vecToolbarCache[before], first.get());
    EXPECT_EQ(CZarimToolbar::m_vecToolbarCache[before + 1], third.get());

    CZarimToolbar::EnableAll(true);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(third->isEnabled());

    first.reset();
    third.reset();
    EXPECT_EQ(CZarimToolbar::m_vecToolbarCache.size(), before);
}

TEST(ShortcutTest, EnableAllStopsAndRestoresShortcuts)
{
    // Declared before the shortcuts so that it is destroyed after them: as their parent it would
    // otherwise delete objects the unique_ptrs still own.
    QWidget window;
    window.resize(100, 100);
    window.show();
    window.activateWindow();
    // A shortcut with Qt::WindowShortcut fires only while its window is active, so key clicks sent
    // earlier would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const size_t before = CZarimShortcut::m_vecShortcutCache.size();
    auto first = std::make_unique<CZarimShortcut>(QKeySequence(Qt::CTRL + Qt::Key_K), &window,
                                                  nullptr, nullptr, Qt::WindowShortcut);
    auto second = std::make_unique<CZarimShortcut>(QKeySequence(Qt::CTRL + Qt::Key_J), &window,
                                                   nullptr, nullptr, Qt::WindowShortcut);
    QSignalSpy firstFired(first.get(), &QShortcut::activated);
    QSignalSpy secondFired(second.get(), &QShortcut::activated);

    CZarimShortcut::EnableAll(false);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(firstFired.count(), 0);
    EXPECT_EQ(secondFired.count(), 0);

    CZarimShortcut::EnableAll(true);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    // One and not two: the key presses made while the shortcuts were disabled are not made up for
    // later.
    EXPECT_EQ(firstFired.count(), 1);
    EXPECT_EQ(secondFired.count(), 1);

    first.reset();
    ASSERT_EQ(CZarimShortcut::m_vecShortcutCache.size(), before + 1);
    EXPECT_EQ(CZarimShortcut::m_vecShortcutCache[before], second.get());
    // Goes through the list after an entry has left it, so a pointer to the destroyed shortcut
    // must no longer be there.
    CZarimShortcut::EnableAll(false);
    EXPECT_FALSE(second->isEnabled());
}

} // namespace
