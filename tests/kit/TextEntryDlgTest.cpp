/*
 * Drives a modal text prompt from opening to closing and checks the text it returns, where it
 * opens and how it is built. Because getText blocks until the dialog ends, Run starts a timer
 * first, and the timer's callback performs the test's action inside the dialog's own event loop.
 * The fixture's FakeSettings outlives a single call, so a second Run in the same test sees the
 * position stored by the first. Each test gets a fresh fixture and so starts with its own
 * settings.
 */
#include "FakeSettings.h"
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsOK.h"
#include "kit/CEditBox.h"
#include "kit/CTextEntryDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// Runs getText and acts on the dialog once it is up.
class TextEntryDlgTest : public ::testing::Test
{
protected:
    std::string Run(std::function<void(CTextEntryDlg&)> act)
    {
        auto* poll = new QTimer;
        // Fires every 5 ms until the dialog is the active modal widget and visible; earlier ticks
        // do nothing.
        QObject::connect(poll, &QTimer::timeout, [this, poll, act] {
            auto* dialog = qobject_cast<CTextEntryDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The timer stops before act runs, so act is called once even if it handles events
            // itself. The timer has no parent and is released here.
            poll->stop();
            poll->deleteLater();
            m_bOpened = true;
            // The position is taken before act, which may move the dialog.
            m_ptOpenedAt = dialog->pos();
            act(*dialog);
        });
        poll->start(5);
        return CTextEntryDlg::getText(nullptr, m_settings, m_strTitle, m_strPrompt, m_strInitial);
    }

    static CEditBox* Edit(CTextEntryDlg& dialog) { return dialog.findChild<CEditBox*>(); }

    FakeSettings m_settings;
    std::string m_strTitle = "Rename Light";
    std::string m_strPrompt = "Enter the new name";
    std::string m_strInitial = "Key light";
    bool m_bOpened = false;
    QPoint m_ptOpenedAt;
};

TEST_F(TextEntryDlgTest, TypingReplacesTheSelectedTextAndReturnActsAsOk)
{
    std::string selected;
    const std::string text = Run([&](CTextEntryDlg& dialog) {
        // The selection must be read while the dialog is open. Typing "Rim" gives exactly "Rim"
        // only because the whole initial text is selected.
        selected = Edit(dialog)->selectedText().toStdString();
        QTest::keyClicks(Edit(dialog), "Rim");
        QTest::keyClick(Edit(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(selected, "Key light");
    EXPECT_EQ(text, "Rim");
}

TEST_F(TextEntryDlgTest, OkButtonReturnsTheText)
{
    const std::string text = Run([](CTextEntryDlg& dialog) {
        QTest::mouseClick(dialog.findChild<CButtonsOK*>(), Qt::LeftButton);
    });
    EXPECT_EQ(text, "Key light");
}

struct EndCase
{
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* m_pszName;
    std::function<void(CTextEntryDlg&)> m_fnEnd;
};

class TextEntryEndsEmpty : public TextEntryDlgTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(TextEntryEndsEmpty, ReturnsAnEmptyText)
{
    EXPECT_EQ(Run(GetParam().m_fnEnd), "");
    // A dialog that never opened could also give an empty text, so the opening is checked too.
    EXPECT_TRUE(m_bOpened);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TextEntryEndsEmpty,
    ::testing::Values(
        EndCase{"Cancel",
                [](CTextEntryDlg& dialog) {
                    QTest::mouseClick(dialog.findChild<CButtonsCancel*>(), Qt::LeftButton);
                }},
        EndCase{"Escape",
                [](CTextEntryDlg& dialog) {
                    QTest::keyClick(dialog.findChild<CEditBox*>(), Qt::Key_Escape);
                }},
        EndCase{"CloseButton", [](CTextEntryDlg& dialog) { dialog.close(); }},
        EndCase{"OkOnEmptyLine",
                [](CTextEntryDlg& dialog) {
                    // Delete clears the line in one key press because the initial text starts out
                    // selected.
                    QTest::keyClick(dialog.findChild<CEditBox*>(), Qt::Key_Delete);
                    QTest::mouseClick(dialog.findChild<CButtonsOK*>(), Qt::LeftButton);
                }}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(TextEntryDlgTest, OpensWhereTheLastOneWasClosed)
{
    Run([](CTextEntryDlg& dialog) {
        dialog.move(123, 145);
        QTest::keyClick(Edit(dialog), Qt::Key_Return);
    });
    // (123, 145) packed: x in bits 16-27, y in bits 0-11.
    EXPECT_EQ(m_settings.m_unsigned["TE"], 0x007B0091u);
    Run([](CTextEntryDlg& dialog) { dialog.done(0); });
    EXPECT_EQ(m_ptOpenedAt, QPoint(123, 145));
}

TEST_F(TextEntryDlgTest, BuildsAFixedSizeDialogWithPromptTitleAndButtons)
{
    CTextEntryDlg dialog(nullptr, m_settings, m_strTitle, m_strPrompt, m_strInitial);
    EXPECT_EQ(dialog.GetText(), "");
    // The text is empty until Startup has run, and the checks below use the layout and children
    // directly, so a failure must end the test here.
    ASSERT_TRUE(dialog.Startup());
    EXPECT_EQ(dialog.windowTitle(), QString("Rename Light"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QString("Enter the new name"));
    EXPECT_EQ(dialog.findChild<CButtonsOK*>()->width(), 100);
    EXPECT_EQ(dialog.GetText(), "Key light");
    // The fixed-size constraint reaches the minimum and maximum sizes when the layout is
    // activated, which showing the dialog brings about.
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

} // namespace
