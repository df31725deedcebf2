// A host session end to end: hostsim drives the real connection library, which starts the studio
// program (the real controller and canvas, driven through a pipe) under offscreen.
#include "../GridModel.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The session's output without the host callbacks, which arrive between replies at any time.
std::string WithoutCallbacks(const QByteArray& output)
{
    std::string text;
    for (const QByteArray& line : output.split('\n'))
        if (!line.startsWith("cb "))
            text += line.toStdString() + "\n";
    return text;
}

// The id of the first light the host heard of; empty when none was created.
std::string CreatedLightId(const std::string& text)
{
    const std::string mark = "cb LightCreated ";
    const size_t at = text.find(mark);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + mark.size();
    return text.substr(from, text.find(' ', from) - from);
}

class HostSessionTest : public ::testing::Test
{
protected:
    // A program that a test left running (a handshake that gave up on a slow start leaves it
    // waiting for a host) goes with the test. After a failure the library's and the program's
    // logs and the stacks of such a program are printed first: the folder that holds the logs
    // goes with the test.
    void TearDown() override
    {
        const qint64 program = ProgramId();
        if (HasFailure())
        {
            QFile library(Path("program.log.Live.log"));
            if (library.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "The library's log:\n%s\n", library.readAll().constData());
            std::fprintf(stderr, "The program's log:\n%s\n", Log().constData());
            const std::string stacks =
                "gdb -batch -ex 'thread apply all bt' -p " + std::to_string(program) + " 1>&2";
            if (program != 0 && std::system(stacks.c_str()) != 0)
                std::fprintf(stderr, "No stacks of the program %lld\n", program);
        }
        if (program != 0)
            kill(static_cast<pid_t>(program), SIGKILL);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(mkfifo(Path("canvas").toLocal8Bit().constData(), 0600), 0);
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("LUMERIN_CANVAS_CONTROL", Path("canvas"));
        m_environment.insert("ZARIM_LOG_FILE", Path("program.log"));
        m_environment.insert("ZARIM_TEMPRENDER_DIR", Path("proxy/"));
        for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_LEVEL",
                                     "OCIO", "ZARIM_FORCE_LIVE_FILES"})
            m_environment.remove(variable);
    }

    QString Path(const char* name) const { return m_folder.path() + "/" + name; }

    // Runs the script through hostsim to its end, which must be a clean exit; its output. A
    // tracer, when given, is the program and arguments hostsim runs under.
    QByteArray Session(const QByteArray& script, const QStringList& tracer = {})
    {
        QProcess host;
        QProcessEnvironment environment = m_environment;
        // The leak checker of a sanitizer build cannot run under a tracer.
        if (!tracer.isEmpty()) {
            const QString options = environment.value("ASAN_OPTIONS");
            environment.insert("ASAN_OPTIONS", options.isEmpty() ? "detect_leaks=0"
                                                                 : options + ":detect_leaks=0");
        }
        host.setProcessEnvironment(environment);
        // Its error output, and the studio's that inherits it, go with the test's.
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (tracer.isEmpty())
            host.start(HOSTSIM, {m_strLibrary});
        else
            host.start(tracer.first(), tracer.mid(1) + QStringList{HOSTSIM, m_strLibrary});
        EXPECT_TRUE(host.waitForStarted(10000));
        return FinishHost(host, script);
    }

    // An 8 x 4 grey image in the test's folder, of the kind its name's suffix gives.
    void WriteSmallImage(const char* name) const
    {
        const std::string path = Path(name).toStdString();
        auto out = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(out);
        const OIIO::ImageSpec spec(8, 4, 3, OIIO::TypeDesc::FLOAT);
        const std::vector<float> pixels(8 * 4 * 3, 0.5f);
        ASSERT_TRUE(out->open(path, spec));
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        ASSERT_TRUE(out->close());
    }

    QByteArray Log() const
    {
        QFile file(Path("program.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The process id of this test's studio program; 0 when none runs. The hosts of the test
    // have the same environment: only the program's name tells them apart.
    qint64 ProgramId() const
    {
        const QByteArray mark = "LUMERIN_CANVAS_CONTROL=" + Path("canvas").toLocal8Bit();
        QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext())
        {
            const QString folder = processes.next();
            QFile environment(folder + "/environ");
            QFile name(folder + "/comm");
            if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Lumerin5" ||
                !environment.open(QIODevice::ReadOnly))
                continue;
            // A zombie has no environment left to read, so it is not found here.
            if (environment.readAll().split('\0').contains(mark))
                return processes.fileName().toLongLong();
        }
        return 0;
    }

    // The running studio programs of this test (a zombie has no environment left to read). A
    // process that a studio forks shares its name and environment until it runs another program
    // (the picture decoder's start, a sanitizer's leak check at exit): it is no studio of its own.
    int ProgramCount() const
    {
        const QByteArray mark = "LUMERIN_CANVAS_CONTROL=" + Path("canvas").toLocal8Bit();
        QMap<qint64, qint64> parents;
        QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext())
        {
            const QString folder = processes.next();
            QFile environment(folder + "/environ");
            QFile name(folder + "/comm");
            QFile stat(folder + "/stat");
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Lumerin5" &&
                environment.open(QIODevice::ReadOnly) &&
                environment.readAll().split('\0').contains(mark) &&
                stat.open(QIODevice::ReadOnly))
            {
                // After the name in brackets: state, then the parent's id.
                const QByteArray line = stat.readAll();
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                parents.insert(processes.fileName().toLongLong(),
                               fields.size() > 1 ? fields[1].toLongLong() : 0);
            }
        }
        int count = 0;
        for (const qint64 parent : parents)
            count += parents.contains(parent) ? 0 : 1;
        return count;
    }

    // The child processes of a process, as "pid state", zombies included.
    static QStringList Children(qint64 parent)
    {
        QStringList children;
        QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext())
        {
            const QString folder = processes.next();
            QFile file(folder + "/stat");
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray stat = file.readAll();
            // After the name in brackets: state, then the parent's id.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == parent)
                children << processes.fileName() + " " + QString::fromLatin1(fields[0]);
        }
        return children;
    }

    // Waits up to 20 seconds for the program to end; whether it did.
    bool ProgramEnds() const
    {
        QElapsedTimer clock;
        clock.start();
        while (ProgramId() != 0 && clock.elapsed() < 20000)
            QThread::msleep(50);
        return ProgramId() == 0;
    }

    // The log's lines that hold every one of the texts.
    int CountLogLines(const std::vector<QByteArray>& texts) const
    {
        const QList<QByteArray> lines = Log().split('\n');
        const auto holdsAll = [&texts](const QByteArray& line) {
            return std::all_of(texts.begin(), texts.end(),
                               [&line](const QByteArray& text) { return line.contains(text); });
        };
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), holdsAll));
    }

    // Waits up to ms milliseconds for count lines of the log that hold every one of the texts.
    bool WaitForLogLines(const std::vector<QByteArray>& texts, int count, int ms) const
    {
        QElapsedTimer clock;
        clock.start();
        while (CountLogLines(texts) < count && clock.elapsed() < ms)
            QThread::msleep(50);
        return CountLogLines(texts) >= count;
    }

    // The user and system CPU time of a process or thread, in seconds, from its stat file; -1
    // when it cannot be read.
    static double CpuSeconds(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1.0;
        const QByteArray stat = file.readAll();
        // The fields after the program's name, which is in brackets and may hold spaces: from
        // the third on, so utime and stime (the 14th and 15th) are the 12th and 13th here.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1.0;
        return (fields[11].toDouble() + fields[12].toDouble()) /
               static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // The CPU time, in seconds, of the process's threads that render bands of render jobs
    // (the render view's own renderer has threads of its own).
    static double BandCpuSeconds(qint64 process)
    {
        double seconds = 0.0;
        QDirIterator threads(QString("/proc/%1/task").arg(process),
                             QDir::Dirs | QDir::NoDotAndDotDot);
        while (threads.hasNext())
        {
            const QString folder = threads.next();
            QFile name(folder + "/comm");
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Shared worker")
                seconds += CpuSeconds(folder + "/stat");
        }
        return seconds;
    }

    // Starts a host that asks for a map of the given width into the file (by the request
    // "render", or "renderdlg" through the dialog); returns, with the host's output so far,
    // once the request is sent (the host printed "rendering").
    QByteArray StartRender(QProcess& host, const QByteArray& file, int width,
                           const QByteArray& request = "render")
    {
        host.setProcessEnvironment(m_environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(HOSTSIM, {STUDIO_LIBRARY});
        EXPECT_TRUE(host.waitForStarted(10000));
        host.write("init 15 TestHost 1.0\n"
                   "show\n"
                   "new 1\n"
                   "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
                   "render_parameter_override,pr_env_size," + QByteArray::number(width) +
                   ";pr_output_filename," + file +
                   ";pr_allow_rerender,true</ZARIMSetting></ZARIMSettings>\n"
                   "echo rendering\n" +
                   request + "\n");
        QByteArray output;
        while (!output.contains("\nrendering\n") && host.waitForReadyRead(60000))
            output += host.readAllStandardOutput();
        EXPECT_TRUE(output.contains("settings -> ZARIM_OK")) << output.constData();
        return output;
    }

    // Waits for the count-th 16000-pixel map to render: its job's thread has started (the studio
    // prepares the 2-gigabyte image first) and its bands have spent a second of CPU time since;
    // the studio's process id.
    qint64 WaitForBandsOfRender(int count) const
    {
        const std::vector<QByteArray> running = {"running job", "Production Render, 16000 x 8000"};
        EXPECT_TRUE(WaitForLogLines(running, count, 180000)) << Log().constData();
        // The count-th such line: ... running job "ID" - Production Render, ...
        QByteArray id;
        int seen = 0;
        for (const QByteArray& line : Log().split('\n'))
            if (line.contains(running[0]) && line.contains(running[1]) && ++seen == count)
                id = line.mid(line.indexOf("running job \"") + 13).split('"').front();
        EXPECT_TRUE(WaitForLogLines({":JobStarted \"" + id + "\""}, 1, 180000)) << id.constData();
        const qint64 program = ProgramId();
        const double start = BandCpuSeconds(program);
        QElapsedTimer clock;
        clock.start();
        while (BandCpuSeconds(program) < start + 1.0 && clock.elapsed() < 60000)
            QThread::msleep(50);
        EXPECT_GE(BandCpuSeconds(program), start + 1.0);
        return program;
    }

    // One line to the studio's canvas control pipe.
    void Canvas(const QByteArray& line) const
    {
        QFile pipe(Path("canvas"));
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(pipe.write(line + "\n"), line.size() + 1);
    }

    // A host that renders a small map into the file and leaves; its output.
    QByteArray SmallRender(const QByteArray& file)
    {
        QProcess host;
        const QByteArray start = StartRender(host, file, 256);
        host.write("exit\nquit\n");
        host.closeWriteChannel();
        // Far less than any 16000-pixel render takes.
        EXPECT_TRUE(host.waitForFinished(60000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
        return start + host.readAllStandardOutput();
    }

    // Files of the test's folder whose names start with the text.
    QStringList FilesStartingWith(const QString& text) const
    {
        return QDir(m_folder.path()).entryList({text + "*"}, QDir::Files);
    }

    // The two-light project with the given replacements (text, new text) made in its text,
    // each at its first place.
    QString ProjectFile(const char* name,
                        const std::vector<std::pair<QByteArray, QByteArray>>& changes) const
    {
        QFile source(PROJECT_CORPUS "/v26-two-lights.qmb");
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        for (const auto& change : changes)
        {
            const int at = text.indexOf(change.first);
            EXPECT_GE(at, 0) << change.first.constData();
            text.replace(at, change.first.size(), change.second);
        }
        QFile target(Path(name));
        EXPECT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(text);
        return target.fileName();
    }

    // A copy of the studio in the folder "slow": bin/ holds links to the files of the folder
    // given (the canvas studio's by default) and lib/ the connection library, whose sessions
    // from now on start that copy. Its picture decoder is the test decoder, which waits 3
    // seconds before decoding a picture named "sleeper".
    void LaySlowStudio(QString programFolder = QString())
    {
        if (programFolder.isEmpty())
            programFolder = QFileInfo(STUDIO_LIBRARY).absolutePath() + "/../bin";
        ASSERT_TRUE(QDir().mkpath(Path("slow/lib")));
        ASSERT_EQ(QProcess::execute("cp", {"-al", QDir(programFolder).canonicalPath(),
                                           Path("slow/bin")}),
                  0);
        ASSERT_EQ(QProcess::execute("cp", {"-l", STUDIO_LIBRARY, Path("slow/lib/")}), 0);
        QFile::remove(Path("slow/bin/lumerin5-picture-decoder"));
        ASSERT_TRUE(QFile::copy(FAKE_PICTURE_DECODER, Path("slow/bin/lumerin5-picture-decoder")));
        m_strLibrary = Path("slow/lib/libLumerin5Connection.so.1");
    }

    // A project whose background is the picture, as a host's new project makes it; its path.
    QString ImageProject(const char* name, const QByteArray& picture)
    {
        const QByteArray made = Session("init 15 TestHost 1.0\n"
                                        "show\n"
                                        "new 2 " + picture + "\n"
                                        "save\n"
                                        "exit\n"
                                        "quit\n");
        EXPECT_TRUE(ProgramEnds());
        const QByteArray text = SavedProject(made);
        EXPECT_TRUE(text.contains(picture)) << made.constData();
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // The project text of the last "save" of a session's output.
    static QByteArray SavedProject(const QByteArray& output)
    {
        const QByteArray start = "save -> ZARIM_OK [";
        const QByteArray end = "</ZARIMProject>";
        const int from = output.lastIndexOf(start);
        const int to = output.indexOf(end, from);
        if (from < 0 || to < 0)
            return QByteArray();
        return output.mid(from + start.size(), to + end.size() - from - start.size());
    }

    // Whether the log shows the request handled after the canvas command's work, not inside it:
    // the work is logged as "CanvasStudio: WORK begins" and "CanvasStudio: WORK done".
    bool RequestAfter(const char* work, const QByteArray& request) const
    {
        const QByteArray log = Log();
        const int begins = log.indexOf("CanvasStudio: " + QByteArray(work) + " begins");
        const int done = log.indexOf("CanvasStudio: " + QByteArray(work) + " done", begins);
        const int handled = log.indexOf("[AD]" + request, begins);
        return begins >= 0 && done > begins && handled > done;
    }

    // A project of four image lights made through the panels, each light's picture named
    // "sleeper" in a folder of its own (p1/ to p4/); its path. The host saves once the studio
    // has logged the fourth picture chosen: the canvas pipe and the host's requests are two
    // ways in, taken in no order of their own.
    QString FourPictureProject(const char* name)
    {
        QByteArray script = "init 15 TestHost 1.0\nshow\n";
        for (int i = 1; i <= 4; ++i)
        {
            const QByteArray picture = "p" + QByteArray::number(i) + "/sleeper.exr";
            EXPECT_TRUE(QDir(m_folder.path()).mkpath("p" + QString::number(i)));
            WriteSmallImage(picture.constData());
            script += "canvas lights 1\ncanvas image " + Path(picture.constData()).toUtf8() + "\n";
        }
        QProcess host;
        const QByteArray started = StartHost(host, script + "echo chosen\n", "\nchosen\n");
        EXPECT_TRUE(WaitForLogLines({"CanvasStudio: image done"}, 4, 120000)) << Log().constData();
        const QByteArray made = started + FinishHost(host, "save\nexit\nquit\n");
        EXPECT_TRUE(ProgramEnds());
        const QByteArray text = SavedProject(made);
        EXPECT_EQ(PictureCount(text), 4) << made.constData();
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // Kills the host; the next host's save holds the four-picture project whole.
    void KillAndFindFourPictures(QProcess& dying, const QString& four)
    {
        dying.kill();
        ASSERT_TRUE(dying.waitForFinished(10000));
        const QByteArray output = Session("init 15 TestHost 1.0\nsave\nexit\nquit\n");
        const QByteArray saved = SavedProject(output);
        EXPECT_EQ(NodeCount(saved), FileNodeCount(four)) << output.constData();
        EXPECT_EQ(PictureCount(saved), 4) << saved.constData();
    }

    // How many of the four pictures of FourPictureProject a project text names.
    static int PictureCount(const QByteArray& text)
    {
        int count = 0;
        for (int i = 1; i <= 4; ++i)
            count += text.contains("p" + QByteArray::number(i) + "/sleeper.exr") ? 1 : 0;
        return count;
    }

    // Starts hostsim with the script, to be killed by the test; returns its output once that
    // holds the text.
    QByteArray StartHost(QProcess& host, const QByteArray& script, const QByteArray& text)
    {
        host.setProcessEnvironment(m_environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(HOSTSIM, {m_strLibrary});
        EXPECT_TRUE(host.waitForStarted(10000));
        host.write(script);
        QByteArray output;
        while (!output.contains(text) && host.waitForReadyRead(60000))
            output += host.readAllStandardOutput();
        EXPECT_TRUE(output.contains(text)) << output.constData();
        return output;
    }

    // Sends the rest of the script to a host started by StartHost and waits for its clean end;
    // its output from then on.
    static QByteArray FinishHost(QProcess& host, const QByteArray& script)
    {
        host.write(script);
        host.closeWriteChannel();
        EXPECT_TRUE(host.waitForFinished(120000));
        const QByteArray output = host.readAllStandardOutput();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << output.constData();
        EXPECT_EQ(host.exitCode(), 0) << output.constData();
        return output;
    }

    // The number of light nodes the project file says it holds.
    static int FileNodeCount(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? NodeCount(file.readAll()) : -1;
    }

    // No picture was refused or given up, and no box told of one.
    void ExpectNoPictureLost() const
    {
        const QByteArray log = Log();
        EXPECT_FALSE(log.contains("the wait for it was given up")) << log.constData();
        EXPECT_FALSE(log.contains("Image file not loaded")) << log.constData();
    }

    // The number of light nodes a project text says it holds.
    static int NodeCount(const QByteArray& text)
    {
        const QByteArray tag = "<nodecount>";
        const int at = text.indexOf(tag);
        return at < 0 ? -1 : text.mid(at + tag.size()).split('<').front().toInt();
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_strLibrary = STUDIO_LIBRARY;
};

// A settings text cut off in its last setting, refused whole through both interfaces.
#define CUT_SETTINGS \
    "<?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>render_parameter_override," \
    "pr_env_size,2048</ZARIMSetting><ZARIMSetting>render_parameter_override," \
    "pr_thumbnail_resolution,256"

TEST_F(HostSessionTest, EveryRequestWithGoodAndBadArguments)
{
    const QByteArray output = Session(
        "load early\n"
        "init 15 TestHost 1.0\n"
        "callbacks\n"
        "new 1\n"
        "save\n"
        "new 0\n"
        "load-saved\n"
        "echo parked\n"
        "save\n"
        "show\n"
        "echo shown\n"
        "save\n"
        "new 0\n"
        "load-saved\n"
        "waitfor 10000 cb LoadComplete\n"
        "load <ZARIMProject>broken\n"
        "new 3\n"
        "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>supports_arealights,1"
        "</ZARIMSetting><ZARIMSetting>my_key,a,b</ZARIMSetting></ZARIMSettings>\n"
        "settings <ZARIMSettings><ZARIMSetting>my_key,1</ZARIMSetting></ZARIMSettings>\n"
        "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>nocomma</ZARIMSetting>"
        "</ZARIMSettings>\n"
        "settings " CUT_SETTINGS "\n"
        "dll-settings " CUT_SETTINGS "\n"
        "renderers\n"
        "setrenderer vred VRED\n"
        "setrenderer VRed none\n"
        "renderersettings vred VRED\n"
        "renderersettings maya VRed\n"
        "transform 0 0\n"
        "new 1\n"
        "position 0.25 0.5\n"
        "nodepos\n"
        "position 2 0.5\n"
        "paint 3 0.5 0.5\n"
        "paint 0 0.5 0.5\n"
        "proxy 2\n"
        "framebuffer 4 4 0\n"
        "paintmode 1\n"
        "running\n"
        "disable\n"
        "enable\n"
        "hide\n"
        "visible\n"
        "show\n"
        "visible\n"
        "new 0\n"
        "nodepos\n"
        "exit\n"
        "quit\n");
    const std::string text = WithoutCallbacks(output);
    auto expect = [&](const std::string& line) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    };
    expect("load -> ZARIM_NOT_INTIALISED");
    expect("init -> ZARIM_OK\n");
    // The project sent before the first show waits, and loads with the show; a save before the
    // show gives it as it will be.
    expect("load-saved -> ZARIM_OK\nparked\nsave -> ZARIM_OK [");
    const size_t parked = text.find("parked\nsave");
    const size_t shown = text.find("shown\n");
    ASSERT_NE(shown, std::string::npos) << text;
    EXPECT_NE(text.substr(parked, shown - parked).find("Default Gradient Background"),
              std::string::npos);
    EXPECT_NE(text.find("Default Gradient Background", shown), std::string::npos);
    EXPECT_TRUE(output.contains("cb LoadComplete")) << output.toStdString();
    expect("load -> ZARIM_FAILED\nnew -> ZARIM_PARAM_ERROR\n");
    expect("settings -> ZARIM_OK\nsettings -> ZARIM_BAD_SETTINGS\nsettings -> ZARIM_BAD_SETTINGS\n"
           "settings -> ZARIM_BAD_SETTINGS\ndll-settings -> ZARIM_BAD_SETTINGS\n");
    expect("renderers -> ZARIM_OK [Maya,Maya Software,Maya,Maya Hardware,VRed,VRed]");
    expect("setrenderer -> ZARIM_OK\nsetrenderer -> ZARIM_UNKNOWN_HOST_RENDERER\n"
           "renderersettings -> ZARIM_OK true 180\n"
           "renderersettings -> ZARIM_UNKNOWN_HOST_RENDERER false -1\n");
    expect("position -> ZARIM_OK\nnodepos -> ZARIM_OK 0.25 0.5\nposition -> ZARIM_PARAM_ERROR\n"
           "paint -> ZARIM_PARAM_ERROR\npaint -> ZARIM_OK\n");
    expect("proxy -> ZARIM_OK\nframebuffer -> ZARIM_OK\npaintmode -> ZARIM_OK\n"
           "running -> ZARIM_OK true\ndisable -> ZARIM_OK\nenable -> ZARIM_OK\nhide -> ZARIM_OK\n"
           "visible -> ZARIM_OK false\nshow -> ZARIM_OK\nvisible -> ZARIM_OK true\n");
    expect("new -> ZARIM_OK\nnodepos -> ZARIM_NO_NODE_SELECTED -1 -1\nexit -> ZARIM_OK");
}

TEST_F(HostSessionTest, LiveUpdatesAndAreaLightsReachTheHost)
{
    const QByteArray output = Session(
        "init 15 TestHost 1.0\n"
        "callbacks\n"
        "show\n"
        "canvas live 646\n"
        "waitfor 20000 cb LiveUpdateRaw 646 323\n"
        "canvas light\n"
        "waitfor 10000 cb LightCreated\n"
        "canvas drag 5\n"
        "canvas release\n"
        "waitfor 10000 cb LightTransformed\n"
        "canvas release\n"
        "canvas change\n"
        "waitfor 10000 cb LightProperties\n"
        "canvas card\n"
        "waitfor 10000 cb LightLiveUpdateRaw\n"
        "canvas card\n"
        "canvas delete\n"
        "waitfor 10000 cb LightDeleted\n"
        "count cb LightTransformed\n"
        "count cb LightLiveUpdateRaw\n"
        "exit\n"
        "quit\n");
    const std::string text = output.toStdString();
    const std::string id = CreatedLightId(text);
    for (const std::string& line :
         {std::string("waitfor cb LiveUpdateRaw 646 323 -> found"),
          std::string("waitfor cb LightCreated -> found"),
          std::string("waitfor cb LightTransformed -> found"),
          std::string("waitfor cb LightProperties -> found"),
          std::string("waitfor cb LightLiveUpdateRaw -> found"),
          std::string("waitfor cb LightDeleted -> found"),
          std::string("count cb LightTransformed -> 1"),
          std::string("count cb LightLiveUpdateRaw -> 1"), "cb LightProperties " + id + " Changed",
          "cb LightLiveUpdateRaw " + id + " 8 8 first 0.250000"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    EXPECT_TRUE(Log().contains("CMainUI::NotifyLightTransformed: CRC Match - Skipping update."));
}

// A production render with output "Live" that the host forces: the render's own image reaches
// the host as a raw update of the render's size and stays the render's to free, so the program
// goes on answering.
TEST_F(HostSessionTest, AForcedProductionRenderToLiveReachesTheHostAndTheProgramGoesOn)
{
    const QString project =
        ProjectFile("live-render.qmb",
                    {{"<canquickrender>false</canquickrender>",
                      "<canquickrender>true</canquickrender>"},
                     {"<sizeID>0</sizeID>", "<sizeID>5</sizeID>"},
                     {"<typeID>0</typeID>", "<typeID>2</typeID>"},
                     {"<customwidth>0</customwidth>", "<customwidth>256</customwidth>"}});
    const std::string text = Session("init 15 TestHost 1.0\n"
                                     "callbacks\n"
                                     "load-file " + project.toUtf8() + "\n"
                                     "show\n"
                                     "render\n"
                                     "waitfor 60000 cb LiveUpdateRaw 256 128\n"
                                     "running\n"
                                     "exit\n"
                                     "quit\n")
                                 .toStdString();
    for (const char* line : {"load-file -> ZARIM_OK\n", "show -> ZARIM_OK\n", "render -> ZARIM_OK\n",
                             "waitfor cb LiveUpdateRaw 256 128 -> found",
                             "running -> ZARIM_OK true\n", "exit -> ZARIM_OK"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    EXPECT_TRUE(ProgramEnds());
}

// The widest map the settings take needs more memory than a machine has: the render fails
// with that reason, nothing is written and the program goes on.
TEST_F(HostSessionTest, AMapLargerThanMemoryFailsItsRenderAndTheProgramGoesOn)
{
    QProcess host;
    StartRender(host, Path("huge.exr").toUtf8(), 1000000);
    host.write("running\nexit\nquit\n");
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(120000));
    const std::string text = WithoutCallbacks(host.readAllStandardOutput());
    EXPECT_NE(text.find("render -> ZARIM_FAILED\nrunning -> ZARIM_OK true\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    EXPECT_GE(CountLogLines({"There is not enough memory for a map of 1000000 x 500000 pixels."}),
              1)
        << Log().constData();
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(FilesStartingWith("huge"), QStringList());
}

// A light switched to an area light in the light properties panel is announced to the host.
TEST_F(HostSessionTest, AnAreaLightSwitchedOnInThePanelReachesTheHost)
{
    const QByteArray output = Session(
        "init 15 TestHost 1.0\n"
        "callbacks\n"
        "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>supports_arealights,1"
        "</ZARIMSetting></ZARIMSettings>\n"
        "show\n"
        "canvas lights 1\n"
        "canvas arealight\n"
        "waitfor 20000 cb LightCreated\n"
        "exit\n"
        "quit\n");
    const std::string text = output.toStdString();
    EXPECT_NE(text.find("waitfor cb LightCreated -> found"), std::string::npos) << text;
    EXPECT_FALSE(CreatedLightId(text).empty()) << text;
}

// The library refuses raw pixels from hosts of interface version 7 (and passes them no
// environment images at all): the program falls back to files once its first map is refused.
TEST_F(HostSessionTest, HostWithoutRawUpdatesGetsFilesThatGoAtShutdown)
{
    const QByteArray output = Session("init 7 TestHost 1.0\n"
                                      "callbacks\n"
                                      "show\n"
                                      "canvas live 646\n"
                                      "waitfor 20000 cb LiveUpdateFile\n"
                                      "canvas light\n"
                                      "waitfor 20000 cb LightCreated\n"
                                      "canvas card\n"
                                      "waitfor 20000 cb LightLiveUpdateFile\n"
                                      "lastfile\n"
                                      "exit\n"
                                      "quit\n");
    const std::string text = output.toStdString();
    const std::string folder = Path("proxy/ZarimBuckets/").toStdString();
    const size_t card = text.find("cb LightLiveUpdateFile " + CreatedLightId(text) + " " + folder +
                                  "ZarimTempRawCardFile");
    ASSERT_NE(card, std::string::npos) << text;
    EXPECT_NE(text.find(".exr was on disk\n", card), std::string::npos) << text;
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("Raw updates not supported by this Live client - reverting to raw "
                             "file support."));
    EXPECT_TRUE(log.contains("[*AA*] ZARIM_NOTIF_LIVEUPDATE_FILE"));
    // The program removes its files and their folder when it ends.
    QElapsedTimer clock;
    clock.start();
    while (QDir(Path("proxy/ZarimBuckets")).exists() && clock.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_FALSE(QDir(Path("proxy/ZarimBuckets")).exists());
}

// The number after "count cb LiveUpdateRaw -> " in the output, from the given position on; -1
// when there is none. The position moves past the line.
int LiveUpdateCount(const std::string& text, size_t& from)
{
    const std::string mark = "count cb LiveUpdateRaw -> ";
    const size_t at = text.find(mark, from);
    if (at == std::string::npos)
        return -1;
    from = at + mark.size();
    return std::atoi(text.c_str() + from);
}

// A light dragged on the studio's canvas with the mouse reaches the host as exactly one live
// update, once the drag is over. Each "settle" waits for the canvas's renders to finish and then
// moves an area light, whose transform reaches the host after every earlier live update.
TEST_F(HostSessionTest, LightDraggedOnTheCanvasIsOneLiveUpdate)
{
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "callbacks\n"
                                      "show\n"
                                      "waitfor 30000 cb LiveUpdateRaw 646 323\n"
                                      "canvas light\n"
                                      "waitfor 10000 cb LightCreated\n"
                                      "canvas lights 1\n"
                                      "canvas settle\n"
                                      "waitfor 90000 cb LightTransformed\n"
                                      "count cb LiveUpdateRaw\n"
                                      "canvas canvasdrag\n"
                                      "canvas settle\n"
                                      "waitfor 90000 cb LightTransformed\n"
                                      "count cb LiveUpdateRaw\n"
                                      "exit\n"
                                      "quit\n");
    const std::string text = output.toStdString();
    size_t at = 0;
    const int before = LiveUpdateCount(text, at);
    const int after = LiveUpdateCount(text, at);
    ASSERT_GT(before, 0) << text;
    EXPECT_EQ(after, before + 1) << text;
    // From the middle of the map to three quarters across (longitude 90 degrees) and a quarter
    // down (latitude 45 degrees).
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("CanvasStudio: dragged light at longitude 1.5708 latitude 0.7854"))
        << log.mid(log.indexOf("CanvasStudio"), 300).constData();
}

TEST_F(HostSessionTest, BadHostPresetsAreReportedAtStartup)
{
    // The program and its configurations in a folder of their own, beside a preset file whose
    // second host has a 33-character name.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("bin"));
    ASSERT_TRUE(QFile::copy(LUMERIN5_PROGRAM, Path("bin/Lumerin5")));
    QFile::setPermissions(Path("bin/Lumerin5"), QFile::ReadOwner | QFile::ExeOwner);
    QFile presets(Path("bin/HostPresets.xml"));
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
    presets.write("<magic>ZARIM_HRPD</magic>\n<version>1</version>\n<hostlist>\n"
                  "<hostcount>2</hostcount>\n<host>\n<hostid>1</hostid>\n"
                  "<hostdisplaytext>A</hostdisplaytext>\n<renderercount>0</renderercount>\n"
                  "<rendererlist>\n</rendererlist>\n</host>\n<host>\n<hostid>2</hostid>\n"
                  "<hostdisplaytext>" +
                  QByteArray(33, 'n') +
                  "</hostdisplaytext>\n<renderercount>0</renderercount>\n"
                  "<rendererlist>\n</rendererlist>\n</host>\n</hostlist>\n");
    presets.close();
    QProcess program;
    program.setProcessEnvironment(m_environment);
    program.start(Path("bin/Lumerin5"), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    const QByteArray expected =
        "ErrorDlg: Failed to load host renderer presets.\nInvalid file data encountered";
    while (!Log().contains(expected) && clock.elapsed() < 20000)
        QThread::msleep(50);
    program.kill();
    program.waitForFinished(10000);
    EXPECT_TRUE(Log().contains(expected)) << Log().constData();
}
// A project the host loads before the first show is the project after the show.
TEST_F(HostSessionTest, ProjectLoadedBeforeTheFirstShowIsOpenAfterIt)
{
    WriteSmallImage("sky.hdr");
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "new 2 " + Path("sky.hdr").toUtf8() + "\n"
                                      "save\n"
                                      "new 0\n"
                                      "load-saved\n"
                                      "show\n"
                                      "echo shown\n"
                                      "save\n"
                                      "exit\n"
                                      "quit\n");
    const std::string text = WithoutCallbacks(output);
    const size_t shown = text.find("shown\nsave -> ZARIM_OK [");
    ASSERT_NE(shown, std::string::npos) << text;
    const std::string after = text.substr(shown);
    EXPECT_NE(after.find("sky.hdr"), std::string::npos) << text;
    EXPECT_EQ(after.find("Default Gradient Background"), std::string::npos) << text;
}

// A host's background image, for a new project or in place of the current background, is
// opened once per request: the picture that is checked is the one the background shows.
TEST_F(HostSessionTest, BackgroundImageIsOpenedOncePerRequest)
{
    const QString strace = "/usr/bin/strace";
    if (!QFileInfo(strace).isExecutable() ||
        QProcess::execute(strace, {"-o", Path("probe"), "/bin/true"}) != 0)
        GTEST_SKIP() << "strace cannot trace here";
    WriteSmallImage("sky.exr");
    WriteSmallImage("new.exr");
    const QByteArray sky = Path("sky.exr").toUtf8();
    const QByteArray fresh = Path("new.exr").toUtf8();
    const std::string text = WithoutCallbacks(
        Session("init 15 TestHost 1.0\nshow\nbackground " + sky + "\nnew 2 " + fresh +
                    "\nexit\nquit\n",
                {strace, "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", Path("trace")}));
    ASSERT_NE(text.find("background -> ZARIM_OK\nnew -> ZARIM_OK\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    QFile trace(Path("trace"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = trace.readAll().split('\n');
    for (const QByteArray& image : {sky, fresh})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&image](const QByteArray& line) {
                                    return line.contains("\"" + image + "\"") &&
                                           !line.contains(" = -1 ");
                                }),
                  1)
            << image.constData();
}

// Notifications are built after the request that raised them has been answered.
TEST_F(HostSessionTest, LoadsNotificationsFollowItsReply)
{
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "callbacks\n"
                                      "show\n"
                                      "new 1\n"
                                      "save\n"
                                      "load-saved\n"
                                      "waitfor 20000 cb LoadComplete\n"
                                      "exit\n"
                                      "quit\n");
    const int reply = output.indexOf("load-saved -> ZARIM_OK");
    ASSERT_GE(reply, 0) << output.constData();
    const int complete = output.indexOf("cb LoadComplete");
    ASSERT_GE(complete, 0) << output.constData();
    EXPECT_LT(reply, complete) << output.constData();
}

// Refused requests are answered and logged; only one error box is ever open and the program
// goes on answering.
TEST_F(HostSessionTest, StreamOfRefusedRequestsNeverNestsErrorBoxes)
{
    QByteArray script = "init 15 TestHost 1.0\nshow\n";
    const int refusals = 400;
    for (int i = 0; i < refusals; ++i)
        script += "settings ab\n";
    script += "running\nexit\nquit\n";
    const std::string text = WithoutCallbacks(Session(script));
    size_t refused = 0;
    for (size_t at = text.find("settings -> "); at != std::string::npos;
         at = text.find("settings -> ", at + 1))
        ++refused;
    EXPECT_EQ(refused, static_cast<size_t>(refusals));
    EXPECT_NE(text.find("running -> ZARIM_OK true"), std::string::npos) << text;
    EXPECT_EQ(Log().count("ErrorDlg: Connection Error"), 1) << Log().constData();
    // The log keeps the first ten of each repeated line, then counts them: 90 more when 100
    // were seen, the other 300 when the program ends.
    ASSERT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    EXPECT_EQ(log.count("Base Log: [AD]ZARIM_MSG_SET_SETTINGS\n"), 10) << log.constData();
    EXPECT_EQ(log.count("Base Log: Repeated 90 more times: [AD]ZARIM_MSG_SET_SETTINGS\n"), 1);
    EXPECT_EQ(log.count("Base Log: Repeated 300 more times: [AD]ZARIM_MSG_SET_SETTINGS\n"), 1);
    EXPECT_EQ(log.count("CZarimSMR::      - Pending: 1\n"), 12) << log.constData();
}

// A card-rendering light without the 3D projection has no card geometry: the host hears of
// it at the origin with no rotation, the same on every run.
TEST_F(HostSessionTest, LightWithoutCardGeometryGoesOutAtTheOrigin)
{
    std::vector<std::string> created;
    for (int run = 0; run < 2; ++run)
    {
        const QByteArray output = Session("init 15 TestHost 1.0\n"
                                          "callbacks\n"
                                          "show\n"
                                          "canvas light planar\n"
                                          "waitfor 20000 cb LightCreated\n"
                                          "exit\n"
                                          "quit\n");
        const std::string text = output.toStdString();
        const size_t at = text.find("cb LightCreated ");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // Zero rotation angles, of either sign.
        std::string zeros = line.substr(line.find(" pos ") + 1);
        zeros.erase(std::remove(zeros.begin(), zeros.end(), '-'), zeros.end());
        EXPECT_EQ(zeros, "pos 0,0,0 rot 0,0,0") << line;
        created.push_back(line.substr(line.find(" pos ")));
    }
    EXPECT_EQ(created[0], created[1]);
}

// A render setting override naming a master file the project cannot hold is refused whole:
// the host hears ZARIM_FAILED, the log says why, and the next render is the one the last
// accepted override set up, to its file and at its width.
TEST_F(HostSessionTest, OverrideWithAnOverlongMasterFileIsRefusedWhole)
{
    const QByteArray kept = Path("kept.exr").toUtf8();
    const QByteArray overlong = Path("").toUtf8() + QByteArray(300, 'x') + ".exr";
    const auto settings = [](const QByteArray& pairs) {
        return "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
               "render_parameter_override," +
               pairs + "</ZARIMSetting></ZARIMSettings>\n";
    };
    const QByteArray output =
        Session("init 15 TestHost 1.0\n"
                "show\n"
                "new 1\n" +
                settings("pr_env_size,32;pr_output_filename," + kept + ";pr_allow_rerender,true") +
                settings("pr_env_size,48;pr_output_filename," + overlong) +
                "render\n"
                "exit\n"
                "quit\n");
    const std::string text = WithoutCallbacks(output);
    EXPECT_NE(text.find("settings -> ZARIM_OK\nsettings -> ZARIM_FAILED\nrender -> ZARIM_OK"),
              std::string::npos)
        << text;
    auto map = OIIO::ImageInput::open(kept.toStdString());
    ASSERT_TRUE(map) << text;
    EXPECT_EQ(map->spec().width, 32);
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("ZARIM_MSG_SET_SETTINGS refused, nothing of it kept: the render "
                             "setting override's pr_output_filename is " +
                             QByteArray::number(overlong.size()) + " bytes long"))
        << log.constData();
}

} // namespace

namespace
{
TEST_F(HostSessionTest, HostChoosesTheSceneUpAxis)
{
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "show\n"
                                      "zup 0\n"
                                      "save\n"
                                      "zup 1\n"
                                      "save\n"
                                      "exit\n"
                                      "quit\n");
    const std::string text = WithoutCallbacks(output);
    const size_t yUp = text.find("zup -> ZARIM_OK\nsave -> ZARIM_OK [");
    ASSERT_NE(yUp, std::string::npos) << text;
    const size_t zUp = text.find("zup -> ZARIM_OK\nsave -> ZARIM_OK [", yUp + 1);
    ASSERT_NE(zUp, std::string::npos) << text;
    EXPECT_NE(text.substr(yUp, zUp - yUp).find("glowvexupvector>1<"), std::string::npos) << text;
    EXPECT_NE(text.find("glowvexupvector>2<", zUp), std::string::npos) << text;
}

// A camera name no camera has is unknown whatever the model: before the first show, on the
// default model, and on a glTF scene with a camera of its own, which is then chosen by its name.
// The free camera is chosen by its name too.
TEST_F(HostSessionTest, UnknownSceneCameraIsUnknownWhateverTheModel)
{
    QFile scene(Path("scene.gltf"));
    ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
    scene.write(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
"nodes": [{"mesh": 0}, {"camera": 0, "name": "Front", "translation": [0, 0, 5]}],
"cameras": [{"type": "perspective", "name": "Front",
             "perspective": {"yfov": 0.8, "znear": 0.1, "aspectRatio": 1.33}}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
               "min": [0, 0, 0], "max": [1, 1, 0]}],
"bufferViews": [{"buffer": 0, "byteLength": 36}],
"buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,)"
                R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})");
    scene.close();
    const QByteArray unknown = "camera NoSuchCamera\ncamera Front\n";
    const std::string text = WithoutCallbacks(
        Session("init 15 TestHost 1.0\n" + unknown + "show\n" + unknown + "camera FreeCam\n" +
                "scene " + Path("scene.gltf").toUtf8() + " 0\n" + unknown + "camera FreeCam\n" +
                "exit\nquit\n"));
    const char* unknownTwice = "camera -> ZARIM_UNKNOWN_CAMERA\ncamera -> ZARIM_UNKNOWN_CAMERA\n";
    EXPECT_NE(text.find(std::string("init -> ZARIM_OK\n") + unknownTwice + "show -> ZARIM_OK\n" +
                        unknownTwice + "camera -> ZARIM_OK\nscene -> ZARIM_OK\n" +
                        "camera -> ZARIM_UNKNOWN_CAMERA\ncamera -> ZARIM_OK\ncamera -> ZARIM_OK\n"),
              std::string::npos)
        << text;
}
} // namespace

// Message boxes raised while a host request is answered come after its reply, one at a time:
// the host is never held up by a box nobody clicks, and another host can connect while one is
// open.
TEST_F(HostSessionTest, BoxesOfAHostRequestComeAfterItsReply)
{
    const QString broken =
        ProjectFile("broken.qmb", {{"<nodetype>6</nodetype>", "<nodetype>3</nodetype>"}});
    const QString area = ProjectFile(
        "area.qmb", {{"<rendertocard>false</rendertocard>", "<rendertocard>true</rendertocard>"}});
    const std::string first = WithoutCallbacks(Session("init 15 TestHost 1.0\n"
                                                       "load <ZARIMProject>broken\n"
                                                       "show\n"
                                                       "load-file " + broken.toUtf8() + "\n"
                                                       "load-file " + area.toUtf8() + "\n"
                                                       "load <ZARIMProject>broken\n"
                                                       "running\n"
                                                       "quit\n"));
    // The project parked before the show is refused at once, not when the show loads it; the
    // broken project loads without its broken light and says so.
    EXPECT_NE(first.find("init -> ZARIM_OK\nload -> ZARIM_FAILED\nshow -> ZARIM_OK\n"
                         "load-file -> ZARIM_FAILED\nload-file -> ZARIM_OK\nload -> ZARIM_FAILED\n"
                         "running -> ZARIM_OK true\n"),
              std::string::npos)
        << first;
    ASSERT_NE(ProgramId(), 0);

    const std::string second = WithoutCallbacks(Session("init 15 SecondHost 1.0\n"
                                                        "new 1\n"
                                                        "save\n"
                                                        "exit\n"
                                                        "quit\n"));
    EXPECT_NE(second.find("init -> ZARIM_OK\nnew -> ZARIM_OK\nsave -> ZARIM_OK ["),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("exit -> ZARIM_OK"), std::string::npos) << second;
    EXPECT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    // The box says how many lights loaded, then why the others did not.
    EXPECT_TRUE(log.contains("ErrorDlg: 1 of 2 lights loaded: the project keeps no file name"))
        << log.constData();
    EXPECT_TRUE(log.contains("\nMalformed project file. Light node data missing."))
        << log.constData();
    EXPECT_TRUE(log.contains("WarningDlg: Canvas does not support area lights."))
        << log.constData();
}

// Handshakes refused for their interface version leave nothing behind: the next one works as
// the first would, its callbacks arrive, and neither side floods its log or opens a box.
TEST_F(HostSessionTest, RefusedHandshakesLeaveNothingBehind)
{
    const QByteArray output = Session("init 16 TestHost 1.0\n"
                                      "init 4294967295 TestHost 1.0\n"
                                      "init 15 TestHost 1.0\n"
                                      "callbacks\n"
                                      "show\n"
                                      "waitfor 30000 cb LiveUpdateRaw\n"
                                      "exit\n"
                                      "quit\n");
    // Each handshake starts a program of its own.
    std::string text;
    for (const QByteArray& line : output.split('\n'))
        if (!line.startsWith("cb ") && !line.startsWith("Started ["))
            text += line.toStdString() + "\n";
    EXPECT_NE(text.find("init -> ZARIM_UNSUPPORTED_VERSION\ninit -> ZARIM_UNSUPPORTED_VERSION\n"
                        "init -> ZARIM_OK\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("waitfor cb LiveUpdateRaw -> found"), std::string::npos) << text;
    EXPECT_NE(text.find("exit -> ZARIM_OK"), std::string::npos) << text;
    QFile library(Path("program.log.Live.log"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_FALSE(library.readAll().contains("Failed to lock running mutex"));
    EXPECT_FALSE(Log().contains("Failed to send")) << Log().constData();
}

// Without a runtime folder both ends keep their locks in the user's cache folder: a folder that
// another user made first in the shared temporary folder stops nothing.
TEST_F(HostSessionTest, WithoutARuntimeFolderAFolderSquattedInTheTemporaryFolderStopsNothing)
{
    const QString temporary = Path("tmp");
    ASSERT_EQ(mkdir(temporary.toLocal8Bit().constData(), 01777), 0);
    ASSERT_EQ(chmod(temporary.toLocal8Bit().constData(), 01777), 0);
    const std::string uid = std::to_string(geteuid());
    const QByteArray squatted = (temporary + "/zarim-").toLocal8Bit() + uid.c_str();
    ASSERT_EQ(mkdir(squatted.constData(), 0777), 0);
    ASSERT_EQ(chmod(squatted.constData(), 0777), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown(squatted.constData(), 65534, 65534), 0); // nobody
    }
    m_environment.remove("XDG_RUNTIME_DIR");
    m_environment.insert("TMPDIR", temporary);
    m_environment.insert("XDG_CACHE_HOME", Path("cache"));
    const std::string text = WithoutCallbacks(Session("init 15 TestHost 1.0\n"
                                                      "show\n"
                                                      "exit\n"
                                                      "quit\n"));
    EXPECT_NE(text.find("init -> ZARIM_OK\nshow -> ZARIM_OK\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    struct stat folder;
    ASSERT_EQ(lstat((Path("cache/zarim-").toStdString() + uid).c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A backplate and a model that are FIFOs, and a background image whose header claims far more
// pixels than its file holds, are refused with a message; the program still ends at the host's
// exit.
TEST_F(HostSessionTest, SpecialFilesAndLyingImagesAreRefusedAndExitStillEnds)
{
    ASSERT_EQ(mkfifo(Path("plate.exr").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(mkfifo(Path("model.obj").toLocal8Bit().constData(), 0600), 0);
    {
        QFile lying(Path("lying.hdr"));
        ASSERT_TRUE(lying.open(QIODevice::WriteOnly));
        lying.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n");
        lying.write(QByteArray(40 * 1024, '\x40'));
    }
    const QString project = ProjectFile(
        "fifos.qmb",
        {{"<glowvexmodel></glowvexmodel>", "<glowvexmodel>" + Path("model.obj").toUtf8() +
                                               "</glowvexmodel>"},
         {"<glowvexbackgroundmode>0</glowvexbackgroundmode>",
          "<glowvexbackgroundmode>2</glowvexbackgroundmode>"},
         {"<glowvexbackplate></glowvexbackplate>",
          "<glowvexbackplate>" + Path("plate.exr").toUtf8() + "</glowvexbackplate>"}});
    const std::string text = WithoutCallbacks(
        Session("init 15 TestHost 1.0\n"
                "show\n"
                "load-file " + project.toUtf8() + "\n"
                "background " + Path("lying.hdr").toUtf8() + "\n"
                "running\n"
                "exit\n"
                "quit\n"));
    EXPECT_NE(text.find("load-file -> ZARIM_OK\nbackground -> ZARIM_FAILED\n"
                        "running -> ZARIM_OK true\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    EXPECT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("ZARIM_MSG_UPDATE_BACKGROUND: image refused: Cannot read the image " +
                             Path("lying.hdr").toUtf8() + ": the image declares 30000 x 30000 pixels"))
        << log.constData();
    // As a missing model and a missing backplate are.
    EXPECT_TRUE(log.contains("Model load failed: Cannot open " + Path("model.obj").toUtf8()))
        << log.constData();
    EXPECT_TRUE(log.contains("Failed to load image: " + Path("plate.exr").toUtf8() +
                             " [not a regular file"))
        << log.constData();
}

// Requests naming a file that cannot be used answer ZARIM_FAILED at once and leave the project
// as it was; each reason is logged. A good image is still taken.
TEST_F(HostSessionTest, RequestsAboutUnusableFilesAnswerFailed)
{
    ASSERT_EQ(mkfifo(Path("pipe.exr").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero.exr").toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder.exr"));
    ASSERT_EQ(mkfifo(Path("model.obj").toLocal8Bit().constData(), 0600), 0);
    {
        QFile garbage(Path("garbage.exr"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image at all");
    }
    WriteSmallImage("good.exr");
    const struct
    {
        const char* m_szName;
        const char* m_szReason;
    } bad[] = {{"pipe.exr", "not a regular file (a pipe (FIFO))"},
               {"zero.exr", "not a regular file (a device)"},
               {"folder.exr", "not a regular file (a folder)"},
               {"gone.exr", "no such file"},
               {"garbage.exr", "its name says it is OpenEXR, but its first bytes say otherwise"}};
    QByteArray script = "init 15 TestHost 1.0\nshow\n";
    std::string expected;
    for (const auto& file : bad)
    {
        script += "background " + Path(file.m_szName).toUtf8() + "\nnew 2 " +
                  Path(file.m_szName).toUtf8() + "\n";
        expected += "background -> ZARIM_FAILED\nnew -> ZARIM_FAILED\n";
    }
    script += "scene " + Path("model.obj").toUtf8() + " 0\nsave\nbackground " +
              Path("good.exr").toUtf8() + "\nnew 2 " + Path("good.exr").toUtf8() +
              "\nexit\nquit\n";
    expected += "scene -> ZARIM_FAILED\n";
    const std::string text = WithoutCallbacks(Session(script));
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find("background -> ZARIM_OK\nnew -> ZARIM_OK\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    // The refused requests changed nothing: the default gradient background is still there.
    EXPECT_NE(text.find("Default Gradient Background"), std::string::npos) << text;
    EXPECT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    const QList<QByteArray> lines = log.split('\n');
    for (const auto& file : bad)
        for (const char* request : {"ZARIM_MSG_UPDATE_BACKGROUND", "ZARIM_MSG_NEW_PROJECT"})
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QByteArray& line) {
                                        return line.contains(QByteArray(request) +
                                                             ": image refused: ") &&
                                               line.contains(file.m_szReason) &&
                                               line.contains(file.m_szName);
                                    }))
                << request << " " << file.m_szName << "\n"
                << log.constData();
    EXPECT_TRUE(log.contains("ZARIM_MSG_LOAD_SCENE_FILE: scene file refused: not a regular file "
                             "(a pipe (FIFO)): " + Path("model.obj").toUtf8()))
        << log.constData();
}

// A project that loads only some of its lights answers ZARIM_FAILED and keeps the lights that
// loaded, whether it arrives before the first show (kept until then) or after.
TEST_F(HostSessionTest, ProjectThatDropsLightsAnswersFailedAndKeepsTheRest)
{
    QFile source(PROJECT_CORPUS "/v26-two-lights.qmb");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    QFile cut(Path("cut.qmb"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() - 200));
    cut.close();
    const QByteArray load = "load-file " + Path("cut.qmb").toUtf8() + "\n";
    const std::string text = WithoutCallbacks(Session("init 15 TestHost 1.0\n" + load +
                                                      "show\nsave\n" + load +
                                                      "save\nexit\nquit\n"));
    const size_t first = text.find("load-file -> ZARIM_FAILED\nshow -> ZARIM_OK\nsave -> ZARIM_OK");
    ASSERT_NE(first, std::string::npos) << text;
    const size_t second = text.find("load-file -> ZARIM_FAILED\nsave -> ZARIM_OK", first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    for (const size_t save : {first, second})
    {
        const std::string saved = text.substr(save, text.find("\nexit", save) - save);
        EXPECT_NE(saved.find("<nodename>Sky Background</nodename>"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("<nodename>Uber Light</nodename>"), std::string::npos) << saved;
    }
    EXPECT_TRUE(ProgramEnds());
    EXPECT_TRUE(Log().contains("ZARIM_MSG_LOAD_PROJECT: 1 of 2 lights loaded")) << Log().constData();
}

// With OCIO naming a FIFO the program starts, says why the configuration was not loaded and
// answers the host.
TEST_F(HostSessionTest, ColourConfigurationThatIsAFifoDoesNotHoldUpTheStart)
{
    ASSERT_EQ(mkfifo(Path("config.ocio").toLocal8Bit().constData(), 0600), 0);
    m_environment.insert("OCIO", Path("config.ocio"));
    const std::string text = WithoutCallbacks(Session("init 15 TestHost 1.0\n"
                                                      "show\n"
                                                      "running\n"
                                                      "new 1\n"
                                                      "exit\n"
                                                      "quit\n"));
    EXPECT_NE(text.find("init -> ZARIM_OK\nshow -> ZARIM_OK\nrunning -> ZARIM_OK true\n"
                        "new -> ZARIM_OK\nexit -> ZARIM_OK"),
              std::string::npos)
        << text;
    EXPECT_TRUE(ProgramEnds());
}

// A project's missing image is named once per load; the project's text is logged as its size
// and its first bytes.
TEST_F(HostSessionTest, MissingImageIsNamedOncePerLoadAndTheProjectLoggedShort)
{
    // The project is made with its image there; the image is gone before it is loaded.
    const QByteArray image = Path("gone.exr").toUtf8();
    WriteSmallImage("gone.exr");
    const QByteArray made = Session("init 15 TestHost 1.0\n"
                                    "show\n"
                                    "new 2 " + image + "\n"
                                    "save\n"
                                    "exit\n"
                                    "quit\n");
    ASSERT_TRUE(ProgramEnds());
    const QByteArray start = "save -> ZARIM_OK [";
    const QByteArray end = "</ZARIMProject>";
    const int from = made.indexOf(start) + start.size();
    const int to = made.indexOf(end, from);
    ASSERT_GE(from, start.size()) << made.constData();
    ASSERT_GE(to, 0) << made.constData();
    QFile saved(Path("saved.qmb"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(made.mid(from, to + end.size() - from));
    saved.close();
    ASSERT_TRUE(QFile::remove(Path("gone.exr")));
    Session("init 15 TestHost 1.0\n"
            "show\n"
            "load-file " + Path("saved.qmb").toUtf8() + "\n"
            "exit\n"
            "quit\n");
    ASSERT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    EXPECT_EQ(log.count("Image file not found: " + image), 1) << log.constData();
    const int dump = log.indexOf("Project Dump: [");
    ASSERT_GE(dump, 0) << log.constData();
    EXPECT_LT(log.indexOf("</ZARIMProject>", dump), 0);
}

// Once the host's exit is answered the program ends, even when its shut-down would hang, and
// leaves no shared memory behind.
TEST_F(HostSessionTest, ExitEndsTheProgramWhateverItsShutdownIsDoing)
{
    const std::string text = WithoutCallbacks(Session("init 15 TestHost 1.0\n"
                                                      "show\n"
                                                      "canvas stall\n"
                                                      "exit\n"
                                                      "quit\n"));
    EXPECT_NE(text.find("exit -> ZARIM_OK"), std::string::npos) << text;
    EXPECT_TRUE(ProgramEnds());
    struct stat runtime;
    ASSERT_EQ(stat(qgetenv("XDG_RUNTIME_DIR").constData(), &runtime), 0);
    const QString identity = QString(".%1.%2-%3.")
                                 .arg(getuid())
                                 .arg(static_cast<qulonglong>(runtime.st_dev), 0, 16)
                                 .arg(static_cast<qulonglong>(runtime.st_ino), 0, 16);
    const QStringList left = QDir("/dev/shm").entryList({"ZARIMSharedMemory*" + identity + "*"},
                                                        QDir::Files | QDir::System);
    EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
}

// A host hears light names cut at whole characters, and its request to select where two lights
// meet is answered at once, with no dialog waiting for a person; the next request answers too.
TEST_F(HostSessionTest, WholeCharacterNamesAndASelectionWhereTwoLightsMeetAreAnswered)
{
    // "Lumière ☀ Lumière ☀ Lumiè": whole characters that fill the 32 bytes of a name.
    const QByteArray word = "Lumi\xC3\xA8re \xE2\x98\x80 ";
    const QByteArray name = word + word + "Lumi\xC3\xA8";
    ASSERT_EQ(name.size(), 32);
    const QString project = ProjectFile(
        "sun.qmb", {{"<nodename>Uber Light</nodename>", "<nodename>" + name + "</nodename>"}});
    const QByteArray image = Path("sky.exr").toUtf8();
    {
        const float pixels[8 * 4 * 3] = {};
        auto file = OIIO::ImageOutput::create(image.toStdString());
        ASSERT_TRUE(file);
        ASSERT_TRUE(
            file->open(image.toStdString(), OIIO::ImageSpec(8, 4, 3, OIIO::TypeDesc::FLOAT)));
        ASSERT_TRUE(file->write_image(OIIO::TypeDesc::FLOAT, pixels));
        file->close();
    }
    for (const char* version : {"15", "14"})
    {
        SCOPED_TRACE(version);
        const QByteArray output = Session(
            QByteArray("init ") + version + " TestHost 1.0\n"
            "callbacks\n"
            "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>supports_arealights,1"
            "</ZARIMSetting></ZARIMSettings>\n"
            "show\n"
            "load-file " + project.toUtf8() + "\n"
            "waitfor 20000 cb LightCreated\n"
            "new 2 " + image + "\n"
            "background " + image + "\n"
            "select 0.5 0.5\n"
            "running\n"
            "exit\n"
            "quit\n");
        const std::string text = output.toStdString();
        const std::string kept = (word + word + "Lumi").toStdString();
        EXPECT_NE(text.find("cb LightCreated " + CreatedLightId(text) + " " + kept + " pos "),
                  std::string::npos)
            << text;
        EXPECT_NE(WithoutCallbacks(output).find("new -> ZARIM_OK\nbackground -> ZARIM_OK\n"
                                                "select -> ZARIM_OK\nrunning -> ZARIM_OK true\n"
                                                "exit -> ZARIM_OK"),
                  std::string::npos)
            << text;
        ASSERT_TRUE(ProgramEnds());
    }
}

// A settings message refused for any of its settings changes nothing: a good render override
// before the bad setting is not applied either.
TEST_F(HostSessionTest, RefusedSettingsMessageChangesNothing)
{
    const QByteArray override = "<ZARIMSetting>render_parameter_override,pr_env_size,999;"
                                "pr_output_filename," +
                                Path("kept.exr").toUtf8() + "</ZARIMSetting>";
    const auto settings = [&](const QByteArray& bad) {
        return "settings <?xml version=\"1.0\"?><ZARIMSettings>" + override + bad +
               "</ZARIMSettings>\n";
    };
    const QByteArray output =
        Session("init 15 TestHost 1.0\n"
                "show\n"
                "new 1\n"
                "save\n" +
                settings("<ZARIMSetting>custom_export_presets,512,abc</ZARIMSetting>") +
                "save\n" + settings("<ZARIMSetting>nocomma</ZARIMSetting>") + "save\n" +
                settings("") + "save\n"
                "exit\n"
                "quit\n");
    const std::string text = WithoutCallbacks(output);
    std::vector<std::string> saves;
    for (size_t at = text.find("save -> ZARIM_OK ["); at != std::string::npos;
         at = text.find("save -> ZARIM_OK [", at + 1))
        saves.push_back(text.substr(at, text.find("]\n", at) - at));
    ASSERT_EQ(saves.size(), 4u) << text;
    EXPECT_NE(text.find("settings -> ZARIM_BAD_SETTINGS\nsave"), std::string::npos) << text;
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
    // The same override alone is applied.
    EXPECT_NE(saves[3], saves[0]);
    EXPECT_NE(saves[3].find("<customwidth>999</customwidth>"), std::string::npos) << saves[3];
}

// A host killed in the middle of a long render it asked for: the render is cancelled, its bands
// stop at once (the studio idles), no map or card is written under its file's name, and the next
// host's render is answered at once instead of when the long one would have ended.
TEST_F(HostSessionTest, RenderOfAKilledHostIsCancelledAndTheNextHostAnswered)
{
    QProcess dying;
    StartRender(dying, Path("big.exr").toUtf8(), 16000);
    const qint64 program = WaitForBandsOfRender(1);
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    ASSERT_TRUE(WaitForLogLines({"the host that asked for the render has gone: render cancelled"},
                                1, 30000))
        << Log().constData();
    // The job ends long before its map would be whole; after that no band renders: less than a
    // tenth of a core for two seconds.
    QElapsedTimer clock;
    clock.start();
    while (CountLogLines({":JobFinished"}) + CountLogLines({":JobCanceled"}) == 0 &&
           clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_EQ(CountLogLines({":JobFinished"}) + CountLogLines({":JobCanceled"}), 1)
        << Log().constData();
    const double settled = BandCpuSeconds(program);
    QThread::msleep(2000);
    EXPECT_LT(BandCpuSeconds(program) - settled, 0.2);

    const QByteArray text = SmallRender(Path("small.exr").toUtf8());
    EXPECT_TRUE(WithoutCallbacks(text).find("render -> ZARIM_OK\nexit -> ZARIM_OK") !=
                std::string::npos)
        << text.constData();
    EXPECT_TRUE(QFile::exists(Path("small.exr")));
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(FilesStartingWith("big"), QStringList());
    // The studio that rendered lived on to answer: no second one was started for the next host.
    QFile library(Path("program.log.Live.log"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll().count("Starting process:"), 1);
}

// A second host killed as soon as the studio has its render request, while the first killed
// host's render may still be ending: each cancelled job keeps its own settings and its report reaches no one, so
// nothing is written for either and a third host's render completes.
TEST_F(HostSessionTest, HostsKilledOneAfterTheOtherLeaveTheThirdRenderWhole)
{
    QProcess first;
    StartRender(first, Path("first.exr").toUtf8(), 16000);
    WaitForBandsOfRender(1);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));

    QProcess second;
    StartRender(second, Path("second.exr").toUtf8(), 16000);
    ASSERT_TRUE(WaitForLogLines({"ZARIM_MSG_FORCE_RENDER"}, 2, 180000)) << Log().constData();
    second.kill();
    ASSERT_TRUE(second.waitForFinished(10000));
    // The second render is noticed as cancelled once its 2-gigabyte output is prepared.
    ASSERT_TRUE(WaitForLogLines({"the host that asked for the render has gone: render cancelled"},
                                2, 180000))
        << Log().constData();

    const QByteArray text = SmallRender(Path("third.exr").toUtf8());
    EXPECT_TRUE(WithoutCallbacks(text).find("render -> ZARIM_OK\nexit -> ZARIM_OK") !=
                std::string::npos)
        << text.constData();
    EXPECT_TRUE(QFile::exists(Path("third.exr")));
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(FilesStartingWith("first"), QStringList());
    EXPECT_EQ(FilesStartingWith("second"), QStringList());
    QFile library(Path("program.log.Live.log"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll().count("Starting process:"), 1);
}

// A host killed while the studio's GUI thread is busy: the polling thread sees the host go and
// the render's job thread stops its bands while the GUI thread is still busy; the next host is
// answered after.
TEST_F(HostSessionTest, RenderOfAHostKilledWhileTheGuiIsBusyStopsAtOnce)
{
    // The verbose lines tell when the job's thread stops its bands.
    m_environment.insert("ZARIM_LOG_LEVEL", "1");
    QProcess dying;
    StartRender(dying, Path("busy.exr").toUtf8(), 8192);
    const std::vector<QByteArray> running = {"running job", "Production Render, 8192 x 4096"};
    ASSERT_TRUE(WaitForLogLines(running, 1, 60000)) << Log().constData();
    QByteArray id;
    for (const QByteArray& line : Log().split('\n'))
        if (line.contains(running[0]) && line.contains(running[1]))
            id = line.mid(line.indexOf("running job \"") + 13).split('"').front();
    ASSERT_TRUE(WaitForLogLines({":JobStarted \"" + id + "\""}, 1, 60000)) << id.constData();

    Canvas("busy 10000");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: busy for"}, 1, 30000)) << Log().constData();
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    EXPECT_TRUE(WaitForLogLines({"cancelling due to failed ProcessJob \"" + id + "\""}, 1, 8000))
        << Log().constData();
    EXPECT_EQ(CountLogLines({"CanvasStudio: no longer busy"}), 0) << Log().constData();

    const QByteArray text = SmallRender(Path("small.exr").toUtf8());
    EXPECT_NE(WithoutCallbacks(text).find("render -> ZARIM_OK\nexit -> ZARIM_OK"),
              std::string::npos)
        << text.constData();
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(FilesStartingWith("busy"), QStringList());
}

// A host killed while the render dialog it opened is up, with the file dialog of its Browse
// button over it: both close as cancelled, the request ends unanswered, and the next host's
// Initialise is answered at once instead of never.
TEST_F(HostSessionTest, RenderDialogOfAKilledHostClosesAndTheNextHostIsAnswered)
{
    QProcess dying;
    StartRender(dying, Path("left.exr").toUtf8(), 256, "renderdlg");
    ASSERT_TRUE(WaitForLogLines({"ZARIM_MSG_SHOW_RENDER_DIALOG"}, 1, 60000)) << Log().constData();
    Canvas("renderdialogbrowse");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: file dialog up"}, 1, 60000)) << Log().constData();
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    ASSERT_TRUE(WaitForLogLines({"The host has gone: no answer to message"}, 1, 30000))
        << Log().constData();
    EXPECT_EQ(CountLogLines({"CanvasStudio: Browse returned"}), 1) << Log().constData();
    EXPECT_EQ(CountLogLines({"of the host that has gone closed as cancelled"}), 2)
        << Log().constData();

    QElapsedTimer clock;
    clock.start();
    const QByteArray output = Session("init 15 TestHost 1.0\necho initialised\nexit\nquit\n");
    EXPECT_NE(WithoutCallbacks(output).find("init -> ZARIM_OK\ninitialised\nexit -> ZARIM_OK"),
              std::string::npos)
        << output.constData();
    // Far more than it takes even on a loaded machine; the studio stayed, its window shown.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(FilesStartingWith("left"), QStringList());
    EXPECT_EQ(CountLogLines({"running job", "Production Render"}), 0) << Log().constData();
    QFile library(Path("program.log.Live.log"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll().count("Starting process:"), 1);
}

// A studio whose host has gone while its window is hidden serves no one and quits on its own:
// a host killed a second into its Initialise, and one killed after it showed and hid the
// window. A studio whose window is shown stays (the render tests above).
TEST_F(HostSessionTest, HiddenStudioOfAKilledHostQuits)
{
    const struct
    {
        const char* name;
        QByteArray script;
        int killAfterMs;
    } cases[] = {
        {"killed during Initialise", "init 15 TestHost 1.0\n", 1000},
        {"killed with the window hidden", "init 15 TestHost 1.0\nshow\nhide\necho hidden\n", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each studio's log on its own.
        QFile::remove(Path("program.log"));
        QProcess host;
        host.setProcessEnvironment(m_environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(HOSTSIM, {STUDIO_LIBRARY});
        ASSERT_TRUE(host.waitForStarted(10000));
        host.write(c.script);
        ASSERT_TRUE(host.waitForBytesWritten(10000));
        if (c.killAfterMs > 0)
        {
            // Counted from the studio's start, which a loaded machine may delay.
            QElapsedTimer clock;
            clock.start();
            while (ProgramId() == 0 && clock.elapsed() < 60000)
                QThread::msleep(20);
            ASSERT_NE(ProgramId(), 0);
            QThread::msleep(static_cast<unsigned long>(c.killAfterMs));
        }
        else
        {
            QByteArray output;
            while (!output.contains("\nhidden\n") && host.waitForReadyRead(60000))
                output += host.readAllStandardOutput();
            ASSERT_TRUE(output.contains("hide -> ZARIM_OK")) << output.constData();
        }
        host.kill();
        ASSERT_TRUE(host.waitForFinished(10000));
        // Within a few seconds of finding no host; far more is allowed on a loaded machine.
        EXPECT_TRUE(WaitForLogLines({"the host has gone while the window is hidden: quitting"}, 1,
                                    30000))
            << Log().constData();
        EXPECT_TRUE(ProgramEnds());
    }
}

// A shown studio whose host unloaded the library without Exit: the first notification that
// cannot reach it is told in one box; once the person has closed it, further edits raise no box
// and send nothing, until the next host connects and hears of the next edit.
TEST_F(HostSessionTest, AHostThatHasGoneIsToldNothingMoreAndThePersonOnce)
{
    const QByteArray first = Session("init 15 TestHost 1.0\ncallbacks\nshow\ncanvas lights 1\n"
                                     "waitfor 20000 cb LiveUpdateRaw\nquit\n");
    ASSERT_TRUE(first.contains("waitfor cb LiveUpdateRaw -> found")) << first.constData();
    ASSERT_NE(ProgramId(), 0) << "a shown studio stays after its host has gone";
    const QByteArray box = "ErrorDlg: Connection Error: Failed to send";
    Canvas("edit");
    ASSERT_TRUE(WaitForLogLines({box}, 1, 60000)) << Log().constData();
    // The box is up in its own loop, which reads the pipe.
    Canvas("cancel");
    Canvas("modal");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: modal none"}, 1, 60000)) << Log().constData();

    // The next edit's live update is dealt with: dropped, or told (old code).
    const QByteArray dropped = "The host has gone - not sent ZARIM_NOTIF_LIVEUPDATE_RAW";
    const int droppedBefore = CountLogLines({dropped});
    Canvas("edit");
    const auto dealtWith = [&] {
        return CountLogLines({dropped}) > droppedBefore || CountLogLines({box}) > 1 ||
               CountLogLines({"Not shown: Connection Error"}) > 0;
    };
    QElapsedTimer clock;
    clock.start();
    while (!dealtWith() && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(dealtWith()) << Log().constData();

    const QByteArray next = Session("init 15 TestHost 1.0\ncallbacks\ncanvas edit\n"
                                    "waitfor 20000 cb LiveUpdateRaw\nexit\nquit\n");
    EXPECT_TRUE(next.contains("waitfor cb LiveUpdateRaw -> found")) << next.constData();
    EXPECT_TRUE(ProgramEnds());
    const QByteArray log = Log();
    EXPECT_EQ(CountLogLines({box}), 1) << log.constData();
    EXPECT_EQ(CountLogLines({"Not shown: Connection Error"}), 0) << log.constData();
}

// One host that initialises and exits again and again: every studio it started is reaped while
// the host lives on, and a start waits for the studio still closing, so no two ever run at once.
TEST_F(HostSessionTest, InitialiseExitCyclesLeaveNoZombieAndOneStudioAtATime)
{
    const int cycles = 8;
    QProcess host;
    host.setProcessEnvironment(m_environment);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(HOSTSIM, {STUDIO_LIBRARY});
    ASSERT_TRUE(host.waitForStarted(10000));
    QByteArray script;
    for (int cycle = 0; cycle < cycles; ++cycle)
        script += "init 15 TestHost 1.0\nshow\nexit\n";
    host.write(script + "echo cycles\n");
    QByteArray output;
    int most = 0;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("\ncycles\n") && clock.elapsed() < 600000)
    {
        most = std::max(most, ProgramCount());
        host.waitForReadyRead(20);
        output += host.readAllStandardOutput();
    }
    EXPECT_EQ(output.count("init -> ZARIM_OK"), cycles) << output.constData();
    EXPECT_EQ(output.count("exit -> ZARIM_OK"), cycles) << output.constData();
    EXPECT_EQ(most, 1);
    // The last studio closes and is reaped by the library, not by the host's end.
    clock.restart();
    while (!Children(host.processId()).isEmpty() && clock.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_EQ(Children(host.processId()), QStringList());
    host.write("quit\n");
    host.closeWriteChannel();
    EXPECT_TRUE(host.waitForFinished(60000));
}

// While the studio waits for a picture, nothing else runs: a host request that arrives meanwhile
// is answered after the work that waits, in order, and changes nothing under it.
namespace
{
// A picture for a light, then the host's new project while the picture is read: the studio goes
// on, the host is answered in order, and the project is the new one.
TEST_F(HostSessionTest, PictureChosenForALightWhileTheHostStartsANewProject)
{
    WriteSmallImage("sleeper.exr");
    LaySlowStudio();
    QProcess host;
    QByteArray output = StartHost(host,
                                  "init 15 TestHost 1.0\n"
                                  "show\n"
                                  "canvas lights 1\n"
                                  "canvas image " + Path("sleeper.exr").toUtf8() + "\n"
                                  "echo choosing\n",
                                  "\nchoosing\n");
    // The new project is asked for once the studio has begun to take the picture.
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: image begins"}, 1, 60000)) << Log().constData();
    output += FinishHost(host, "new 1\nrunning\nsave\nexit\nquit\n");
    const std::string text = WithoutCallbacks(output);
    EXPECT_NE(text.find("new -> ZARIM_OK\nrunning -> ZARIM_OK true\nsave -> ZARIM_OK ["),
              std::string::npos)
        << text;
    EXPECT_FALSE(SavedProject(output).contains("sleeper.exr")) << text;
    EXPECT_TRUE(ProgramEnds());
    EXPECT_TRUE(RequestAfter("image", "ZARIM_MSG_NEW_PROJECT")) << Log().constData();
}

struct OpenCase
{
    const char* name;
    // The host's request while the project opens, its name in the log, and what the project
    // then holds.
    const char* request;
    const char* logged;
    bool hostsTwoLights;
};

class OpenWhileTheHostAsksTest : public HostSessionTest,
                                 public ::testing::WithParamInterface<OpenCase>
{
};

// The user opens a project whose picture is slow to read; the host's request that arrives
// meanwhile comes after the open: the project is the one asked last and whole, the opened file
// keeps its lights, and no light is lost to an id error.
TEST_P(OpenWhileTheHostAsksTest, TheProjectIsTheOneAskedLastAndWhole)
{
    WriteSmallImage("sleeper.exr");
    const QString opened = ImageProject("opened.qmb", Path("sleeper.exr").toUtf8());
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString two = ProjectFile("two.qmb", {});
    LaySlowStudio();
    const QByteArray request =
        QByteArray(GetParam().request).replace("TWO", two.toUtf8());
    QProcess host;
    QByteArray output = StartHost(host,
                                  "init 15 TestHost 1.0\n"
                                  "show\n"
                                  "canvas open " + opened.toUtf8() + "\n"
                                  "echo opening\n",
                                  "\nopening\n");
    // The request is sent once the studio has begun the open.
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: open begins"}, 1, 60000)) << Log().constData();
    output += FinishHost(host, request + "\nsave\nexit\nquit\n");
    const QByteArray saved = SavedProject(output);
    ASSERT_FALSE(saved.isEmpty()) << output.constData();
    EXPECT_FALSE(saved.contains("sleeper.exr")) << saved.constData();
    QFile twoFile(two);
    ASSERT_TRUE(twoFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(NodeCount(saved), GetParam().hostsTwoLights ? NodeCount(twoFile.readAll()) : 1)
        << saved.constData();
    EXPECT_TRUE(ProgramEnds());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    const QByteArray log = Log();
    EXPECT_FALSE(log.contains("Invalid LightID")) << log.constData();
    EXPECT_TRUE(RequestAfter("open", GetParam().logged)) << log.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, OpenWhileTheHostAsksTest,
    ::testing::Values(OpenCase{"NewProject", "new 1", "ZARIM_MSG_NEW_PROJECT", false},
                      OpenCase{"LoadProject", "load-file TWO", "ZARIM_MSG_LOAD_PROJECT", true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// A host's death gives up only the waits of its own request, and what a request began is left
// whole.

// The user opens a project of four image lights while a host's request waits to be taken; that
// host is killed during the open: the user's open keeps all four pictures.
TEST_F(HostSessionTest, UsersOpenKeepsItsPicturesWhenAWaitingRequestsHostDies)
{
    const QString four = FourPictureProject("four.qmb");
    LaySlowStudio();
    QProcess dying;
    StartHost(dying,
              "init 15 TestHost 1.0\nshow\ncanvas open " + four.toUtf8() + "\necho opening\n",
              "\nopening\n");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: open begins"}, 1, 60000)) << Log().constData();
    dying.write("echo asking\nrunning\n");
    QByteArray asking;
    while (!asking.contains("asking\n") && dying.waitForReadyRead(60000))
        asking += dying.readAllStandardOutput();
    ASSERT_TRUE(asking.contains("asking\n")) << asking.constData();
    // The request is sent and taken by the polling thread while the open reads the pictures.
    QThread::msleep(1000);
    KillAndFindFourPictures(dying, four);
    EXPECT_TRUE(ProgramEnds());
    ExpectNoPictureLost();
}

// A host killed a second into its own load of four image lights: the project afterwards is the
// one it asked for, whole, or the one before it; never some of its pictures, and no box.
TEST_F(HostSessionTest, HostKilledDuringItsLoadLeavesTheProjectWholeOrAsItWas)
{
    const QString four = FourPictureProject("four.qmb");
    LaySlowStudio();
    QProcess dying;
    const QByteArray first = StartHost(dying,
                                       "init 15 TestHost 1.0\nshow\nnew 1\nsave\n"
                                       "echo loading\nload-file " + four.toUtf8() + "\n",
                                       "\nloading\n");
    const int nodesBefore = NodeCount(SavedProject(first));
    ASSERT_GE(nodesBefore, 0) << first.constData();
    QThread::msleep(1000);
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    const QByteArray output = Session("init 15 TestHost 1.0\nsave\nexit\nquit\n");
    const QByteArray saved = SavedProject(output);
    ASSERT_FALSE(saved.isEmpty()) << output.constData();
    const bool whole = NodeCount(saved) == FileNodeCount(four) && PictureCount(saved) == 4;
    const bool before = NodeCount(saved) == nodesBefore && PictureCount(saved) == 0;
    EXPECT_TRUE(whole || before) << saved.constData();
    EXPECT_TRUE(ProgramEnds());
    ExpectNoPictureLost();
}

// A hidden studio whose host was killed while the GUI thread was busy, and a second host that
// connects before the GUI thread is free: the studio stays for the second host, which is
// answered.
TEST_F(HostSessionTest, HiddenStudioStaysForAHostThatConnectedAfterTheFirstDied)
{
    QProcess first;
    StartHost(first, "init 15 TestHost 1.0\ncanvas busy 10000\necho busy\n", "\nbusy\n");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: busy for"}, 1, 30000)) << Log().constData();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    // The watch finds no host for two seconds while the GUI thread is still busy.
    ASSERT_TRUE(WaitForLogLines(
        {"No host has held the link for two seconds: the host has gone"}, 1, 60000))
        << Log().constData();
    ASSERT_EQ(CountLogLines({"CanvasStudio: no longer busy"}), 0) << Log().constData();
    const QByteArray output =
        Session("init 15 TestHost 1.0\nrunning\nexit\nquit\n");
    EXPECT_NE(WithoutCallbacks(output).find("init -> ZARIM_OK\nrunning -> ZARIM_OK true\n"
                                            "exit -> ZARIM_OK"),
              std::string::npos)
        << output.constData();
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(CountLogLines({"the host has gone while the window is hidden: quitting"}), 0)
        << Log().constData();
}

class SlaveStartTest : public HostSessionTest
{
protected:
    // Starts the studio program in slave mode on a project whose background is slow to read
    // (or on the project given), from a copy whose temporary folder is "tmp", and waits until
    // its request end runs.
    void StartSlave(QString project = QString())
    {
        if (project.isEmpty())
        {
            WriteSmallImage("sleeper.exr");
            project = ImageProject("slave.qmb", Path("sleeper.exr").toUtf8());
        }
        LaySlowStudio(QFileInfo(LUMERIN5_PROGRAM).path());
        ASSERT_TRUE(QDir().mkpath(Path("tmp")));
        QProcessEnvironment environment = m_environment;
        environment.insert("TMPDIR", Path("tmp"));
        // The canvas control pipe names the program to the fixture, which ends it after a
        // failure.
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_program.start(Path("slow/bin/Lumerin5"), {"slave", project});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        const QString lock = QProcessEnvironment::systemEnvironment().value("XDG_RUNTIME_DIR") +
                             "/ZARIMSharedMemoryRunningMutexR2";
        QElapsedTimer clock;
        clock.start();
        while (!LockHeld(lock) && clock.elapsed() < 60000)
            QThread::msleep(20);
        ASSERT_TRUE(LockHeld(lock));
    }

    static bool LockHeld(const QString& path)
    {
        const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    QProcess m_program;
};

// Show, a new project and a project load sent while the slave program starts are answered once
// it has started, in order: the start-up project loads once, no light is lost to an id error,
// and the project saved is the one loaded last.
TEST_F(SlaveStartTest, RequestsDuringTheStartComeAfterIt)
{
    StartSlave();
    const QString two = ProjectFile("two.qmb", {});
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "show\n"
                                      "new 1\n"
                                      "load-file " + two.toUtf8() + "\n"
                                      "save\n"
                                      "exit\n"
                                      "quit\n");
    const std::string text = WithoutCallbacks(output);
    EXPECT_NE(text.find("init -> ZARIM_OK\nshow -> ZARIM_OK\nnew -> ZARIM_OK\n"
                        "load-file -> ZARIM_OK\nsave -> ZARIM_OK ["),
              std::string::npos)
        << text;
    QFile twoFile(two);
    ASSERT_TRUE(twoFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(NodeCount(SavedProject(output)), NodeCount(twoFile.readAll())) << text;
    EXPECT_TRUE(m_program.waitForFinished(30000));
    const QByteArray log = Log();
    EXPECT_FALSE(log.contains("Invalid LightID")) << log.constData();
    EXPECT_EQ(log.count("Starting Up Glowvex"), 1) << log.constData();
    // The start-up project, then the host's.
    EXPECT_EQ(log.count("Project Dump"), 2) << log.constData();
}

// The host's exit during the slave start ends the program as soon as the start is over, by its
// own shut-down, not the exit's grace time; no folder for a parked project is left behind.
TEST_F(SlaveStartTest, ExitDuringTheStartEndsTheProgramPromptly)
{
    StartSlave();
    const QString two = ProjectFile("two.qmb", {});
    const QByteArray output = Session("init 15 TestHost 1.0\n"
                                      "load-file " + two.toUtf8() + "\n"
                                      "exit\n"
                                      "quit\n");
    EXPECT_TRUE(output.contains("exit -> ZARIM_OK")) << output.constData();
    ASSERT_TRUE(m_program.waitForFinished(30000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    // Not cut short by the exit's grace time.
    const QByteArray errors = m_program.readAllStandardError();
    EXPECT_FALSE(errors.contains("Shut-down did not end in time")) << errors.constData();
    EXPECT_EQ(QDir(Path("tmp")).entryList({"Lumerin5-*"}, QDir::Dirs), QStringList());
}

// The user's slave studio opens a project of four image lights; the host that connects during
// the start is killed after it sent Show: the start keeps all four pictures.
TEST_F(SlaveStartTest, StartKeepsItsPicturesWhenTheHostIsKilled)
{
    const QString four = FourPictureProject("four.qmb");
    StartSlave(four);
    QProcess dying;
    // Initialise and Show are answered once the start is over.
    StartHost(dying, "echo starting\ninit 15 TestHost 1.0\nshow\n", "\nstarting\n");
    QThread::msleep(1500);
    KillAndFindFourPictures(dying, four);
    EXPECT_TRUE(m_program.waitForFinished(30000));
    ExpectNoPictureLost();
}

// A slave studio that its host hid, and the host then killed: the window comes back with the
// user's work, and the studio stays.
TEST_F(SlaveStartTest, HiddenSlaveWindowIsShownAgainWhenItsHostDies)
{
    StartSlave(ProjectFile("two.qmb", {}));
    QProcess dying;
    StartHost(dying, "init 15 TestHost 1.0\nshow\nhide\nvisible\necho hidden\n",
              "\nhidden\n");
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    // The window comes back when the host's end is noticed, or sooner with a box about a
    // notification the dead host could not take (an error box shows its hidden window).
    QElapsedTimer clock;
    clock.start();
    auto shown = [this] {
        const QByteArray log = Log();
        return log.contains("the host has gone while the window is hidden: shown again") ||
               log.contains("ErrorDlg: Connection Error: Failed to send");
    };
    while (!shown() && clock.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_TRUE(shown()) << Log().constData();
    const QByteArray output = Session("init 15 TestHost 1.0\nvisible\nsave\nexit\nquit\n");
    EXPECT_NE(WithoutCallbacks(output).find("visible -> ZARIM_OK true\n"), std::string::npos)
        << output.constData();
    EXPECT_EQ(NodeCount(SavedProject(output)), 2) << output.constData();
    EXPECT_TRUE(m_program.waitForFinished(30000));
}
} // namespace

// A host and the user take turns: while a dialog or the production render waits for the user,
// every host request is answered at once; what would change the project is refused.
namespace
{
class TurnsTest : public HostSessionTest
{
protected:
    void StartHost(QProcess& host)
    {
        host.setProcessEnvironment(m_environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(HOSTSIM, {m_strLibrary});
        ASSERT_TRUE(host.waitForStarted(10000));
    }

    // Sends the lines to the host, then an echo, and waits up to ms for the echo: the host's
    // output in between, empty when the wait ran out. elapsed, when given, is how long it took.
    QByteArray Ask(QProcess& host, const QByteArray& lines, int ms = 60000,
                   qint64* elapsed = nullptr)
    {
        const QByteArray marker = "answered-" + QByteArray::number(++m_nAsked) + ".";
        QElapsedTimer clock;
        clock.start();
        host.write(lines + "\necho " + marker + "\n");
        QByteArray output;
        while (!output.contains(marker + "\n") && clock.elapsed() < ms &&
               host.state() == QProcess::Running)
        {
            host.waitForReadyRead(20);
            output += host.readAllStandardOutput();
        }
        if (elapsed)
            *elapsed = clock.elapsed();
        return output.contains(marker + "\n") ? output : QByteArray();
    }

    // Waits up to a minute for the canvas command's report ("CanvasStudio: NAME... opened
    // ..."); the report from "opened" on.
    QByteArray Opened(const QByteArray& name) const
    {
        const QByteArray start = "CanvasStudio: " + name;
        EXPECT_TRUE(WaitForLogLines({start, " opened "}, 1, 60000)) << Log().constData();
        QByteArray last;
        for (const QByteArray& line : Log().split('\n'))
            if (line.contains(start) && line.contains(" opened "))
                last = line.mid(line.indexOf(" opened ") + 1);
        return last;
    }

    void Quit(QProcess& host)
    {
        host.write("quit\n");
        host.closeWriteChannel();
        EXPECT_TRUE(host.waitForFinished(60000));
    }

    int m_nAsked = 0;
};

// Far less than any wait for a user, and than the old wait for the production render; far more
// than a request takes on a loaded machine.
constexpr qint64 kPromptMs = 10000;

// The user's Save As: while its file dialog is open the host's new project is refused, and the
// file chosen holds the user's project.
TEST_F(TurnsTest, SaveAsFileDialogKeepsTheUsersProjectFromTheHostsNewProject)
{
    QProcess host;
    StartHost(host);
    ASSERT_FALSE(Ask(host, "init 15 TestHost 1.0\nshow\ncanvas lights 3").isEmpty());
    // The canvas command runs on its own time: the lights are there once a save holds them.
    QByteArray before;
    QElapsedTimer clock;
    clock.start();
    while (NodeCount(before = SavedProject(Ask(host, "save"))) < 4 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(NodeCount(before), 4) << before.constData();
    Canvas("action Save Project As");
    ASSERT_TRUE(Opened("action Save Project As").startsWith("opened QFileDialog"))
        << Log().constData();
    qint64 elapsed = 0;
    const QByteArray refused = Ask(host, "new 1", kPromptMs, &elapsed);
    EXPECT_TRUE(refused.contains("new -> ZARIM_CANNOT_DO_FUNCTION_NOW")) << refused.constData();
    EXPECT_LT(elapsed, kPromptMs);
    Canvas("choose " + Path("user.qmb").toUtf8());
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: chose"}, 1, 60000)) << Log().constData();
    // Written once the dialog's loop has ended.
    clock.restart();
    while (!QFile::exists(Path("user.qmb")) && clock.elapsed() < 60000)
        QThread::msleep(50);
    const QByteArray after = SavedProject(Ask(host, "save"));
    EXPECT_EQ(NodeCount(after), NodeCount(before)) << after.constData();
    QFile file(Path("user.qmb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(NodeCount(file.readAll()), NodeCount(before));
    EXPECT_TRUE(Ask(host, "exit").contains("exit -> ZARIM_OK"));
    Quit(host);
    EXPECT_TRUE(ProgramEnds());
}

// The production render started from the menu: the host's requests are answered while it
// renders, its new project refused, and its exit ends the program.
TEST_F(TurnsTest, ProductionRenderFromTheMenuAnswersTheHostAtOnce)
{
    QProcess host;
    StartHost(host);
    ASSERT_FALSE(Ask(host, "init 15 TestHost 1.0\nshow\n"
                           "settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
                           "render_parameter_override,pr_env_size,16000;pr_output_filename," +
                               Path("menu.exr").toUtf8() +
                               "</ZARIMSetting></ZARIMSettings>")
                     .isEmpty());
    Canvas("action Render Production DIDO");
    ASSERT_TRUE(Opened("action Render Production DIDO").startsWith("opened CProductionRenderDlg"))
        << Log().constData();
    Canvas("renderdialog");
    ASSERT_TRUE(WaitForLogLines({"running job", "Production Render, 16000 x 8000"}, 1, 120000))
        << Log().constData();
    const struct
    {
        const char* request;
        const char* answer;
    } requests[] = {{"visible", "visible -> ZARIM_OK true"},
                    {"new 1", "new -> ZARIM_CANNOT_DO_FUNCTION_NOW"},
                    {"exit", "exit -> ZARIM_OK"}};
    for (const auto& r : requests)
    {
        SCOPED_TRACE(r.request);
        qint64 elapsed = 0;
        const QByteArray answer = Ask(host, r.request, kPromptMs, &elapsed);
        EXPECT_TRUE(answer.contains(r.answer)) << answer.constData();
        EXPECT_LT(elapsed, kPromptMs);
    }
    Quit(host);
    EXPECT_TRUE(ProgramEnds());
    EXPECT_FALSE(QFile::exists(Path("menu.exr")));
}

// Project Assets open, its host gone: the next host's Initialise and Exit are answered at once,
// and the exit ends the program.
TEST_F(TurnsTest, ProjectAssetsOpenWhileANewHostInitialisesAndExits)
{
    QProcess first;
    StartHost(first);
    ASSERT_FALSE(Ask(first, "init 15 TestHost 1.0\nshow").isEmpty());
    Canvas("action Manage File Links");
    ASSERT_TRUE(Opened("action Manage File Links").startsWith("opened CProjectAssetsDlg"))
        << Log().constData();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));

    QProcess second;
    StartHost(second);
    for (const char* request : {"init 15 OtherHost 1.0", "exit"})
    {
        SCOPED_TRACE(request);
        qint64 elapsed = 0;
        const QByteArray answer = Ask(second, request, kPromptMs, &elapsed);
        EXPECT_TRUE(answer.contains(" -> ZARIM_OK")) << answer.constData();
        EXPECT_LT(elapsed, kPromptMs);
    }
    Quit(second);
    EXPECT_TRUE(ProgramEnds());
    EXPECT_EQ(CountLogLines({"\"Project Assets\" closed as cancelled"}), 1) << Log().constData();
}

// A host killed while its project load waits for the user's open: its load is not carried out,
// and the next host finds the project the user opened.
TEST_F(TurnsTest, LoadOfAHostThatDiedWhileItWaitedIsNotCarriedOut)
{
    WriteSmallImage("sleeper.exr");
    const QString opened = ImageProject("opened.qmb", Path("sleeper.exr").toUtf8());
    QFile openedFile(opened);
    ASSERT_TRUE(openedFile.open(QIODevice::ReadOnly));
    const int openedNodes = NodeCount(openedFile.readAll());
    const QString two = ProjectFile("two.qmb", {});
    QFile twoFile(two);
    ASSERT_TRUE(twoFile.open(QIODevice::ReadOnly));
    ASSERT_NE(NodeCount(twoFile.readAll()), openedNodes);
    LaySlowStudio();

    QProcess dying;
    StartHost(dying);
    ASSERT_FALSE(Ask(dying, "init 15 TestHost 1.0\nshow").isEmpty());
    Canvas("open " + opened.toUtf8());
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: open begins"}, 1, 60000)) << Log().constData();
    dying.write("load-file " + two.toUtf8() + "\n");
    ASSERT_TRUE(dying.waitForBytesWritten(10000));
    // The load reaches the studio, which is still opening the user's project (its picture
    // takes 3 seconds), and waits there.
    QThread::msleep(1000);
    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: open done"}, 1, 60000)) << Log().constData();

    const QByteArray output = Session("init 15 TestHost 1.0\nsave\nexit\nquit\n");
    EXPECT_EQ(NodeCount(SavedProject(output)), openedNodes) << output.constData();
    EXPECT_TRUE(ProgramEnds());
    EXPECT_FALSE(Log().contains("ZARIM_MSG_LOAD_PROJECT")) << Log().constData();
    EXPECT_EQ(CountLogLines({"has gone before it was answered: not carried out"}), 1)
        << Log().constData();
}

// A dialog, question or light choice the user has open: the host's Hide is refused like a change,
// its Show answered, and its new project refused before and after them both; the dialog still
// waits for the user, and closed as cancelled it leaves the user's project as it was.
struct PersonsDialogCase
{
    const char* command;
    const char* opened;
};

class HiddenDialogTest : public TurnsTest, public ::testing::WithParamInterface<PersonsDialogCase>
{
};

TEST_P(HiddenDialogTest, HostsHideNeitherEndsTheDialogNorLetsItsNewProjectIn)
{
    const PersonsDialogCase& dialog = GetParam();
    QProcess host;
    StartHost(host);
    ASSERT_FALSE(Ask(host, "init 15 TestHost 1.0\nshow\ncanvas lights 2").isEmpty());
    QByteArray before;
    QElapsedTimer clock;
    clock.start();
    while (NodeCount(before = SavedProject(Ask(host, "save"))) < 3 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(NodeCount(before), 3) << before.constData();
    Canvas(dialog.command);
    ASSERT_TRUE(Opened(dialog.command).startsWith(QByteArray("opened ") + dialog.opened))
        << Log().constData();

    const struct
    {
        const char* request;
        const char* answer;
    } requests[] = {{"hide", "hide -> ZARIM_CANNOT_DO_FUNCTION_NOW"},
                    {"new 1", "new -> ZARIM_CANNOT_DO_FUNCTION_NOW"},
                    {"visible", "visible -> ZARIM_OK true"},
                    {"show", "show -> ZARIM_OK"},
                    {"new 1", "new -> ZARIM_CANNOT_DO_FUNCTION_NOW"}};
    for (const auto& r : requests)
    {
        SCOPED_TRACE(r.request);
        qint64 elapsed = 0;
        const QByteArray answer = Ask(host, r.request, kPromptMs, &elapsed);
        EXPECT_TRUE(answer.contains(r.answer)) << answer.constData();
        EXPECT_LT(elapsed, kPromptMs);
    }
    Canvas("modal");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: modal "}, 1, 60000)) << Log().constData();
    EXPECT_EQ(CountLogLines({QByteArray("CanvasStudio: modal ") + dialog.opened}), 1)
        << Log().constData();
    Canvas("cancel");
    Canvas("modal");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: modal "}, 2, 60000)) << Log().constData();
    EXPECT_EQ(CountLogLines({"CanvasStudio: modal none"}), 1) << Log().constData();
    EXPECT_EQ(SavedProject(Ask(host, "save")), before);
    EXPECT_TRUE(Ask(host, "exit").contains("exit -> ZARIM_OK"));
    Quit(host);
    EXPECT_TRUE(ProgramEnds());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, HiddenDialogTest,
    ::testing::Values(PersonsDialogCase{"action Preferences", "CApplicationProperties"},
                      PersonsDialogCase{"action New Project", "CErrorDialog"},
                      PersonsDialogCase{"pick", "CLightListSelectionDlg"}),
    [](const ::testing::TestParamInfo<PersonsDialogCase>& info) {
        return std::string(info.param.opened).substr(1);
    });

// A light dragged on the canvas: while the mouse button is held the host's background and Hide
// are refused, and the drag ends where the user lets go; then the host's turn is back.
TEST_F(TurnsTest, CanvasDragUnderWayKeepsTheHostsBackgroundOut)
{
    WriteSmallImage("sky.exr");
    const QByteArray background = "background " + Path("sky.exr").toUtf8();
    QProcess host;
    StartHost(host);
    ASSERT_FALSE(Ask(host, "init 15 TestHost 1.0\nshow\ncanvas lights 1").isEmpty());
    QElapsedTimer clock;
    clock.start();
    while (NodeCount(SavedProject(Ask(host, "save"))) < 2 && clock.elapsed() < 60000)
        QThread::msleep(100);
    Canvas("canvaspress");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: canvas pressed"}, 1, 60000)) << Log().constData();
    for (const QByteArray& request : {background, QByteArray("hide")})
    {
        SCOPED_TRACE(request.constData());
        qint64 elapsed = 0;
        const QByteArray answer = Ask(host, request, kPromptMs, &elapsed);
        EXPECT_TRUE(answer.contains(" -> ZARIM_CANNOT_DO_FUNCTION_NOW")) << answer.constData();
        EXPECT_LT(elapsed, kPromptMs);
    }
    Canvas("canvasrelease");
    // From the middle of the map to three quarters across (longitude 90 degrees) and a quarter
    // down (latitude 45 degrees).
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: dragged light at "}, 1, 60000))
        << Log().constData();
    EXPECT_EQ(CountLogLines({"CanvasStudio: dragged light at longitude 1.5708 latitude 0.7854"}),
              1)
        << Log().constData();
    const QByteArray answer = Ask(host, background);
    EXPECT_TRUE(answer.contains("background -> ZARIM_OK")) << answer.constData();
    EXPECT_TRUE(Ask(host, "exit").contains("exit -> ZARIM_OK"));
    Quit(host);
    EXPECT_TRUE(ProgramEnds());
}

// A host's two projects loaded one after the other, the first naming a model the renderer takes
// seconds to read: the renderer ends with the second's model, and the project keeps it.
TEST_F(TurnsTest, ProjectsLoadedOneAfterTheOtherEndWithTheLastOnesModel)
{
    const QByteArray large = Path("large.obj").toUtf8();
    ASSERT_TRUE(WriteGridModel(large.toStdString(), 700));
    const QByteArray small = Path("small.obj").toUtf8();
    ASSERT_TRUE(WriteGridModel(small.toStdString(), 2));
    QProcess host;
    StartHost(host);
    const QByteArray made = SavedProject(Ask(host, "init 15 TestHost 1.0\nshow\nnew 1\nsave"));
    const QByteArray open = "<glowvexmodel>";
    const int from = made.indexOf(open);
    const int to = made.indexOf("</glowvexmodel>", from);
    ASSERT_TRUE(from >= 0 && to > from) << made.constData();
    const auto naming = [&](const char* name, const QByteArray& model) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(made.left(from + open.size()) + model + made.mid(to));
        return file.fileName().toUtf8();
    };
    const QByteArray first = naming("first.qmb", large);
    const QByteArray second = naming("second.qmb", small);
    Canvas("models");
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: models followed"}, 1, 60000))
        << Log().constData();

    const QByteArray loads = Ask(host, "load-file " + first + "\nload-file " + second);
    EXPECT_EQ(loads.count("load-file -> ZARIM_OK"), 2) << loads.constData();
    ASSERT_TRUE(WaitForLogLines({"CanvasStudio: renderer loaded " + small}, 1, 120000))
        << Log().constData();
    QByteArray last;
    for (const QByteArray& line : Log().split('\n'))
        if (line.contains("CanvasStudio: renderer "))
            last = line;
    EXPECT_TRUE(last.endsWith("CanvasStudio: renderer loaded " + small)) << Log().constData();
    const QByteArray saved = SavedProject(Ask(host, "save"));
    EXPECT_TRUE(saved.contains(open + small + "</glowvexmodel>")) << saved.constData();
    EXPECT_TRUE(Ask(host, "exit").contains("exit -> ZARIM_OK"));
    Quit(host);
    EXPECT_TRUE(ProgramEnds());
}

} // namespace
