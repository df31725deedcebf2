/*
 * Runs the file and folder dialogs, the folder memory kept per caption and the QSleep delay,
 * against fake settings and a fake stay-on-top switch. A dialog call blocks in its own modal loop,
 * so a test first arms a timer with WhenDialogOpens and then makes the call. The timer fires
 * inside that loop, records what the dialog shows in m_seen, and accepts or cancels it. Only then
 * does the call return, and the test compares the path, m_seen and the settings. A dialog that was
 * not armed would stay open and stall the run.
 */
#include "FakeSettings.h"
#include "kit/CFileHelper.h"
#include "kit/IApplicationTopmost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// The application's stay-on-top switch as the controller keeps it.
class FakeTopmost final : public IApplicationTopmost
{
public:
    // Hands back the state before the call, which is what a caller needs to restore it afterwards.
    bool SetApplicationTopmost(bool topmost) override
    {
        const bool previous = m_bTopmost;
        m_bTopmost = topmost;
        return previous;
    }
    bool m_bTopmost = true;
};

// What a dialog showed while it was up.
struct DialogSeen
{
    bool m_bOpened = false;
    QString m_strFolder;
    QString m_strCaption;
    // Starts as true, so a test that expects false passes only if a dialog really was seen with
    // the switch off.
    bool m_bTopmost = true;
};

// Drives the file dialogs in their Qt (non-native) form: once one is up, records what it shows
// and then either picks the name (typed into its file name line, relative to the folder it shows
// or absolute) or cancels.
class FileHelperTest : public ::testing::Test
{
protected:
    FileHelperTest()
    {
        // The timer drives the dialog as a QFileDialog widget, which needs the form that Qt draws
        // itself.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        SetApplicationTopmostHandler(&m_topmost);
        EXPECT_TRUE(m_dir.isValid());
    }
    // The handler points at a member of this fixture, so it is withdrawn before that member is
    // destroyed.
    ~FileHelperTest() override { SetApplicationTopmostHandler(nullptr); }

    QString MakeFolder(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    QString MakeFile(const QString& folder, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        // Opening for writing is enough to create the file; it stays empty and is closed when the
        // QFile goes out of scope.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    // Arms the next dialog: choose `name`, or cancel when it is null.
    void WhenDialogOpens(const QString& name)
    {
        // Forgets the previous dialog, so m_seen speaks only for the one armed last.
        m_seen = DialogSeen();
        // Lives on the heap because it must outlast this function; the name is captured by value
        // for the same reason.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, name] {
            // There is no modal widget until the dialog is up, so the timer keeps trying every 5
            // ms.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is answered, so that it is answered once. The timer is
            // still emitting the signal that runs this code, hence deleteLater() and not delete.
            poll->stop();
            poll->deleteLater();
            m_seen.m_bOpened = true;
            m_seen.m_strFolder = dialog->directory().absolutePath();
            m_seen.m_strCaption = dialog->windowTitle();
            m_seen.m_bTopmost = m_topmost.m_bTopmost;
            // Only a null string cancels; an empty one that is not null would be passed to
            // selectFile().
            if (name.isNull()) {
                dialog->reject();
            } else {
                dialog->selectFile(name);
                // As the dialog's own button does, through the virtual accept().
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        poll->start(5);
    }

    // Brings a Qt path into the byte encoding used for file names, the form in which the helper
    // returns and stores paths.
    static std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

    FakeSettings m_settings;
    FakeTopmost m_topmost;
    QTemporaryDir m_dir;
    DialogSeen m_seen;
};

TEST_F(FileHelperTest, InitialFolderComesFromCallerThenMemoryThenHome)
{
    // Without a caption the result is empty, even though a folder is given.
    EXPECT_EQ(GetInitialDirectory("/given", nullptr, m_settings), "");
    EXPECT_EQ(GetInitialDirectory(nullptr, "Open Project", m_settings),
              Local(QDir::toNativeSeparators(QDir::homePath())));
    SetInitialDirectory("Open Project", "/data/hdr", m_settings);
    EXPECT_EQ(m_settings.m_string["FSD_Open Project"], "/data/hdr");
    EXPECT_EQ(GetInitialDirectory(nullptr, "Open Project", m_settings), "/data/hdr");
    // An empty folder counts as none given, just as null does, so the memory answers.
    EXPECT_EQ(GetInitialDirectory("", "Open Project", m_settings), "/data/hdr");
    EXPECT_EQ(GetInitialDirectory("/given", "Open Project", m_settings), "/given");
    // An empty folder, a null folder and a null caption each leave the memory as it was: still one
    // entry with its old value.
    SetInitialDirectory("Open Project", "", m_settings);
    SetInitialDirectory("Open Project", nullptr, m_settings);
    SetInitialDirectory(nullptr, "/x", m_settings);
    EXPECT_EQ(m_settings.m_string.size(), 1u);
    EXPECT_EQ(m_settings.m_string["FSD_Open Project"], "/data/hdr");
}

TEST_F(FileHelperTest, OpenRemembersTheFolderPerCaption)
{
    const QString hdr = MakeFolder("hdr");
    const QString chosen = MakeFile(hdr, "studio.exr");
    std::string path = "untouched";

    // The path is absolute because the dialog starts in the home folder, not in the one that holds
    // the file.
    WhenDialogOpens(chosen);
    ASSERT_TRUE(CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Project", "*.Qmb",
                                                   nullptr, path));
    EXPECT_EQ(m_seen.m_strFolder, QDir::homePath());
    EXPECT_EQ(m_seen.m_strCaption, QString("Open Project"));
    EXPECT_EQ(path, Local(chosen));
    EXPECT_EQ(m_settings.m_string["FSD_Open Project"], Local(hdr));

    // Cancelled, yet the folder it showed proves that the first call's folder was remembered.
    WhenDialogOpens(QString());
    EXPECT_FALSE(CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Project", "*.Qmb",
                                                    nullptr, path));
    EXPECT_EQ(m_seen.m_strFolder, hdr);

    // The memory belongs to a caption, so a new caption starts at home again.
    WhenDialogOpens(QString());
    CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Import Image", "*.exr", nullptr,
                                       path);
    EXPECT_EQ(m_seen.m_strFolder, QDir::homePath());

