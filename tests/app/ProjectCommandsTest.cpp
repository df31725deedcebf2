// The project commands through the real controller: new, clear, open, save and save as with the
// save prompt answered through its dialog, the project file's framing, bad files and saves that
// cannot complete.
#include "ProjectFixture.h"

#include "panels/CLightNodeListBox.h"
#include "panels/CLightNodeListItem.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "kit/ZarimText.h"
#include "scene/project/CPreset.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QScrollArea>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Compared in full with the messages a script records, so a change to the prompt's wording has to
// be made here too.
const char* const kPrompt = "Your project has been modified\nWould you like to save your changes?";
// These two names are compared with the light list and also searched for in the raw bytes of saved
// files, which is how the tests tell which lights a save wrote.
const char* const kGradient = "Default Gradient Background";
const char* const kPicture = "Picture Background";

// A file that cannot be opened reads as an empty array, the same as a file of no bytes.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, since WriteOnly truncates. The ASSERT macros need a function
// returning void and end just this function: after a failure the test is marked failed, but the
// caller carries on.
void WriteAll(const std::string& path, const QByteArray& bytes)
{
    QFile file(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Base of the parameterised suites as well, so its two helpers serve them all. Both return a value
// and therefore check with EXPECT, because ASSERT cannot be used in a function that returns
// something.
class ProjectCommandsTest : public ProjectTest
{
protected:
    // A project of the gradient background saved through Save As under name (".Qmb" added by
    // the dialog); its path.
    std::string SavedGradientProject(const char* name)
    {
        // Leaves the project unmodified, with one light and a current file: "good" gives the path
        // of good.Qmb in the test's folder. The script here ends with the function, so the
        // caller's own script records just what happens later.
        Controller().CreateInitialGradientBackground();
        CDialogScript script;
        script.File(m_files.filePath(name));
        EXPECT_TRUE(Controller().SaveProjectAs());
        EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Save Project"});
        return FilePath((std::string(name) + ".Qmb").c_str());
    }

    // The light list's thumbnail of the first light once every render asked for has reported.
    QImage SettledThumbnail()
    {
        // Both conditions are needed: the queue is already empty while the last job still runs.
        // qWaitFor keeps the event loop turning, so reports delivered as events arrive during the
        // wait, which lasts at most 60 seconds.
        CRenderManager& manager = Controller().GetMainRenderManager();
        EXPECT_TRUE(QTest::qWaitFor(
            [&manager] { return !manager.IsBusy() && manager.GetQueueLength() == 0; }, 60000));
        // Each step down to the row yields null when the one before is missing, and the result is
        // then a null image. Callers check for that before comparing pixels.
        QDockWidget* dock = Controller().GetDock("Light List");
        auto* scroll = dock ? qobject_cast<QScrollArea*>(dock->widget()) : nullptr;
        auto* list = scroll ? scroll->widget()->findChild<CLightNodeListBox*>() : nullptr;
        CLightNodeListItem* row =
            list ? list->FindItem(Project().GetLightNodes().front()) : nullptr;
        return row ? row->GetThumbnail().toImage() : QImage();
    }
};

// The expected bytes are put together from the same writers the save uses, so this test fixes the
// framing and the order of the records, not the content of a single record.
TEST_F(ProjectCommandsTest, SavedFileIsPrologueSettingsRecordsInListOrderEpilogueAndOneZero)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    controller.CreateInitialImageBackground("/pictures/studio.exr");
    ASSERT_EQ(NodeNames(), (std::vector<std::string>{kGradient, kPicture}));
    EXPECT_FALSE(controller.IsProjectModified());

    CDialogScript script;
    script.File(m_files.filePath("studio"));
    // Creating background lights does not mark the project modified, so it is marked by hand.
    // Otherwise the unmodified state checked after the save would prove nothing.
    controller.SetCurrentProjectAsDirty();
    ASSERT_TRUE(controller.SaveProjectAs());
    const std::string path = FilePath("studio.Qmb");
    EXPECT_EQ(controller.GetCurrentProjectFile(), path);
    EXPECT_FALSE(controller.IsProjectModified());
    EXPECT_TRUE(static_cast<QMainWindow*>(controller.GetMainWindow())
                    ->windowTitle()
                    .endsWith(" - studio.Qmb"));

    // SaveProjectToStream appends to the string it is given. The text therefore grows in file
    // order: prologue, settings, gradient, picture, epilogue.
    std::string expected = "<?xml version=\"1.0\"?>\n<ZARIMProject>\n";
    ASSERT_TRUE(Project().SaveProjectToStream(expected));
    for (CLightNodeBase* node : Project().GetLightNodes())
        ASSERT_TRUE(node->SaveProjectToStream(expected));
    expected += "</ZARIMProject>\n";
    // The closing zero byte is part of the file. It is pushed as a character because appending a C
    // string stops at its terminator and would add nothing.
    expected.push_back('\0');
    const QByteArray written = ReadAll(path);
    // Built with an explicit length so that the comparison reaches the final zero byte. Built from
    // the pointer alone, the string would end before it.
    EXPECT_EQ(std::string(written.constData(), static_cast<size_t>(written.size())), expected);
    EXPECT_LT(written.indexOf(kGradient), written.indexOf(kPicture));
    // Nothing but the project is left in the folder.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{"studio.Qmb"});
}

// An image background becomes the current light, shown in Light Properties, whether or not
// another light was being edited.
TEST_F(ProjectCommandsTest, AnImageBackgroundIsShownInLightProperties)
{
    CMainUI& controller = Controller();
    // The light held by the properties panel itself, or null when the current handler is of
    // another kind or has no panel. Comparing it with the controller's current node shows that
    // both have moved on.
    const auto shown = [&controller] {
        auto* handler =
            dynamic_cast<CSuperLightNodeGuiHandler*>(controller.GetNodeGuiHandler());
        CSuperLightProperties* panel = handler ? handler->GetPanel() : nullptr;
        return panel ? panel->GetCurrentSuperLightNode() : nullptr;
    };
    // The first half of the test depends on no light being edited at this point. The second half
    // starts from a newly created super light that is current.
    ASSERT_EQ(controller.GetCurrentNode(), nullptr);
    controller.CreateInitialImageBackground("/pictures/studio.exr");
    ASSERT_EQ(NodeNames(), std::vector<std::string>{kPicture});
    CLightNodeBase* picture = Project().GetLightNodes().front();
    EXPECT_EQ(controller.GetCurrentNode(), picture);
    EXPECT_EQ(shown(), picture);

    controller.slotMenuCreateNewSuperLight();
    CLightNodeBase* edited = controller.GetCurrentNode();
    ASSERT_NE(edited, picture);
    controller.CreateInitialImageBackground("/pictures/beach.hdr");
    // A new background is added at the end of the list, so back() is the light just made. The
    // check against the edited light guards against reading the old one when nothing was added.
    CLightNodeBase* beach = Project().GetLightNodes().back();
    ASSERT_NE(beach, edited);
    EXPECT_EQ(controller.GetCurrentNode(), beach);
    EXPECT_EQ(shown(), beach);
}

TEST_F(ProjectCommandsTest, NewThenOpenThroughTheMenuRestoresTheSavedProject)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    controller.CreateInitialImageBackground("/pictures/studio.exr");
    {
        // The block ends this script before the one for the open dialog is made, so the captions
        // checked later are those of the open alone.
        CDialogScript save;
        save.File(m_files.filePath("round"));
        ASSERT_TRUE(controller.SaveProjectAs());
    }
    const std::string path = FilePath("round.Qmb");

    // The project was just saved, so New goes ahead without a prompt and no answer is scripted for
    // it.
    controller.slotMenuProjectNew();
    EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    EXPECT_EQ(controller.GetCurrentProjectFile(), "");
    EXPECT_FALSE(controller.IsProjectModified());
    // New's background light cannot be undone.
    EXPECT_EQ(controller.GetCore().GetUndoHistory(), nullptr);

    CDialogScript open;
    open.File(QFile::decodeName(path.c_str()));
    controller.slotMenuProjectLoad();
    // Messages of a load are queued rather than shown on the spot. They have to be shown through
    // the script before its list of messages is read.
    open.ShowQueuedBoxes();
    EXPECT_EQ(open.m_vecCaptions, std::vector<QString>{"Open Project"});
    // The picture's file does not exist: the user is told so, and the light keeps its name.
    EXPECT_EQ(open.m_vecMessages,
              std::vector<std::string>{"Image file not found: /pictures/studio.exr"});
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{kGradient, kPicture}));
    EXPECT_EQ(controller.GetCurrentProjectFile(), path);
    EXPECT_FALSE(controller.IsProjectModified());
    EXPECT_EQ(controller.GetCore().GetUndoHistory(), nullptr);
    // The records come back in saved order, so index 1 is the picture. The missing image does not
    // cost the light its stored path, which lets a later save write the same bytes again.
    auto* picture = static_cast<CLNSuperLight*>(Project().GetLightNodes()[1]);
    EXPECT_STREQ(picture->m_MasterImageData.m_TextureName.c_str(), "/pictures/studio.exr");

    // Saved again unchanged, the file is the same.
    const QByteArray before = ReadAll(path);
    // Marked modified first, so that the cleared flag afterwards is the work of the save.
    // SaveProject asks for no name here because the load has set the current file.
    controller.SetCurrentProjectAsDirty();
    EXPECT_TRUE(controller.SaveProject());
    EXPECT_FALSE(controller.IsProjectModified());
    EXPECT_EQ(ReadAll(path), before);
}

