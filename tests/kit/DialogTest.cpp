/*
 * Tests dialogs that remember their position in the settings and register themselves in one static
 * list, through which all of them can be hidden, restored or kept on top. A dialog reads its saved
 * position on construction and writes it back when it closes, is hidden with the others or is
 * destroyed. Modal runs are driven by timers set beforehand, because exec blocks the test. The
 * later tests change the list while it is being walked and compare it with a snapshot taken at the
 * start.
 */
#include "FakeSettings.h"
#include "kit/CZarimDlg.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The name is the settings key for the position. The settings are passed by reference and written
// to again when the dialog is destroyed, so they must outlive it; the tests declare them first for
// that reason.
std::unique_ptr<CZarimDlg> MakeDialog(IZarimSettings& settings, const char* name)
{
    auto dlg = std::make_unique<CZarimDlg>(nullptr, Qt::WindowFlags(), name, settings);
    dlg->resize(120, 80);
    return dlg;
}

// Copies the pointers out of the shared list. Tests compare against such a copy instead of an
// empty list, because dialogs from elsewhere may already be registered.
std::vector<CZarimDlg*> ListedDialogs()
{
    std::vector<CZarimDlg*> dialogs;
    for (const auto& state : CZarimDlg::m_vecDlgStates)
        dialogs.push_back(state->m_pDlg);
    return dialogs;
}

// Counts the hide events a widget receives.
class HideCounter : public QObject
{
public:
    explicit HideCounter(QWidget& widget) { widget.installEventFilter(this); }
    // Returning false lets the event go on to the widget, so counting does not change its
    // behaviour.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++m_nHides;
        return false;
    }
    int m_nHides = 0;
};

TEST(DialogTest, OpensAtItsSavedPosition)
{
    FakeSettings settings;
    settings.m_unsigned["Picker"] = CZarimGui::PackPosition(QPoint(210, 150));
    auto dlg = MakeDialog(settings, "Picker");
    EXPECT_EQ(dlg->pos(), QPoint(210, 150));
    EXPECT_TRUE(dlg->isWindow());
}

TEST(DialogTest, SavedPositionOffEveryScreenIsIgnored)
{
    FakeSettings settings;
    // Starts from the bottom right corner of the primary screen, so the point is outside whatever
    // the screen's size.
    const QPoint outside =
        QGuiApplication::primaryScreen()->geometry().bottomRight() + QPoint(40, 40);
    settings.m_unsigned["Picker"] = CZarimGui::PackPosition(outside);
    auto dlg = MakeDialog(settings, "Picker");
    // Only the rejected point is ruled out, since where the dialog goes instead depends on the
    // window system.
    EXPECT_NE(dlg->pos(), outside);
}

TEST(DialogTest, TitleBarCloseSavesAndEndsTheRunWithTheLastResult)
{
    FakeSettings settings;
    auto dlg = MakeDialog(settings, "TE");
    dlg->move(130, 90);
    // The close is queued before exec and runs inside its loop; placed after exec it would not be
    // reached.
    QTimer::singleShot(0, dlg.get(), [&] { dlg->close(); });
    EXPECT_EQ(dlg->exec(), 0);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(settings.m_unsigned["TE"], CZarimGui::PackPosition(dlg->pos()));

    // exec resets the result to 0 when it starts, so the 5 has to be set during the run. Closing
    // keeps it, and exec returns it.
    QTimer::singleShot(0, dlg.get(), [&] {
        dlg->setResult(5);
        dlg->close();
    });
    EXPECT_EQ(dlg->exec(), 5);
}

TEST(DialogTest, DoneSavesHidesAndEndsTheRun)
{
    FakeSettings settings;
    auto dlg = MakeDialog(settings, "TE");
    dlg->move(140, 95);
    QTimer::singleShot(0, dlg.get(), [&] { dlg->done(3); });
    EXPECT_EQ(dlg->exec(), 3);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(settings.m_unsigned["TE"], CZarimGui::PackPosition(dlg->pos()));
}