    // A folder given by the caller wins over the remembered one. The path still holds the first
    // choice, since the later dialogs were all cancelled.
    const QString given = MakeFolder("given");
    WhenDialogOpens(QString());
    CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Project", "*.Qmb",
                                       Local(given).c_str(), path);
    EXPECT_EQ(m_seen.m_strFolder, given);
    EXPECT_EQ(path, Local(chosen));
}

TEST_F(FileHelperTest, CancelReturnsFalseAndRemembersNothing)
{
    std::string path = "untouched";
    std::string folder = "untouched";
    WhenDialogOpens(QString());
    EXPECT_FALSE(CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Project", "*.Qmb",
                                                    nullptr, path));
    WhenDialogOpens(QString());
    EXPECT_FALSE(CFileHelper::GetFilenameForSaving(nullptr, m_settings, "Save Project", "*.Qmb",
                                                   "Qmb", nullptr, path));
    WhenDialogOpens(QString());
    EXPECT_FALSE(CFileHelper::GetFolderSelection(nullptr, m_settings, "Output Folder", nullptr,
                                                 folder));
    EXPECT_TRUE(m_seen.m_bOpened);
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(folder, "untouched");
    EXPECT_TRUE(m_settings.m_string.empty());
}

struct SuffixCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* m_pszName;
    const char* m_pszTyped;
    const char* m_pszSuffix;
    const char* m_pszExpected;
};

class SaveSuffix : public FileHelperTest, public ::testing::WithParamInterface<SuffixCase>
{
};

TEST_P(SaveSuffix, DefaultSuffixIsAddedUnlessTheNameEndsInItInAnyCase)
{
    const SuffixCase& c = GetParam();
    // The dot in the folder name is deliberate: for "image" with suffix "v2", looking for the
    // suffix in the whole path could be misled by "renders.v2".
    const QString folder = MakeFolder("renders.v2");
    std::string path;
    WhenDialogOpens(QString::fromUtf8(c.m_pszTyped));
    ASSERT_TRUE(CFileHelper::GetFilenameForSaving(nullptr, "Save Render", "OpenEXR (*.exr)",
                                                  c.m_pszSuffix, Local(folder).c_str(), path));
    EXPECT_EQ(path, Local(QDir(folder).filePath(QString::fromUtf8(c.m_pszExpected))));
}