// One answer to the save prompt and what it must leave behind, on disk and in the open project.
struct PromptCase
{
    // Becomes part of the test's name, so it must be unique within the suite and hold just
    // letters, digits and underscores.
    const char* name;
    const char* button;
    // Whether the picture light, added after the first save, has reached the file: true for Yes
    // alone.
    bool fileHasNewNode;
    // True for Cancel alone. Yes and No both go on to a new project and differ just in what the
    // file holds.
    bool projectKept;
};

class SavePromptTest : public ProjectCommandsTest, public ::testing::WithParamInterface<PromptCase>
{
};

TEST_P(SavePromptTest, NewAsksFirstAndFollowsTheAnswer)
{
    const PromptCase& c = GetParam();
    CMainUI& controller = Controller();
    const std::string path = SavedGradientProject("prompt");
    // Added after the save, so the file knows the gradient alone. Finding the picture's name in
    // the file later means that the answer caused a second save.
    controller.CreateInitialImageBackground("");
    // Adding the background leaves the project unmodified, and without this mark New would not ask
    // at all.
    controller.SetCurrentProjectAsDirty();

    CDialogScript script;
    script.Button(c.button);
    controller.slotMenuProjectNew();
    // One prompt is expected whatever the answer. Yes saves to the file the project already has,
    // so no save dialog has to be scripted for it.
    EXPECT_EQ(script.m_vecMessages, std::vector<std::string>{kPrompt});
    EXPECT_EQ(script.m_nUnexpected, 0);
    EXPECT_EQ(ReadAll(path).contains(kPicture), c.fileHasNewNode);
    if (c.projectKept)
    {
        EXPECT_EQ(NodeNames(), (std::vector<std::string>{kGradient, kPicture}));
        EXPECT_EQ(controller.GetCurrentProjectFile(), path);
        EXPECT_TRUE(controller.IsProjectModified());
    }
    else
    {
        // A new project is the start project again: the gradient light, no file and no modified
        // mark, even when Yes has just saved under the old path.
        EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
        EXPECT_EQ(controller.GetCurrentProjectFile(), "");
        EXPECT_FALSE(controller.IsProjectModified());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SavePromptTest,
                         ::testing::Values(PromptCase{"Yes", "CButtonsYes", true, false},
                                           PromptCase{"No", "CButtonsNo", false, false},
                                           PromptCase{"Cancel", "CButtonsCancel", false, true}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) {
                             return info.param.name;
                         });

TEST_F(ProjectCommandsTest, UnmodifiedProjectIsNotPromptedAndClearKeepsTheCamera)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    const float focalLength = Project().m_Camera.m_fFocalLength;
    // Written straight into the settings, which does not mark the project modified, so neither
    // command below has a reason to ask. The raised focal length must survive Clear and go back to
    // its starting value with New.
    Project().m_Camera.m_fFocalLength = focalLength + 12.0f;

    CDialogScript script;
    controller.slotMenuProjectClear();
    EXPECT_TRUE(NodeNames().empty());
    EXPECT_EQ(Project().m_Camera.m_fFocalLength, focalLength + 12.0f);
    controller.slotMenuProjectNew();
    EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    EXPECT_EQ(Project().m_Camera.m_fFocalLength, focalLength);
    EXPECT_TRUE(script.m_vecMessages.empty());
}

