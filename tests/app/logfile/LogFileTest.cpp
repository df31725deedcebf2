/*
 * Starts a separate peer program with chosen log variables, waits for it to end, and then checks
 * its exit status, its printed output and the log files it left behind. The log is read only after
 * the peer has gone, so a test sees the finished file, shutdown lines included. A temporary folder
 * made for the test holds the logs, which keeps runs of different tests apart. The style sheet
 * tests at the end need no peer: they load the kit's resources into this process and check image
 * sizes and drawn pixels.
 */
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <optional>

namespace {

// Both constants are pattern fragments to be joined into larger expressions, not literal text. The
// time is checked by shape alone, so 99:99:99 would match too.
const QString kStars = QStringLiteral("\\*{62}");
const QString kTime = QStringLiteral("\\d\\d:\\d\\d:\\d\\d");

// The defaults describe a failed run. A peer that never started or had to be killed returns them
// unchanged, so a check for exit code 0 fails.
struct PeerRun
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString output;
};

// Runs the peer with the given log variables (an unset optional leaves the variable out).
PeerRun RunPeer(const QStringList& arguments, const std::optional<QString>& logFile,
                const std::optional<QString>& logLevel = std::nullopt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited values are dropped first, so that log settings in the shell that runs the
    // tests can't change a result.
    environment.remove("ZARIM_LOG_FILE");
    environment.remove("ZARIM_LOG_LEVEL");
    if (logFile)
        environment.insert("ZARIM_LOG_FILE", *logFile);
    if (logLevel)
        environment.insert("ZARIM_LOG_LEVEL", *logLevel);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(LUMERIN_LOGFILE_PEER, arguments);
    PeerRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        // The second wait lets the killed process end before its QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.output = QString::fromLatin1(process.readAllStandardOutput());
    return run;
}

// A file that can't be opened reads as empty text. A check that something is absent therefore
// needs a companion check that something else is present.
QString ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// The multiline option makes ^ and $ match at line ends, so the pattern must cover a whole line.
// It is inserted as a regular expression, so callers escape special characters, as in "<\\?{6}>".
bool HasLine(const QString& text, const QString& pattern)
{
    return QRegularExpression("^" + pattern + "$", QRegularExpression::MultilineOption)
        .match(text)
        .hasMatch();
}

class LogFileTest : public ::testing::Test
{
protected:
    QString LogPath() const { return m_dir.filePath("studio.log"); }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder, which is removed with the object.
    QTemporaryDir m_dir;
};

TEST_F(LogFileTest, FreshLogHasBannerLinesPerTypeAndEndsWithShutdown)
{
    const PeerRun run = RunPeer({"lines"}, LogPath());
    ASSERT_EQ(run.status, QProcess::NormalExit);
    ASSERT_EQ(run.exitCode, 0);
    const QString log = ReadAll(LogPath());
    // Without the multiline option ^ matches only at the start of the text, so the two empty lines
    // must be the first thing in the file.
    const QRegularExpression banner("^\n\n" + kStars + "\nStarting log file " + kTime + "\n" +
                                    kStars + "\n");
    EXPECT_TRUE(banner.match(log).hasMatch()) << log.toStdString();
    EXPECT_TRUE(HasLine(log, kTime + "Base Log: debug line")) << log.toStdString();
    EXPECT_TRUE(HasLine(log, kTime + "Critical: critical line"));
    EXPECT_TRUE(HasLine(log, kTime + "<\\?{6}>: info line"));
    EXPECT_FALSE(log.contains("warning line"));
    // The three lines must follow each other directly. The peer's logger object is destroyed at
    // the end of its branch, which puts the completion line before the shutdown line.
    EXPECT_TRUE(log.contains(
        QRegularExpression(kTime + "Base Log: \"\\[>A--\\]--Incoming Connection--\"\n" + kTime +
                           "Base Log: inside the section\n" + kTime +
                           "Base Log: \"\\[>A--\\]--Connection Complete--\"\n")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith("Base Log: Shutting down logging\n")) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(LogPath() + ".1"));
}

struct LevelCase
{
    // Becomes part of the test's name, where GoogleTest wants letters and digits: hence "MinusOne"
    // for "-1".
    const char* name;
    std::optional<QString> level;
    bool verbose;
};

