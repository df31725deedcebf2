/*
 * Tests a dialog that lets the user pick one light from a list, both before it is shown and inside
 * its modal loop. MakeDialog builds and starts it, Run enters exec() with an action queued to play
 * the user, and SendToRow turns a row number into a mouse position. The tests then compare the
 * result of exec() with the chosen node.
 */
#include "LightPanelTestSupport.h"

#include "panels/CLightListSelectionBox.h"
#include "panels/CLightListSelectionDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class LightListSelectionDlgFixture : public ::testing::Test
{
protected:
    LightListSelectionDlgFixture()
    {
        for (unsigned id : {1u, 2u, 3u}) {
            // The names count up from the id: 1 gives "A", 3 gives "C".
            m_vecLights.push_back(MakeLight(m_Controller, id, std::wstring(1, L'A' + id - 1)));
            // The controller and A, B and C get plain pointers; m_vecLights stays the owner.
            m_Controller.m_vecNodes.push_back(m_vecLights.back().get());
        }
        A = m_vecLights[0].get();
        B = m_vecLights[1].get();
        C = m_vecLights[2].get();
    }

    // The one fake controller fills three constructor parameters. The caller owns the dialog and
    // has to drop it before the fixture's lights go.
    std::unique_ptr<CLightListSelectionDlg> MakeDialog(std::vector<CLightNodeBase*> candidates)
    {
        auto dialog = std::make_unique<CLightListSelectionDlg>(
            "MW", nullptr, m_Controller, m_Controller, m_Controller, std::move(candidates));
        EXPECT_TRUE(dialog->Startup());
        return dialog;
    }

    // Sends a mouse event to the dialog's list at the row's middle (rows are 25 high).
    static void SendToRow(CLightListSelectionDlg& dialog, QEvent::Type type, int row)
    {
        CLightListSelectionBox* list = dialog.GetListBox();
        // Gives y 15, 40 and 65 for rows 0, 1 and 2; the 3 is the space above the first row and 12
        // is half a row.
        const QPoint pos(60, 3 + 12 + 25 * row);
        QMouseEvent event(type, pos, list->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list, &event);
    }

    // Runs the dialog modally; the action runs once it is shown. The result of exec().
    static int Run(CLightListSelectionDlg& dialog, std::function<void(CLightListSelectionDlg&)> act)
    {
        // Becomes null if the dialog is destroyed, so both callbacks test it before use.
        QPointer<CLightListSelectionDlg> guard(&dialog);
        // Has to be queued before exec(), which blocks until the dialog ends; the zero timer then
        // fires inside the modal loop.
        QTimer::singleShot(0, &dialog, [guard, act] {
            if (guard)
                act(*guard);
            // A dialog the action left open ends with -7 instead of hanging the test.
            QTimer::singleShot(10000, guard, [guard] {
                // A dialog that has already ended is hidden and is left alone. The value -7 can't
                // be mistaken for the 0 and 1 the tests expect.
                if (guard && guard->isVisible())
                    guard->done(-7);
            });
        });
        return dialog.exec();
    }

    CFakeController m_Controller;
    std::vector<std::unique_ptr<CLNSuperLight>> m_vecLights;
    CLightNodeBase* A = nullptr;
    CLightNodeBase* B = nullptr;
    CLightNodeBase* C = nullptr;
};

} // namespace

TEST_F(LightListSelectionDlgFixture, CandidatesShowTopmostFirstAndCannotBeDragged)
{
    auto dialog = MakeDialog({A, B, C});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Light Selection"));
    EXPECT_EQ(dialog->GetListBox()->GetNodesFromTop(), (std::vector<CLightNodeBase*>{A, B, C}));
    EXPECT_EQ(dialog->GetListBox()->size(), QSize(210, 202));
    EXPECT_EQ(dialog->GetChosenNode(), nullptr);

    // A drag from the top row to the bottom row moves nothing.
    SendToRow(*dialog, QEvent::MouseButtonPress, 0);
    SendToRow(*dialog, QEvent::MouseMove, 1);
    SendToRow(*dialog, QEvent::MouseMove, 2);
    SendToRow(*dialog, QEvent::MouseButtonRelease, 2);
    EXPECT_EQ(dialog->GetListBox()->GetNodesFromTop(), (std::vector<CLightNodeBase*>{A, B, C}));
    EXPECT_EQ(m_Controller.Count("MoveCurrentlySelectedItem"), 0);

    // Later uses show exactly the new candidates; null ones are left out.
    dialog->UpdateList({C, nullptr, A});
    // B is gone, so an update replaces the old rows instead of adding to them.
    EXPECT_EQ(dialog->GetListBox()->GetNodesFromTop(), (std::vector<CLightNodeBase*>{C, A}));
}