TEST_F(ProjectCommandsTest, YesWithoutAFileAsksForOneAndCancellingKeepsTheProject)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    controller.SetCurrentProjectAsDirty();

    CDialogScript script;
    script.Button("CButtonsYes");
    // An empty file name stands for a dialog the user cancelled. The chain is: open asks to save,
    // Yes finds no current file, the save dialog comes up and is cancelled, and with the save
    // undone the open is given up.
    script.File("");
    controller.slotMenuProjectLoad();
    EXPECT_EQ(script.m_vecMessages, std::vector<std::string>{kPrompt});
    // The save dialog came up and was cancelled; the open dialog never did.
    EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Save Project"});
    EXPECT_EQ(script.m_nUnexpected, 0);
    EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    EXPECT_TRUE(controller.IsProjectModified());
}

// A file of many refused records raises one message: its first few errors and a count of the
// rest.
TEST_F(ProjectCommandsTest, ManyBrokenRecordsRaiseOneMessage)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    std::string settings;
    // The real settings and a real light record are the raw material, so the file is sound except
    // for its repeated light ids.
    ASSERT_TRUE(Project().SaveProjectToStream(settings));
    std::string record;
    ASSERT_TRUE(Project().GetLightNodes().front()->SaveProjectToStream(record));
    // The record again and again under the same light id: each copy is refused twice.
    const int copies = 100;
    // The count has to match the records written below: it goes from 1 to 101 for 100 copies and
    // the original.
    const QString prologue = QString::fromStdString(settings).replace(
        QRegularExpression("<nodecount>\\s*\\d+\\s*</nodecount>"),
        QString("<nodecount>%1</nodecount>").arg(copies + 1));
    // If the pattern no longer matches the settings text, the replacement changes nothing. This
    // stops the test before it checks the messages of a different file.
    ASSERT_NE(prologue.toStdString(), settings);
    std::string text = "<?xml version=\"1.0\"?>\n<ZARIMProject>\n" + prologue.toStdString();
    // Runs once more than copies: the first record loads, and the 100 after it repeat its id and
    // are refused.
    for (int i = 0; i <= copies; ++i)
        text += record;
    text += "</ZARIMProject>\n";
    const std::string path = FilePath("broken.Qmb");
    WriteAll(path, QByteArray(text.c_str(), static_cast<int>(text.size())));

    CDialogScript script;
    controller.LoadProject(path);
    script.ShowQueuedBoxes();
    ASSERT_EQ(script.m_vecMessages.size(), 1u);
    const std::string& message = script.m_vecMessages.front();
    // 100 copies refused twice make 200 errors. The message spells out five of them, so the count
    // it ends with is 200 - 5 = 195.
    EXPECT_NE(message.find("Failed to load light node"), std::string::npos) << message;
    EXPECT_NE(message.find("... and " + std::to_string(2 * copies - 5) +
                           " more errors in this project."),
              std::string::npos)
        << message;
    // The one light is the file's first record, which loaded under the gradient's name.
    EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
}

// A path that is not a regular file is refused at once instead of blocking the program.
TEST_F(ProjectCommandsTest, FifoIsRefusedAsAProject)
{
    CMainUI& controller = Controller();
    const std::string fifo = FilePath("pipe.Qmb");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so a load that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CDialogScript script;
    controller.LoadProject(fifo);
    script.ShowQueuedBoxes();
    EXPECT_EQ(script.m_vecMessages,
              std::vector<std::string>{"Failed to load project.\nnot a regular file (a pipe "
                                                   "(FIFO)): " + fifo});
    // A folder is no regular file either. Only the number of messages is checked: one from the
    // pipe and one from the folder.
    controller.LoadProject(m_files.path().toStdString());
    script.ShowQueuedBoxes();
    EXPECT_EQ(script.m_vecMessages.size(), 2u);
}