// The typed name is never shortened or changed in case: "new.qmb" already ends in "Qmb" if case is
// ignored and stays as it is, while "image.hdr" with suffix "exr" becomes "image.hdr.exr". An
// empty or null suffix adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveSuffix,
    ::testing::Values(SuffixCase{"Added", "image", "exr", "image.exr"},
                      SuffixCase{"AlreadyThere", "image.exr", "exr", "image.exr"},
                      SuffixCase{"OtherCase", "image.EXR", "exr", "image.EXR"},
                      SuffixCase{"ProjectInLowerCase", "new.qmb", "Qmb", "new.qmb"},
                      SuffixCase{"SuffixInsideTheName", "new.qmb.v2", "Qmb", "new.qmb.v2.Qmb"},
                      SuffixCase{"OtherSuffix", "image.hdr", "exr", "image.hdr.exr"},
                      SuffixCase{"OnlyTheFileNameCounts", "image", "v2", "image.v2"},
                      SuffixCase{"NoDefaultSuffix", "image", "", "image"},
                      SuffixCase{"NullDefaultSuffix", "image", nullptr, "image"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(FileHelperTest, SaveWithMemoryStartsInTheRememberedFolder)
{
    const QString out = MakeFolder("out");
    std::string path;
    WhenDialogOpens(QDir(out).filePath("map"));
    ASSERT_TRUE(CFileHelper::GetFilenameForSaving(nullptr, m_settings, "Save Map", "*.hdr", "hdr",
                                                  nullptr, path));
    EXPECT_EQ(path, Local(QDir(out).filePath("map.hdr")));
    EXPECT_EQ(m_settings.m_string["FSD_Save Map"], Local(out));
    WhenDialogOpens(QString());
    CFileHelper::GetFilenameForSaving(nullptr, m_settings, "Save Map", "*.hdr", "hdr", nullptr,
                                      path);
    EXPECT_EQ(m_seen.m_strFolder, out);
}

TEST_F(FileHelperTest, FolderSelectionReadsTheMemoryButNeverWritesIt)
{
    const QString start = MakeFolder("start");
    const QString picked = MakeFolder("picked");
    SetInitialDirectory("Output Folder", Local(start).c_str(), m_settings);
    std::string folder;
    WhenDialogOpens(picked);
    ASSERT_TRUE(
        CFileHelper::GetFolderSelection(nullptr, m_settings, "Output Folder", nullptr, folder));
    EXPECT_EQ(m_seen.m_strFolder, start);
    EXPECT_EQ(folder, Local(picked));
    // Still the start folder, although another one was picked.
    EXPECT_EQ(m_settings.m_string["FSD_Output Folder"], Local(start));
    // Stay-on-top is not touched by the folder dialog.
    EXPECT_TRUE(m_seen.m_bTopmost);
}

TEST_F(FileHelperTest, StayOnTopIsOffWhileOpenAndSaveDialogsRun)
{
    const QString folder = MakeFolder("top");
    const QString file = MakeFile(folder, "a.exr");
    std::string path;
    // Starting from true shows that the switch is put back; starting from false shows that it is
    // not simply turned on afterwards. Each round covers an accepted and a cancelled dialog.
    for (bool before : {true, false}) {
        m_topmost.m_bTopmost = before;
        WhenDialogOpens(file);
        EXPECT_TRUE(CFileHelper::GetFilenameForOpening(nullptr, "Open", "*.exr", path));
        EXPECT_FALSE(m_seen.m_bTopmost);
        EXPECT_EQ(m_topmost.m_bTopmost, before);
        WhenDialogOpens(QString());
        EXPECT_FALSE(CFileHelper::GetFilenameForSaving(nullptr, "Save", "*.exr", "exr",
                                                       Local(folder).c_str(), path));
        EXPECT_FALSE(m_seen.m_bTopmost);
        EXPECT_EQ(m_topmost.m_bTopmost, before);
    }
}

TEST_F(FileHelperTest, PathsOutsideLatin1SurviveInTheLocalEncoding)
{
    const QString folder = MakeFolder(QString::fromUtf8("Lichter \xce\xa9 \xe5\x85\x89"));
    const QString file = MakeFile(folder, QString::fromUtf8("S\xc3\xb6nne.exr"));
    std::string path;
    WhenDialogOpens(file);
    ASSERT_TRUE(CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Image", "*.exr",
                                                   nullptr, path));
    // Compared with UTF-8 directly and not through Local(), so this expects a platform whose file
    // names are encoded in UTF-8.
    EXPECT_EQ(path, file.toUtf8().toStdString());
    EXPECT_EQ(m_settings.m_string["FSD_Open Image"], folder.toUtf8().toStdString());
    WhenDialogOpens(QString());
    CFileHelper::GetFilenameForOpening(nullptr, m_settings, "Open Image", "*.exr", nullptr, path);
    // The remembered bytes must decode to the same folder again, not merely be stored correctly.
    EXPECT_EQ(m_seen.m_strFolder, folder);
}

TEST(QSleep, BlocksForTheGivenTime)
{
    QElapsedTimer timer;
    timer.start();
    QSleep(30);
    // Leaves one millisecond for rounding and sets no upper limit, as a busy machine may sleep
    // longer.
    EXPECT_GE(timer.elapsed(), 29);
}

} // namespace