TEST_F(LightListSelectionDlgFixture, TheCandidateListIsTheDialogsOwnCopy)
{
    std::unique_ptr<CLightListSelectionDlg> dialog;
    {
        std::vector<CLightNodeBase*> temporary{B, A};
        dialog = std::make_unique<CLightListSelectionDlg>("MW", nullptr, m_Controller,
                                                          m_Controller, m_Controller, temporary);
        // The caller's vector is overwritten and then destroyed before Startup. A dialog that kept
        // a reference to it would show nulls or read freed memory.
        temporary.assign(5, nullptr);
    }
    ASSERT_TRUE(dialog->Startup());
    EXPECT_EQ(dialog->GetListBox()->GetNodesFromTop(), (std::vector<CLightNodeBase*>{B, A}));
}

TEST_F(LightListSelectionDlgFixture, ASingleClickChoosesNothingAndADoubleClickChoosesTheRow)
{
    auto dialog = MakeDialog({A, B, C});
    bool stillOpenAfterClick = false;
    // Capturing a local by reference works because Run returns only after the modal loop has
    // ended.
    const int result = Run(*dialog, [&stillOpenAfterClick](CLightListSelectionDlg& d) {
        SendToRow(d, QEvent::MouseButtonPress, 1);
        SendToRow(d, QEvent::MouseButtonRelease, 1);
        // Read between the click and the double click, while the loop still runs; afterwards the
        // dialog is closed either way.
        stillOpenAfterClick = d.isVisible();
        SendToRow(d, QEvent::MouseButtonDblClick, 1);
    });
    EXPECT_TRUE(stillOpenAfterClick);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog->GetChosenNode(), B);
    EXPECT_EQ(m_Controller.Count("StopHighlightNode(obj)"), 1);
}

TEST_F(LightListSelectionDlgFixture, SelectTakesTheCurrentRowAndCancelOrCloseTakeNothing)
{
    auto dialog = MakeDialog({A, B, C});
    // Finds a button by its visible text and gives null if there is none. The two ASSERT_NE lines
    // rule that out before the actions below dereference the result.
    auto button = [](CLightListSelectionDlg& d, const char* text) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_NE(button(*dialog, "Select"), nullptr);
    ASSERT_NE(button(*dialog, "Cancel"), nullptr);

    // Select without a current row ends with 0.
    EXPECT_EQ(Run(*dialog, [&](CLightListSelectionDlg& d) { button(d, "Select")->click(); }), 0);
    EXPECT_EQ(dialog->GetChosenNode(), nullptr);

    // The same dialog runs again; row 2 of A, B, C is C.
    EXPECT_EQ(Run(*dialog,
                  [&](CLightListSelectionDlg& d) {
                      SendToRow(d, QEvent::MouseButtonPress, 2);
                      SendToRow(d, QEvent::MouseButtonRelease, 2);
                      button(d, "Select")->click();
                  }),
              1);
    EXPECT_EQ(dialog->GetChosenNode(), C);

    // Cancel and closing the window keep the earlier choice but end with 0.
    dialog->UpdateList({B, A});
    EXPECT_EQ(Run(*dialog,
                  [&](CLightListSelectionDlg& d) {
                      // This makes B the current row, so the test shows that Cancel doesn't turn a
                      // current row into a choice.
                      SendToRow(d, QEvent::MouseButtonPress, 0);
                      button(d, "Cancel")->click();
                  }),
              0);
    EXPECT_EQ(Run(*dialog, [](CLightListSelectionDlg& d) { d.close(); }), 0);
    // C is no longer among the candidates, yet it is still reported. A caller therefore has to
    // look at the result of exec() before using GetChosenNode.
    EXPECT_EQ(dialog->GetChosenNode(), C);
}