// The user guide is not shipped: the user is told which file is missing.
TEST_F(ProjectCommandsTest, MissingUserGuideIsReported)
{
    CMainUI& controller = Controller();
    CDialogScript script;
    controller.slotMenuHelpUserGuide();
    ASSERT_EQ(script.m_vecMessages.size(), 1u);
    // rfind with position 0 can match at the very start only, which makes this a test for the
    // prefix. The path that follows depends on the installation, so just the file's name is looked
    // for in it.
    EXPECT_EQ(script.m_vecMessages.front().rfind("The user guide is not installed:\n", 0), 0u);
    EXPECT_NE(script.m_vecMessages.front().find("User Guide.pdf"), std::string::npos);
}

// One unusable file and the single message that loading it must raise.
struct BadFileCase
{
    const char* name;
    // An empty string is a case of its own: the file exists with no bytes and gets a different
    // message from a missing one.
    const char* content; // null: no file
    const char* message;
};

class BadProjectFileTest : public ProjectCommandsTest,
                           public ::testing::WithParamInterface<BadFileCase>
{
};

// Whatever is wrong with the file, the open project keeps its lights, its file and its
// modified mark.
TEST_P(BadProjectFileTest, ShowsItsErrorAndKeepsTheProject)
{
    const BadFileCase& c = GetParam();
    CMainUI& controller = Controller();
    // The project gets a file and a modified mark first, so that a failed load that cleared either
    // of them, or replaced the light, would be seen.
    const std::string good = SavedGradientProject("good");
    controller.SetCurrentProjectAsDirty();
    const std::string bad = FilePath("bad.Qmb");
    // Null skips the writing and leaves the path without a file, while "" creates a file of zero
    // length.
    if (c.content)
        WriteAll(bad, QByteArray(c.content));

    CDialogScript script;
    controller.LoadProject(bad);
    script.ShowQueuedBoxes();
    EXPECT_EQ(script.m_vecMessages, std::vector<std::string>{c.message});
    EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    EXPECT_EQ(controller.GetCurrentProjectFile(), good);
    EXPECT_TRUE(controller.IsProjectModified());
}