class LogLevelTest : public LogFileTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(LogLevelTest, WarningsAreWrittenOnlyAtANonZeroLevel)
{
    ASSERT_EQ(RunPeer({"lines"}, LogPath(), GetParam().level).exitCode, 0);
    const QString log = ReadAll(LogPath());
    EXPECT_EQ(HasLine(log, kTime + " Verbose: warning line"), GetParam().verbose)
        << log.toStdString();
    EXPECT_TRUE(HasLine(log, kTime + "Base Log: debug line"));
}

// Text that is no number counts as level zero, while a negative level counts as non-zero and turns
// warnings on.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelTest,
    ::testing::Values(LevelCase{"Unset", std::nullopt, false}, LevelCase{"Zero", "0", false},
                      LevelCase{"NotANumber", "abc", false}, LevelCase{"One", "1", true},
                      LevelCase{"MinusOne", "-1", true}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(LogFileTest, FourRunsKeepTheThreePreviousLogs)
{
    // Each start moves the older logs up by one: the log of run 1 goes to .1 at run 2, .2 at run 3
    // and .3 at run 4.
    for (int run = 1; run <= 4; ++run)
        ASSERT_EQ(RunPeer({"run", QString("run number %1").arg(run)}, LogPath()).exitCode, 0);
    EXPECT_TRUE(ReadAll(LogPath()).contains("run number 4"));
    EXPECT_TRUE(ReadAll(LogPath() + ".1").contains("run number 3"));
    EXPECT_TRUE(ReadAll(LogPath() + ".2").contains("run number 2"));
    EXPECT_TRUE(ReadAll(LogPath() + ".3").contains("run number 1"));
    EXPECT_FALSE(QFileInfo::exists(LogPath() + ".4"));
    // One banner per file shows that a run begins a new file instead of appending to the last one.
    for (const char* suffix : {"", ".1", ".2", ".3"})
        EXPECT_EQ(ReadAll(LogPath() + suffix).count("Starting log file"), 1) << suffix;
}

TEST_F(LogFileTest, DeletingTheApplicationEndsTheLogWithoutReopeningIt)
{
    ASSERT_EQ(RunPeer({"delete"}, LogPath()).exitCode, 0);
    const QString log = ReadAll(LogPath());
    EXPECT_TRUE(HasLine(log, kTime + "Base Log: before the end"));
    EXPECT_TRUE(log.endsWith("\n\n------------------- END LOG FILE -------------------\n\n"))
        << log.toStdString();
    // A second banner would mean that a message during the teardown had opened the log again.
    EXPECT_EQ(log.count("Starting log file"), 1);
}

TEST_F(LogFileTest, FatalMessageIsWrittenBeforeTheProcessAborts)
{
    const PeerRun run = RunPeer({"fatal"}, LogPath());
    // A killed peer reports a crash as well, so the log line below is what proves that the fatal
    // message was reached and written.
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_TRUE(HasLine(ReadAll(LogPath()), kTime + " Fatal: fatal line"));
}

TEST_F(LogFileTest, LinesFromManyThreadsNeverMix)
{
    ASSERT_EQ(RunPeer({"threads"}, LogPath()).exitCode, 0);
    const QString log = ReadAll(LogPath());
    const QRegularExpression line("^" + kTime + "Base Log: thread (\\d) line (\\d+)$");
    QSet<QString> seen;
    for (const QString& text : log.split('\n')) {
        if (!text.contains("thread"))
            continue;
        const QRegularExpressionMatch match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        seen.insert(match.captured(1) + "/" + match.captured(2));
    }
    EXPECT_EQ(seen.size(), 8 * 500);
}

TEST_F(LogFileTest, ALaterMessageOpensTheLogOnceItsFolderExists)
{
    const QString folder = m_dir.filePath("later");
    const QString path = folder + "/studio.log";
    ASSERT_EQ(RunPeer({"retry", folder}, path).exitCode, 0);
    const QString log = ReadAll(path);
    // The message logged while the folder was missing is dropped, not kept back for the later
    // file.
    EXPECT_FALSE(log.contains("lost"));
    EXPECT_TRUE(HasLine(log, kTime + "Base Log: found")) << log.toStdString();
}

enum class BadPath { MissingFolder, ParentIsAFile, IsAFolder, IsAPipe };

class UnusableLogTest : public LogFileTest, public ::testing::WithParamInterface<BadPath>
{
};

TEST_P(UnusableLogTest, StartsWithoutALog)
{
    QString path;
    switch (GetParam()) {
    case BadPath::MissingFolder:
        path = m_dir.filePath("missing/studio.log");
        break;
    case BadPath::ParentIsAFile: {
        QFile file(m_dir.filePath("plain"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        path = file.fileName() + "/studio.log";
        break;
    }
    case BadPath::IsAFolder:
        path = m_dir.filePath("folder");
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case BadPath::IsAPipe:
        path = LogPath();
        // Opening a pipe for writing normally blocks until there is a reader, and here there is
        // none. A peer that blocked would run into the time limit and fail the status check.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    }
    const PeerRun run = RunPeer({"lines"}, path);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    // The peer prints this once its application object is built, so it shows that construction got
    // past the bad path.
    EXPECT_TRUE(run.output.startsWith("started\n"));
    // Nothing was rotated away: the folder holds what the case made and nothing more.
    EXPECT_FALSE(QFileInfo::exists(path + ".1"));
}

std::string BadPathName(const ::testing::TestParamInfo<BadPath>& info)
{
    // Indexed by the enumerator's value, so the names must stay in the order of BadPath, and a new
    // case needs its name at the same position.
    const char* names[] = {"MissingFolder", "ParentIsAFile", "IsAFolder", "IsAPipe"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableLogTest,
                         ::testing::Values(BadPath::MissingFolder, BadPath::ParentIsAFile,
                                           BadPath::IsAFolder, BadPath::IsAPipe),
                         BadPathName);

TEST(MainApplicationTest, AppliesTheSheetKeepsRunningAndBuildsTheVersionTexts)
{
    const PeerRun run = RunPeer({"texts"}, std::nullopt);
    ASSERT_EQ(run.exitCode, 0);
    // The peer prints line breaks in the version as a backslash and an n, which is why they are
    // doubled here.
    EXPECT_EQ(run.output, "started\nsheet:1\nquit:0\nname:Lumerin\nshort:5.4\n"
                          "version:5.4 \\nBuild: 2016.1212\\n\nopen:1\n");
}

TEST(StyleSheetTest, ImagesHaveTheSizesTheSheetGivesThem)
{
    // Must come before the first ":/" path is read. An image that isn't found has size 0 by 0 and
    // fails the comparison.
    RegisterKitResources();
    const struct
    {
        const char* path;
        QSize size;
    } images[] = {{":/res/down_arrow.png", {9, 6}},          {":/res/qt-scrollbars/left.png", {7, 7}},
                  {":/res/qt-scrollbars/right.png", {7, 7}}, {":/res/qt-scrollbars/up.png", {7, 7}},
                  {":/res/qt-scrollbars/down.png", {7, 7}},  {":/res/PanelClose.png", {10, 10}},
                  {":/res/handle.png", {6, 18}},             {":/res/checkbox.png", {9, 9}}};
    for (const auto& image : images)
        EXPECT_EQ(QImage(image.path).size(), image.size) << image.path;
    // Every image the sheet names is one of them.
    QRegularExpressionMatchIterator urls =
        QRegularExpression("url\\(([^)]+)\\)").globalMatch(gpStyleSheet);
    while (urls.hasNext()) {
        // The text between the parentheses is used as the path as it stands, so a quoted path in
        // the sheet would fail to load.
        const QString url = urls.next().captured(1);
        EXPECT_FALSE(QImage(url).isNull()) << url.toStdString();
    }
}

TEST(StyleSheetTest, WidgetsDrawInTheSheetsColours)
{
    RegisterKitResources();
    QWidget window;
    window.setStyleSheet(gpStyleSheet);
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* box = new QCheckBox;
    box->setChecked(true);
    layout->addWidget(edit);
    layout->addWidget(box);
    window.resize(200, 80);
    window.show();
    const QImage shot = window.grab().toImage();
    // One pixel in from the corner lies in the layout's margin, where only the window's own
    // background is drawn.
    const QPoint corner = window.rect().topLeft() + QPoint(1, 1);
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor("#1E1E1E"));
    const QRect editArea = edit->geometry();
    EXPECT_EQ(QColor(shot.pixel(editArea.center())), QColor("#0C0C0C"));
    // The checked box shows the orange tick of its image.
    const QRect boxArea = box->geometry();
    bool orange = false;
    for (int y = boxArea.top(); y <= boxArea.bottom(); ++y)
        for (int x = boxArea.left(); x < boxArea.left() + 20; ++x) {
            const QColor c(shot.pixel(x, y));
            // A range allows for blended edges: (230, 150, 30) counts as orange, while white fails
            // on its green and blue. One such pixel in the leftmost 20 columns is enough.
            orange = orange || (c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 60);
        }
    EXPECT_TRUE(orange);
}

} // namespace