// The two dialogs differ in having been shown or not. Restoring brings back the one that was and
// leaves the other hidden.
TEST(DialogTest, HideAllAndRestoreAll)
{
    FakeSettings settings;
    auto shown = MakeDialog(settings, "A");
    auto hidden = MakeDialog(settings, "B");
    shown->move(100, 100);
    shown->show();

    CZarimDlg::HideAll();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(settings.m_unsigned["A"], CZarimGui::PackPosition(QPoint(100, 100)));

    // The saved position is where a restored dialog reappears.
    settings.m_unsigned["A"] = CZarimGui::PackPosition(QPoint(160, 120));
    CZarimDlg::RestoreAll();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(160, 120));

    // A plain hide does not make the dialog forget that it was shown, so restoring brings it back
    // even without a preceding HideAll. Closing it is different: it then stays closed.
    shown->hide();
    CZarimDlg::RestoreAll();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

// Qt hides a widget when its window flags change, so a visible dialog has to be shown again and
// put back in its place. A dialog that already has the wanted flag should be skipped.
TEST(DialogTest, SetAllTopmostReflagsOnlyTheOthersAndKeepsVisibility)
{
    FakeSettings settings;
    auto onTop = std::make_unique<CZarimDlg>(nullptr, Qt::WindowStaysOnTopHint, "A", settings);
    auto shown = MakeDialog(settings, "B");
    auto closed = MakeDialog(settings, "C");
    onTop->show();
    shown->move(150, 110);
    shown->show();
    HideCounter onTopHides(*onTop);

    CZarimDlg::SetAllTopmost(true);
    for (CZarimDlg* dlg : {onTop.get(), shown.get(), closed.get()})
        EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // No hide event means that the dialog already on top was not touched; visibility alone could
    // not tell, as it would have been shown again.
    EXPECT_EQ(onTopHides.m_nHides, 0);
    EXPECT_TRUE(onTop->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(150, 110));
    EXPECT_FALSE(closed->isVisible());

    CZarimDlg::SetAllTopmost(false);
    for (CZarimDlg* dlg : {onTop.get(), shown.get(), closed.get()})
        EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(onTop->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(closed->isVisible());
}

// A dialog in its modal run, for the application or its window, waits for the person: hiding all
// dialogs (the main window minimised or hidden) and re-flagging them leave it shown and running,
// while a shown modeless one beside it hides and is re-flagged; its run ends with the person's
// answer.
TEST(DialogTest, DialogWaitingForThePersonStaysThroughHideAllAndReflagging)
{
    FakeSettings settings;
    QWidget window;
    window.show();
    // Runs the same checks once with an application-modal dialog and once with a window-modal one.
    for (const bool windowModal : {false, true}) {
        SCOPED_TRACE(windowModal);
        auto modal = std::make_unique<CZarimDlg>(&window, Qt::Dialog, "A", settings);
        auto modeless = MakeDialog(settings, "B");
        modeless->show();
        bool shownThroughout = false;
        QTimer::singleShot(0, modal.get(), [&] {
            CZarimDlg::HideAll();
            shownThroughout = modal->isVisible() && !modeless->isVisible();
            CZarimDlg::RestoreAll();
            CZarimDlg::SetAllTopmost(true);
            shownThroughout = shownThroughout && modal->isVisible() && modeless->isVisible() &&
                              modeless->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            modal->done(7);
        });
        // If hiding ended or stalled the run, this would finish it after ten seconds with 9. The
        // test then fails on the expected 7 instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, modal.get(), [&] { modal->done(9); });
        guard.start(10000);
        int result = 0;
        // open returns at once, unlike exec, so a local loop does the waiting. The finished signal
        // passes its result to the loop's exit, and loop.exec hands it back.
        if (windowModal) {
            QEventLoop loop;
            QObject::connect(modal.get(), &QDialog::finished, &loop, &QEventLoop::exit);
            modal->open();
            result = loop.exec();
        } else {
            result = modal->exec();
        }
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(shownThroughout);
    }
}

// Changing the flags must not bring back a dialog that was closed, even though an earlier restore
// had shown it.
TEST(DialogTest, DialogClosedAfterARestoreStaysClosedWhenReflagged)
{
    FakeSettings settings;
    auto dlg = MakeDialog(settings, "A");
    dlg->show();
    CZarimDlg::HideAll();
    CZarimDlg::RestoreAll();
    dlg->close();
    CZarimDlg::SetAllTopmost(true);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A dialog that, on each show or hide event, deletes the dialog it is given and opens a new one,
// as a panel might from its own event handlers.
class MeddlingDialog : public CZarimDlg
{
public:
    // Keeps references to the settings and to the caller's vector, so both must outlive the
    // dialog.
    MeddlingDialog(IZarimSettings& settings, std::vector<std::unique_ptr<CZarimDlg>>& others)
        : CZarimDlg(nullptr, Qt::WindowFlags(), "M", settings), m_settings(settings),
          m_others(others)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class handles the event first, so the dialog's own state is up to date before
        // the list changes.
        CZarimDlg::showEvent(event);
        Meddle();
    }
    void hideEvent(QHideEvent* event) override
    {
        CZarimDlg::hideEvent(event);
        Meddle();
    }

private:
    void Meddle()
    {
        // Erasing the owner deletes the dialog at once, which removes its entry from the shared
        // list while a caller may still be walking it.
        if (!m_others.empty())
            m_others.erase(m_others.begin());
        // Enough new dialogs to make the list grow past its capacity.
        for (int i = 0; i < 8; ++i)
            m_others.push_back(MakeDialog(m_settings, "N"));
    }

    IZarimSettings& m_settings;
    std::vector<std::unique_ptr<CZarimDlg>>& m_others;
};

// Each event removes one dialog and adds eight, a gain of seven: the three others become 10 when
// the meddler is shown and 17 when HideAll hides it. A walk that held iterators or a fixed count
// across these calls would break.
TEST(DialogTest, DialogsOpenedOrDeletedWhileAllAreShownOrHiddenAreHandledSafely)
{
    FakeSettings settings;
    const std::vector<CZarimDlg*> before = ListedDialogs();
    std::vector<std::unique_ptr<CZarimDlg>> others;
    auto meddler = std::make_unique<MeddlingDialog>(settings, others);
    for (int i = 0; i < 3; ++i) {
        others.push_back(MakeDialog(settings, "O"));
        others.back()->show();
    }
    meddler->show();

    CZarimDlg::HideAll();
    EXPECT_FALSE(meddler->isVisible());
    CZarimDlg::RestoreAll();
    EXPECT_TRUE(meddler->isVisible());
    CZarimDlg::SetAllTopmost(true);
    EXPECT_TRUE(meddler->isVisible());
    EXPECT_TRUE(meddler->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The list holds exactly the living dialogs.
    std::vector<CZarimDlg*> expected = before;
    expected.push_back(meddler.get());
    for (const auto& dlg : others)
        expected.push_back(dlg.get());
    std::vector<CZarimDlg*> listed = ListedDialogs();
    // Both lists are sorted because this test is about which dialogs are listed, not their order.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    meddler.reset();
    others.clear();
    EXPECT_EQ(ListedDialogs(), before);
}

// Removes the middle of three entries. The lists are compared unsorted, so the remaining ones must
// also keep their order. The last dialog has moved down one place, and hiding and restoring it
// afterwards shows that its state is still found.
TEST(DialogTest, DestructionRemovesExactlyItsOwnEntry)
{
    FakeSettings settings;
    const std::vector<CZarimDlg*> before = ListedDialogs();
    auto first = MakeDialog(settings, "A");
    auto second = MakeDialog(settings, "B");
    auto third = MakeDialog(settings, "C");
    second->move(170, 130);

    second.reset();
    std::vector<CZarimDlg*> expected = before;
    expected.push_back(first.get());
    expected.push_back(third.get());
    EXPECT_EQ(ListedDialogs(), expected);
    // The dialog was never shown or closed, so this position was saved by its destruction.
    EXPECT_EQ(settings.m_unsigned["B"], CZarimGui::PackPosition(QPoint(170, 130)));

    third->show();
    CZarimDlg::HideAll();
    CZarimDlg::RestoreAll();
    EXPECT_TRUE(third->isVisible());
    first.reset();
    third.reset();
    EXPECT_EQ(ListedDialogs(), before);
}

} // namespace