// OtherDocument begins with the same XML line as a real project but goes on with another root
// element, so the XML line alone must not be enough to be accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, BadProjectFileTest,
    ::testing::Values(
        BadFileCase{"ZeroLength", "", "Failed to load project.\nZero length file selected."},
        BadFileCase{"Missing", nullptr,
                    "Failed to load project.\nCannot open project file for reading."},
        BadFileCase{"PlainText", "These are my lighting notes.\n",
                    "Failed to load project.\nInvalid file."},
        BadFileCase{"OtherDocument", "<?xml version=\"1.0\"?>\n<Scene>\n<magic>ABC</magic>\n",
                    "Failed to load project.\nInvalid file."}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

// Restores the process's file size limit and the signal it raises when it goes.
class FileSizeLimit
{
public:
    // Lets a write fail part way, as on a full disk. By default SIGXFSZ ends the process when a
    // write passes the limit; with the signal ignored the write returns an error instead. It is
    // ignored before the limit drops, so no write can raise it in between.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary
        // process could not raise that one again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the old handler returns, the reverse of the constructor,
        // so the signal is never active under the small limit.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Both settings belong to the whole process. A copy would restore them a second time, possibly
    // under a limit still meant to hold.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

struct FailedSaveCase
{
    const char* name;
    bool readOnlyFolder; // else the disk fills up after 64 bytes
};

class FailedSaveTest : public ProjectCommandsTest,
                       public ::testing::WithParamInterface<FailedSaveCase>
{
};

// Whichever way the save fails, it must look to the user as if it had not been tried, apart from
// the message: old bytes on disk, same current file, still modified.
TEST_P(FailedSaveTest, KeepsTheOldFileThePathAndTheModifiedFlag)
{
    const FailedSaveCase& c = GetParam();
    // Folder permissions do not stop the superuser, so the save would succeed and the case would
    // fail for no fault of the program.
    if (c.readOnlyFolder && geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    CMainUI& controller = Controller();
    const std::string path = SavedGradientProject("kept");
    const QByteArray before = ReadAll(path);
    // Makes the project differ from its file. A save that reached the file would change its bytes,
    // and the retry at the end can be recognised by the picture's name.
    controller.CreateInitialImageBackground("");
    controller.SetCurrentProjectAsDirty();

    CDialogScript script;
    bool saved = true;
    if (c.readOnlyFolder)
    {
        // Without write permission a folder takes no new or renamed entries, though the project
        // file in it stays writable. The case therefore rests on the save needing an entry of its
        // own in the folder rather than writing over the old file in place.
        QFile::setPermissions(m_files.path(), QFile::ReadOwner | QFile::ExeOwner);
        saved = controller.SaveProject();
        // Given back before anything is checked, so that the retry below can write and the folder
        // can be removed, whatever the checks find.
        QFile::setPermissions(m_files.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    else
    {
        // The prologue, epilogue and closing zero alone take 22 + 15 + 16 + 1 = 54 bytes, so 64
        // cannot hold the settings and two lights as well. The block keeps the limit to this one
        // save, as it would also hit other files the process writes.
        FileSizeLimit full(64);
        saved = controller.SaveProject();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(script.m_vecMessages,
              std::vector<std::string>{"Failed to save project [" + path + "] to file"});
    EXPECT_EQ(ReadAll(path), before);
    // The failed save must also clear away whatever it had begun to write beside the project.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{"kept.Qmb"});
    EXPECT_EQ(controller.GetCurrentProjectFile(), path);
    EXPECT_TRUE(controller.IsProjectModified());

    // Once the cause is gone the same save goes through.
    EXPECT_TRUE(controller.SaveProject());
    // The picture in the file shows that the retry wrote the present project. Nothing had to be
    // set up again, since path and modified mark outlived the failure.
    EXPECT_TRUE(ReadAll(path).contains(kPicture));
    EXPECT_FALSE(controller.IsProjectModified());
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedSaveTest,
                         ::testing::Values(FailedSaveCase{"ReadOnlyFolder", true},
                                           FailedSaveCase{"DiskFull", false}),
                         [](const ::testing::TestParamInfo<FailedSaveCase>& info) {
                             return info.param.name;
                         });

TEST_F(ProjectCommandsTest, SaveOntoAFolderFailsAndLeavesTheFolder)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    // A folder already has the very name the save wants, so the save must fail without removing or
    // replacing it.
    ASSERT_TRUE(QDir(m_files.path()).mkdir("scene.Qmb"));
    EXPECT_FALSE(controller.SaveProject(FilePath("scene.Qmb")));
    EXPECT_TRUE(QFileInfo(m_files.filePath("scene.Qmb")).isDir());
    // The Files filter leaves the folder itself out, so an empty list means that no partly written
    // file stayed behind.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ProjectCommandsTest, StartupProjectIsOpenedAndHostTextLoadsWithoutAFile)
{
    const std::string path = SavedGradientProject("startup");
    char* text = nullptr;
    unsigned size = 0;
    // Hands out a buffer the caller must release with delete[]. The size includes the terminating
    // zero: a text of 100 characters reports 101.
    ASSERT_TRUE(Controller().SaveProjectToStream(&text, size));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, std::strlen(text) + 1);
    // Copied before the buffer is released, because the text has to outlive the controller that
    // produced it.
    const std::string hostText(text);
    delete[] text;
    // The program has one controller at a time.
    m_controller.reset();

    // Made after the fixture's controller is gone. From here on the test reads the project through
    // this controller's own core.
    auto second = std::make_unique<CMainUI>();
    ASSERT_TRUE(second->Startup(eSUM_Standalone));
    // Only notes the path; the file is opened by LoadStartupProjects.
    second->SetStartupProject(path);
    second->LoadStartupProjects();
    EXPECT_EQ(second->GetCurrentProjectFile(), path);
    EXPECT_EQ(second->GetCore().GetProjectSettings().GetLightNodes().size(), 1u);

    // Empties the project, so the single light counted after the next load must have come from the
    // host's text.
    second->ResetProject(false, false, false);
    const char* cursor = hostText.c_str();
    // The length given here leaves out the terminating zero, unlike the size reported by
    // SaveProjectToStream. The empty last argument is the file name, and the project ends up with
    // no current file.
    EXPECT_TRUE(second->LoadProjectFromStream(&cursor, static_cast<unsigned>(hostText.size()),
                                              ""));
    EXPECT_EQ(second->GetCore().GetProjectSettings().GetLightNodes().size(), 1u);
    EXPECT_EQ(second->GetCurrentProjectFile(), "");
    // Both halves of the input are checked separately: a null text is refused though its length
    // says 10, and a length of 0 is refused though the text is good.
    cursor = nullptr;
    EXPECT_FALSE(second->LoadProjectFromStream(&cursor, 10, ""));
    cursor = hostText.c_str();
    EXPECT_FALSE(second->LoadProjectFromStream(&cursor, 0, ""));
}

TEST_F(ProjectCommandsTest, PresetsComeFromEveryLowerCaseXmlFileUnderThePresetsFolder)
{
    QFile source(QStringLiteral(LUMERIN_PRESETS_DIR "/RoundLight.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray body = source.readAll();
    // Drops the first line of the shipped preset, whose place the test's own tags take. Were there
    // no line break, indexOf would give -1 and nothing would be removed.
    body.remove(0, body.indexOf('\n') + 1);
    const QByteArray preset = "<tags><tag>Test</tag><version>24</version></tags>\n" + body;
    const QString folder = m_files.filePath("presets");
    ASSERT_TRUE(QDir().mkpath(folder + "/studio/soft"));
    // The same content goes into all four files, so the name alone decides. round.xml and the
    // nested box.xml count; upper.XML fails on its case and notes.txt on its ending.
    for (const char* name : {"round.xml", "studio/soft/box.xml", "upper.XML", "notes.txt"})
        WriteAll(QFile::encodeName(folder + "/" + name).toStdString(), preset);
    // Set before the test first touches the project, because the presets are read while the
    // controller starts.
    setenv("ZARIM_PRESETS_DIR", QFile::encodeName(folder + "/").constData(), 1);

    std::vector<std::string> keys;
    for (const CPreset* loaded : Project().m_vecPresets)
        keys.push_back(loaded->m_strKey);
    // Sorted because the order in which a folder is walked is not fixed. The keys are the bare
    // file names: studio/soft/box.xml gives "box", without folder or ending.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"box", "round"}));
}

TEST_F(ProjectCommandsTest, PresetsFolderThatIsAPipeSaysSo)
{
    const std::string pipe = QFile::encodeName(m_files.filePath("presets")).toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    setenv("ZARIM_PRESETS_DIR", (pipe + "/").c_str(), 1);
    CDialogScript script;
    script.Button("CButtonsOK");
    // Called for its effect alone: starting the controller is what reads the presets folder. The
    // variable and the script with its answer have to be in place by then.
    Controller();
    // The message may come only after the start has returned, so the event loop is run in steps of
    // 10 ms, for 5 seconds at most, until it is there.
    for (int wait = 0; wait < 500 && script.m_vecMessages.empty(); ++wait)
        QTest::qWait(10);
    ASSERT_EQ(script.m_vecMessages.size(), 1u);
    // The path part is compared in escaped form, as the message box is given it.
    EXPECT_EQ(script.m_vecMessages[0],
              "Presets folder cannot be used!\n" + ZarimEscaped("not a folder (a pipe (FIFO)): " + pipe));
    // The environment is shared by the whole process, so a test running later would otherwise look
    // for its presets in this pipe.
    unsetenv("ZARIM_PRESETS_DIR");
}

TEST_F(ProjectCommandsTest, ExitAsksFirstAndCancelStopsIt)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    controller.SetCurrentProjectAsDirty();
    std::string geometry;

    {
        CDialogScript cancel;
        cancel.Button("CButtonsCancel");
        controller.slotMenuProjectExit();
        EXPECT_EQ(cancel.m_vecMessages, std::vector<std::string>{kPrompt});
        // The window geometry is stored when an exit goes through. Its absence here shows that
        // Cancel stopped the exit early, and its presence at the end that No let it finish.
        EXPECT_FALSE(controller.GetSetting("windowGeometry", geometry));
    }

    // Answered No, the exit quits the application's event loop (the fallback would end it
    // with 1).
    CDialogScript no;
    no.Button("CButtonsNo");
    // Keeps Qt from ending the loop just because a window closed, so that a result of 0 comes from
    // the exit command itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // The slot has to run inside exec(): a quit requested before the loop has started would have
    // no effect. A timer of zero makes it the loop's first work.
    QTimer::singleShot(0, &controller, &CMainUI::slotMenuProjectExit);
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // After 10 seconds the loop ends with 1, so an exit that never quits shows up as a failed
    // check and not as a hanging run.
    fallback.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The setting belongs to the application and outlives the test, so it is put back.
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_EQ(no.m_vecMessages, std::vector<std::string>{kPrompt});
    EXPECT_TRUE(controller.GetSetting("windowGeometry", geometry));
}

TEST_F(ProjectCommandsTest, ExitInLiveModeWithTheHostThereOnlyHidesAndTellsTheHost)
{
    // The test brings its own controller because it needs live mode, and it never asks the fixture
    // for one.
    CMainUI live;
    ASSERT_TRUE(live.Startup(eSUM_Live));
    live.CreateInitialGradientBackground();
    live.SetCurrentProjectAsDirty();
    live.ShowWindow(true);
    // Raises a count that the exit is expected to lower again; the count is checked further down.
    live.GetCore().SetForceRenderState(true);
    QSignalSpy hidden(&live, &CMainUI::signalZARIM_NOTIF_HIDE_CLOSE);
    // The host answers the ping as the last receiver.
    eDllReturn host = ZARIM_OK;
    // Captured by reference, so that assigning to host later changes the answer without connecting
    // anew.
    QObject::connect(&live, &CMainUI::signalZARIM_Pingback, [&host] { return host; });

    CDialogScript script;
    live.slotMenuProjectExit();
    // The project is modified, yet nothing is asked: it stays loaded while the window is hidden,
    // so nothing would be lost.
    EXPECT_TRUE(script.m_vecMessages.empty());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(live.GetMainWindow()->isVisible());
    // The count raised at GUI start was lowered again.
    EXPECT_EQ(live.GetCore().SetForceRenderState(true), 1);
    std::string geometry;
    EXPECT_TRUE(live.GetSetting("windowGeometry", geometry));
    EXPECT_EQ(live.GetCore().GetProjectSettings().GetLightNodes().size(), 1u);

    // With the host gone the application quits without asking (the fallback would end the loop
    // with 1).
    host = ZARIM_COMMS_ERROR;
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, &live, &CMainUI::slotMenuProjectExit);
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_TRUE(script.m_vecMessages.empty());
    // Still the one notice from the hiding above; quitting without a host does not send another.
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(ProjectCommandsTest, ImageBackgroundIsOneUndoStepOfANamedImageLight)
{
    CMainUI& controller = Controller();
    controller.CreateInitialImageBackground("/pictures/beach.hdr");
    ASSERT_EQ(NodeNames(), std::vector<std::string>{kPicture});
    auto* node = static_cast<CLNSuperLight*>(Project().GetLightNodes()[0]);
    EXPECT_EQ(node->m_MasterImageData.m_nColourMode, 2u);
    EXPECT_EQ(std::wstring(node->m_MasterImageData.m_szPhotoBaseName), L"Background");
    EXPECT_STREQ(node->m_MasterImageData.m_TextureName.c_str(), "/pictures/beach.hdr");
    EXPECT_NE(node->m_nNodeId, 0xFFFFFFFFu);
    EXPECT_FALSE(controller.IsProjectModified());
    // The newest entry is the creation itself. Had naming the light or setting its image been
    // recorded separately, a different entry would stand here.
    const CUndoEntry* step = controller.GetCore().GetUndoHistory();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_eType, UT_NODE_CREATED);

    controller.CreateInitialGradientBackground();
    auto* gradient = static_cast<CLNSuperLight*>(Project().GetLightNodes()[1]);
    // The gradient is made second in this test, hence index 1.
    EXPECT_FLOAT_EQ(gradient->m_RenderableNodeData.m_fValueMultiplier, 0.5f);
}

// One light, one thumbnail: the gradient background's in the light list is the same on the first
// start (the light made at full value and then halved) and after saving and reopening.
TEST_F(ProjectCommandsTest, GradientBackgroundThumbnailIsTheSameAfterSaveAndReopen)
{
    // On a first start its thumbnail waits behind the presets' thumbnails while the light is
    // made and halved.
    CRenderManager& manager = Controller().GetMainRenderManager();
    // Holds the jobs back until the light has its final brightness, as the wait behind the presets
    // does on a first start. A thumbnail taken from the full value would then show up as a
    // difference from the reopened one.
    manager.PauseJobManager();
    Controller().CreateInitialGradientBackground();
    manager.UnpauseRenderManager();
    const QImage first = SettledThumbnail();
    ASSERT_FALSE(first.isNull());
    {
        CDialogScript save;
        save.File(m_files.filePath("thumbnail"));
        ASSERT_TRUE(Controller().SaveProjectAs());
    }
    const std::string path = FilePath("thumbnail.Qmb");
    CDialogScript open;
    open.File(QFile::decodeName(path.c_str()));
    Controller().slotMenuProjectLoad();
    ASSERT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    const QImage reopened = SettledThumbnail();
    // Both images are read with the first one's width and height below, so they must agree before
    // the loops start.
    ASSERT_EQ(reopened.size(), first.size());
    int largest = 0;
    int brightest = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
        {
            const int a = qGray(first.pixel(x, y));
            // Keeps the greatest difference between two matching pixels, not an average, so that a
            // single wrong spot is enough to fail.
            largest = std::max(largest, std::abs(a - qGray(reopened.pixel(x, y))));
            brightest = std::max(brightest, a);
        }
    // Leaves room for one grey level in 255, so 200 against 201 passes and 200 against 202 fails.
    EXPECT_LE(largest, 1);
    // The gradient from white shows, not the black of a thumbnail never rendered.
    EXPECT_GE(brightest, 128);
}

// The gradient background's half brightness is part of its creation: undo takes the light away
// and redo brings it back at half brightness.
TEST_F(ProjectCommandsTest, GradientBackgroundComesBackWithItsBrightnessAfterUndoAndRedo)
{
    CMainUI& controller = Controller();
    controller.CreateInitialGradientBackground();
    ASSERT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    controller.slotMenuEditUndo();
    // One undo has to empty the list. If halving the brightness were a step of its own, this undo
    // would merely bring back the full value and leave the light in place.
    EXPECT_TRUE(NodeNames().empty());
    controller.slotMenuEditRedo();
    ASSERT_EQ(NodeNames(), std::vector<std::string>{kGradient});
    const auto* gradient = static_cast<const CLNSuperLight*>(Project().GetLightNodes()[0]);
    EXPECT_FLOAT_EQ(gradient->m_RenderableNodeData.m_fValueMultiplier, 0.5f);
}

// The project a standalone studio starts with has no undo step, as a new project has none: the
// first Undo leaves its gradient background in the project and in the light list, at the start
// and after Project > New.
TEST_F(ProjectCommandsTest, FirstUndoLeavesTheGradientTheProjectStartedWith)
{
    CMainUI& controller = Controller();
    // Creates the start project as the standalone program does, so the test makes no background
    // itself.
    controller.StartupGui();
    QDockWidget* dock = controller.GetDock("Light List");
    auto* scroll = dock ? qobject_cast<QScrollArea*>(dock->widget()) : nullptr;
    auto* list = scroll ? scroll->widget()->findChild<CLightNodeListBox*>() : nullptr;
    ASSERT_NE(list, nullptr);
    // The first round checks the project as started; the second makes a new one and tries the same
    // undo on it. The text doubles as the label in failure messages.
    for (const char* start : {"start", "Project > New"})
    {
        if (std::strcmp(start, "start") != 0)
            controller.slotMenuProjectNew();
        ASSERT_EQ(NodeNames(), std::vector<std::string>{kGradient}) << start;
        controller.slotMenuEditUndo();
        EXPECT_EQ(NodeNames(), std::vector<std::string>{kGradient}) << start;
        // Compares the nodes and their order, so a row missing from the list is noticed even when
        // the project itself is intact.
        EXPECT_EQ(list->GetNodesFromTop(), Project().GetLightNodes()) << start;
    }
}

// A reset frees the old project's nodes, but only once no render job queued before it is left:
// a job still in flight holds them until it has reported.
TEST_F(ProjectCommandsTest, ResetsFreeTheOldNodesOnceTheirRenderJobsHaveEnded)
{
    CMainUI& controller = Controller();
    // Any of the three may hold a job that uses the old nodes, so the test counts as idle only
    // when all of them are.
    CRenderManager* managers[] = {&controller.GetMainRenderManager(),
                                  &controller.GetCanvasRenderManager(),
                                  &controller.GetLiveRenderManager()};
    const auto idle = [&managers] {
        return std::all_of(std::begin(managers), std::end(managers), [](CRenderManager* m) {
            return !m->IsBusy() && m->GetQueueLength() == 0;
        });
    };
    // Repeated so that nodes left over from one round would show in the count of the next.
    for (int load = 0; load < 5; ++load) {
        controller.CreateInitialGradientBackground();
        ASSERT_EQ(NodeNames(), std::vector<std::string>{kGradient});
        // Its canvas and thumbnail renders are queued or running.
        ASSERT_FALSE(idle());
        controller.ResetProject(false, true, false);
        // The reset empties the deleted list straight away. Nodes that jobs may still use are
        // counted as retired instead, and here that is at least the gradient.
        EXPECT_TRUE(Project().GetDeletedNodes().empty());
        EXPECT_GE(Project().GetRetiredNodeCount(), 1u) << "load " << load;
        ASSERT_TRUE(QTest::qWaitFor(idle, 60000));
        // Gives the event loop a little longer, because the nodes are released after the last job
        // has reported and not necessarily in the same moment.
        QTest::qWait(20);
        EXPECT_EQ(Project().GetRetiredNodeCount(), 0u) << "load " << load;
    }
}
} // namespace

// A file of four lights whose last record cannot be read, loaded by the person or by a host: the
// three lights that load stay, but the project is no copy of the file any more. A save asks for
// a name and never writes three lights over the four, and a new project asks to save first.
struct PartialLoadCase
{
    const char* name;
    // True sends the text through the host's load message, false opens the file as the user would.
    // What is checked afterwards is the same for both.
    bool host;
};

class PartialLoadTest : public ProjectCommandsTest,
                        public ::testing::WithParamInterface<PartialLoadCase>
{
};

TEST_P(PartialLoadTest, SaveAsksForANameAndTheFileKeepsItsFourRecords)
{
    CMainUI& controller = Controller();
    if (GetParam().host)
    {
        // Starting the GUI creates a project with its own gradient. The reset clears it, so both
        // cases build their four lights from nothing.
        controller.StartupGui();
        controller.ResetProject(false, false, false);
    }
    controller.CreateInitialGradientBackground();
    // Three pictures and the gradient make the four records.
    for (int light = 0; light < 3; ++light)
        controller.CreateInitialImageBackground("");
    ASSERT_EQ(Project().GetLightNodes().size(), 4u);
    char* saved = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(controller.SaveProjectToStream(&saved, size));
    QString text = QString::fromUtf8(saved);
    delete[] saved;
    // The last record's type is one no light has.
    const int last = text.lastIndexOf(QRegularExpression("<nodetype>\\s*\\d+\\s*</nodetype>"));
    ASSERT_GT(last, 0);
    // Overwrites from the opening tag up to the closing tag, which is kept:
    // "<nodetype>5</nodetype>" would become "<nodetype>99</nodetype>". The search ran from the
    // end, so the first three records stay readable.
    text.replace(last, text.indexOf("</nodetype>", last) - last, "<nodetype>99");
    const QByteArray bytes = text.toUtf8();
    // Makes sure the damage changed a value and not the number of records, as this same count is
    // later used to tell whether the file was overwritten.
    ASSERT_EQ(bytes.count("<nodetype>"), 4);
    const std::string path = FilePath("four.Qmb");
    // The text was taken as a C string and so lost its closing zero, which a saved project file
    // ends with. It is added back here.
    WriteAll(path, bytes + QByteArray(1, '\0'));
    controller.ResetProject(false, false, false);

    CDialogScript script;
    if (GetParam().host)
    {
        std::string hostText = bytes.toStdString();
        // Starts with a value other than the expected one, so the check proves that the slot wrote
        // its result.
        eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
        controller.slotZARIM_MSG_LOAD_PROJECT(&code, &hostText);
        EXPECT_EQ(code, ZARIM_FAILED);
    }
    else
        controller.LoadProject(path);
    script.ShowQueuedBoxes();
    ASSERT_EQ(script.m_vecMessages.size(), 1u);
    const std::string& message = script.m_vecMessages.front();
    EXPECT_NE(message.find("3 of 4 lights loaded"), std::string::npos) << message;
    EXPECT_NE(message.find("Failed to load light node"), std::string::npos) << message;
    EXPECT_EQ(Project().GetLightNodes().size(), 3u);
    // With no current file, Save has to ask for a name. That is what protects the fourth record in
    // the file just read.
    EXPECT_EQ(controller.GetCurrentProjectFile(), "");
    EXPECT_TRUE(controller.IsProjectModified());

    script.File("");
    controller.slotMenuProjectSave();
    EXPECT_EQ(script.m_vecCaptions, std::vector<QString>{"Save Project"});
    // Four record tags are still there; a save of the three loaded lights over this file would
    // leave three.
    EXPECT_EQ(ReadAll(path).count("<nodetype>"), 4);
    EXPECT_TRUE(controller.IsProjectModified());

    script.Button("CButtonsCancel");
    controller.slotMenuProjectNew();
    // The list still holds the load's message, so the prompt is its last entry.
    EXPECT_EQ(script.m_vecMessages.back(), kPrompt);
    EXPECT_EQ(Project().GetLightNodes().size(), 3u);
    EXPECT_EQ(script.m_nUnexpected, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, PartialLoadTest,
                         ::testing::Values(PartialLoadCase{"PersonsOpen", false},
                                           PartialLoadCase{"HostsLoadProject", true}),
                         [](const ::testing::TestParamInfo<PartialLoadCase>& info) {
                             return info.param.name;
                         });
