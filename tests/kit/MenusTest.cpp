#include "kit/CZarimMenu.h"
#include "kit/CZarimShortcut.h"
#include "kit/CZarimToolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

bool SendToolTipEvent(QWidget& widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
    return QApplication::sendEvent(&widget, &help);
}

TEST(MenuTest, ShowsOnlyTheHoveredActionsOwnToolTip)
{
    CZarimMenu menu("Edit", nullptr);
    EXPECT_EQ(menu.title(), "Edit");
    QAction* withTip = menu.addAction("&Duplicate...");
    withTip->setToolTip("Duplicates the current light");
    QAction* withoutTip = menu.addAction("&Delete...");
    menu.popup(QPoint(10, 10));

    QToolTip::hideText();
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
        withoutTip->setText(text);
        menu.setActiveAction(withoutTip);
        EXPECT_TRUE(SendToolTipEvent(menu));
        EXPECT_TRUE(QToolTip::text().isEmpty());
        QToolTip::hideText();
        QTest::qWait(1);
    }
    menu.hide();
}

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
    QWidget window;
    window.resize(100, 100);
    window.show();
    window.activateWindow();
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
    EXPECT_EQ(firstFired.count(), 1);
    EXPECT_EQ(secondFired.count(), 1);

    first.reset();
    ASSERT_EQ(CZarimShortcut::m_vecShortcutCache.size(), before + 1);
    EXPECT_EQ(CZarimShortcut::m_vecShortcutCache[before], second.get());
    CZarimShortcut::EnableAll(false);
    EXPECT_FALSE(second->isEnabled());
}

} // namespace
