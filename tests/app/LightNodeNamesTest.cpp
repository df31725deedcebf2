// Node names through the real controller and its real text dialog: names outside Latin-1 are
// offered and stored whole, and the length limit counts characters.
#include "ProjectFixture.h"

#include "kit/CEditBox.h"
#include "kit/CTextEntryDlg.h"

#include <QTimer>

#include <string>
#include <vector>

namespace
{
// "Été 光".
const std::wstring kName = L"\u00C9t\u00E9 \u5149";

// Answers each text dialog that comes up: keeps what it offers, types the next entry of
// m_vecTyped when there is one (else leaves the text) and presses OK.
class CTextAnswers
{
public:
    // A modal dialog runs an event loop of its own inside the call that opens it, so the timer
    // keeps firing there and can press the button while the test waits in that call.
    CTextAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }

    std::vector<QString> m_vecOffered;
    std::vector<QString> m_vecTyped;

private:
    void Poll()
    {
        // Message boxes and other modal widgets fail the cast and are left alone, and so is a text
        // dialog that is not visible.
        auto* dialog = qobject_cast<CTextEntryDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        auto* edit = dialog->findChild<CEditBox*>();
        m_vecOffered.push_back(edit->text());
        if (!m_vecTyped.empty()) {
            edit->setText(m_vecTyped.front());
            m_vecTyped.erase(m_vecTyped.begin());
        }
        dialog->slotOkButtonPressed();
    }

    // Declared last, so it is destroyed first and its connection, whose lambda uses this object,
    // ends while the vectors still exist.
    QTimer m_timer;
};

class LightNodeNamesTest : public ProjectTest
{
protected:
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const CLightNodeBase* node : Project().GetLightNodes())
            names.push_back(node->GetName());
        return names;
    }
};
} // namespace

// Nothing is typed, so the text that the dialog offers is what comes back: a character lost on the
// way in or out would change the stored name. The duplicate may carry the same name as its source.
TEST_F(LightNodeNamesTest, RenameAndDuplicateOfferAndKeepNamesOutsideLatin1)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    controller.slotMenuCreateNewSuperLight();
    controller.GetCurrentNode()->UpdateName(kName);

    CTextAnswers answers;
    controller.slotMenuEditRename();
    controller.slotMenuEditDuplicate();
    ASSERT_EQ(answers.m_vecOffered.size(), 2u);
    EXPECT_EQ(answers.m_vecOffered[0], QString::fromStdWString(kName));
    EXPECT_EQ(answers.m_vecOffered[1], QString::fromStdWString(kName));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{kName, kName}));
}

TEST_F(LightNodeNamesTest, TheLimitCountsCharacters)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    controller.slotMenuCreateNewSuperLight();
    // 31 characters that take 3 bytes each in UTF-8, 93 bytes in all, so a limit counted in bytes
    // would refuse the name. One x more makes 32 and is refused.
    const std::wstring longest(31, L'\u5149');

    CTextAnswers answers;
    answers.m_vecTyped = {QString::fromStdWString(longest),
                          QString::fromStdWString(longest + L"x")};
    controller.slotMenuEditRename();
    EXPECT_EQ(Names(), std::vector<std::wstring>{longest});
    {
        CDialogScript boxes;
        controller.slotMenuEditRename();
        ASSERT_EQ(boxes.m_vecMessages.size(), 1u);
        EXPECT_NE(boxes.m_vecMessages[0].find("has length [32]"), std::string::npos);
    }
    EXPECT_EQ(Names(), std::vector<std::wstring>{longest});
}

TEST_F(LightNodeNamesTest, ProjectsKeepNamesOutsideLatin1)
{
    CMainUI& controller = Controller();
    controller.ShowWindow(true);
    controller.slotMenuCreateNewSuperLight();
    // kName has 5 characters and 26 more make 31, the longest name allowed.
    const std::wstring longest = kName + std::wstring(26, L'\u5149');
    controller.GetCurrentNode()->UpdateName(longest);
    {
        CDialogScript save;
        save.File(m_files.filePath("names"));
        ASSERT_TRUE(controller.SaveProjectAs());
    }
    QFile file(m_files.filePath("names.Qmb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(("<nodename>" + QString::fromStdWString(longest) + "</nodename>")
                                  .toUtf8()));
    // Clears the project, so the name found after loading comes from the file and not from memory.
    controller.slotMenuProjectNew();
    CDialogScript open;
    open.File(m_files.filePath("names.Qmb"));
    controller.slotMenuProjectLoad();
    EXPECT_TRUE(open.m_vecMessages.empty());
    EXPECT_EQ(Names(), std::vector<std::wstring>{longest});
}
