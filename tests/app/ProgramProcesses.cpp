// The program Lumerin5 started as a process: the maintenance argument, the start modes, a
// failed start-up, and a grab of the main window under Xvfb.
#include "ClosedPort.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath("data");
        QDir(m_folder.path()).mkpath("runtime");
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner);
        m_environment.insert("XDG_DATA_HOME", Path("data"));
        m_environment.insert("XDG_RUNTIME_DIR", Path("runtime"));
        m_environment.insert("ZARIM_LOG_FILE", Path("program.log"));
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_LEVEL",
                                     "ZARIM_TEMPRENDER_DIR", "OCIO"})
            m_environment.remove(variable);
    }

    // A program the test killed had no orderly close: its blocks go with the test.
    void TearDown() override
    {
        for (const QString& block : Blocks())
            QFile::remove("/dev/shm/" + block);
    }

    QString Path(const char* name) const { return m_folder.path() + "/" + name; }

    // ".<device>-<inode>" of this test's lock folder, as the channel's object names carry it.
    QString FolderIdentity() const
    {
        struct stat folder;
        if (stat(Path("runtime").toLocal8Bit().constData(), &folder) != 0)
            return QString();
        char identity[40];
        std::snprintf(identity, sizeof identity, ".%llx-%llx",
                      static_cast<unsigned long long>(folder.st_dev),
                      static_cast<unsigned long long>(folder.st_ino));
        return identity;
    }

    QString ChannelKey() const
    {
        QFile keyFile(Path("runtime") + "/ZARIMChannelKey");
        return keyFile.open(QIODevice::ReadOnly) ? QString(keyFile.readAll().trimmed())
                                                 : QString();
    }

    // The shared-memory blocks of this test's lock folder. The channel key tells them from
    // those of an earlier folder that had the same inode.
    QStringList Blocks() const
    {
        if (FolderIdentity().isEmpty())
            return {};
        const QString key = ChannelKey();
        return QDir("/dev/shm").entryList(
            {QString("ZARIM*") + FolderIdentity() + "." + (key.isEmpty() ? "*" : key)},
            QDir::Files | QDir::System);
    }

    // Whether some process holds the lock file of that name in the lock folder.
    bool LockHeld(const char* name) const
    {
        const int fd = open((Path("runtime") + "/" + name).toLocal8Bit().constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    // Waits up to 60 seconds for the program's request end to hold its running lock.
    bool RequestEndRuns() const
    {
        QElapsedTimer clock;
        clock.start();
        while (!LockHeld("ZARIMSharedMemoryRunningMutexR2") && clock.elapsed() < 60000)
            QThread::msleep(50);
        return LockHeld("ZARIMSharedMemoryRunningMutexR2");
    }

    bool WaitForLog(const QByteArray& text) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!Log().contains(text) && clock.elapsed() < 60000)
            QThread::msleep(50);
        return Log().contains(text);
    }

    void Start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(m_environment);
        process.start(LUMERIN5_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Runs to the end; the exit code.
    int Run(const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess process;
        Start(process, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitCode();
    }

    // The environment as execve takes it, one "NAME=value" a variable.
    std::vector<QByteArray> ProgramEnvironment() const
    {
        std::vector<QByteArray> variables;
        for (const QString& variable : m_environment.toStringList())
            variables.push_back(variable.toLocal8Bit());
        return variables;
    }

    QByteArray Log() const
    {
        QFile file(Path("program.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(ProgramTest, RemoveSettingsKeepsUserKeysAndIgnoresFurtherArguments)
{
    {
        QSettings settings("Tessmoor", "LumerinV5");
        settings.setValue("UserPreset1Name", "mine");
        settings.setValue("GlOnTop", 1u);
        settings.setValue("userLower", 2u);
    }
    QByteArray output;
    EXPECT_EQ(Run({"removesettings", "live"}, &output), 0);
    EXPECT_EQ(output, QByteArray("Lumerin settings removed!"));
    QSettings settings("Tessmoor", "LumerinV5");
    EXPECT_EQ(settings.allKeys(), QStringList({"UserPreset1Name"}));
    EXPECT_EQ(settings.value("UserPreset1Name").toString(), "mine");
}

struct ModeCase
{
    const char* name;
    QStringList arguments;
    // With no usable lock folder only the host-linked modes fail.
    bool hostLinked;
};

class StartModeTest : public ProgramTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(StartModeTest, OnlyHostLinkedModesNeedTheHostLink)
{
    const ModeCase& c = GetParam();
    m_environment.insert("XDG_RUNTIME_DIR", "relative/folder");
    QProcess process;
    Start(process, c.arguments);
    QByteArray output;
    while (!output.contains("-------------\n\n") && process.waitForReadyRead(20000))
        output += process.readAllStandardOutput();
    QByteArray expected = "QT argument count: " + QByteArray::number(c.arguments.size() + 1) +
                          "\nArg 0: " + QByteArray(LUMERIN5_PROGRAM) + "\n";
    for (int index = 0; index < c.arguments.size(); ++index)
        expected += "Arg " + QByteArray::number(index + 1) + ": " + c.arguments[index].toLatin1() +
                    "\n";
    EXPECT_TRUE(output.startsWith(expected + "-------------\n\n")) << output.constData();
    if (c.hostLinked)
    {
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 255);
        EXPECT_TRUE(Log().contains("MainUI Startup Failed, shutting down"));
    }
    else
    {
        EXPECT_FALSE(process.waitForFinished(1500));
        process.kill();
        process.waitForFinished(5000);
        EXPECT_FALSE(Log().contains("MainUI Startup Failed"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartModeTest,
    ::testing::Values(ModeCase{"Live", {"live"}, true},
                      ModeCase{"LiveIgnoresPath", {"live", "scene.qmb"}, true},
                      ModeCase{"Slave", {"slave"}, true},
                      ModeCase{"SlaveWithProject", {"slave", "scene.qmb"}, true},
                      ModeCase{"CapitalisedLiveIsAProject", {"Live"}, false},
                      ModeCase{"ProjectPath", {"scene.qmb"}, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(ProgramTest, FailedStartupLeavesNoSharedMemory)
{
    // The request channel's control lock cannot be opened: the notification channel is already
    // set up when the start-up fails.
    ASSERT_TRUE(QDir(Path("runtime")).mkdir("ZARIMSharedMemoryMutex1"));
    EXPECT_EQ(Run({"slave"}), 255);
    EXPECT_TRUE(Log().contains("MainUI Startup Failed, shutting down"));

    const QStringList left = Blocks();
    EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
}

// A slave studio holds its lock folder's studio lock: a second slave or live start there says so
// and exits with -1 before it sets anything up.
TEST_F(ProgramTest, OneStudioServesTheHostsOfALockFolder)
{
    QProcess first;
    Start(first, {"slave"});
    ASSERT_TRUE(RequestEndRuns()) << Log().constData();
    EXPECT_TRUE(LockHeld("ZARIMStudioMutex"));
    for (const char* mode : {"slave", "live"})
    {
        QProcess second;
        Start(second, {mode});
        ASSERT_TRUE(second.waitForFinished(30000)) << mode;
        EXPECT_EQ(second.exitCode(), 255) << mode;
        EXPECT_TRUE(second.readAllStandardError().contains("Another studio serves the hosts of "))
            << mode;
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty()) << mode;
    }
    first.kill();
    first.waitForFinished(5000);
}

// Under a process limit (ulimit -u) too low for what the studio needs to start, met by a library
// as it loads (1) or, depending on how many threads the libraries start, by the start-up itself
// (3: the render managers alone keep three): a status of its own and the reason on stderr, never
// an abort. The limit binds a user other than the superuser: the program runs as one of its own.
TEST_F(ProgramTest, TooLowAProcessLimitEndsTheStartWithAStatusAndAReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run the program as a user of its own";
    const QByteArray program = LUMERIN5_PROGRAM;
    const std::vector<QByteArray> variables = ProgramEnvironment();
    std::vector<char*> environment;
    for (const QByteArray& variable : variables)
        environment.push_back(const_cast<char*>(variable.constData()));
    environment.push_back(nullptr);
    for (const rlim_t processes : {1, 3})
    {
        SCOPED_TRACE(processes);
        int told[2] = {-1, -1};
        ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const auto user = static_cast<uid_t>(1000000000u + static_cast<unsigned>(getpid()));
            const rlimit limit = {processes, processes};
            char* arguments[] = {const_cast<char*>(program.constData()), nullptr};
            if (dup2(told[1], STDERR_FILENO) == STDERR_FILENO &&
                setrlimit(RLIMIT_NPROC, &limit) == 0 && setgroups(0, nullptr) == 0 &&
                setgid(user) == 0 && setuid(user) == 0)
                execve(arguments[0], arguments, environment.data());
            _exit(3);
        }
        close(told[1]);
        // A program that started after all is ended after a minute.
        QByteArray error;
        char chunk[4096];
        QElapsedTimer clock;
        clock.start();
        pollfd pipe = {told[0], POLLIN, 0};
        for (;;)
        {
            if (clock.elapsed() >= 60000)
            {
                kill(child, SIGKILL);
                break;
            }
            if (poll(&pipe, 1, 1000) <= 0)
                continue;
            const ssize_t got = read(told[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            error.append(chunk, static_cast<int>(got));
        }
        close(told[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": "
                                       << error.constData();
        EXPECT_EQ(WEXITSTATUS(status), 71) << error.constData();
        EXPECT_TRUE(error.contains("Lumerin5 cannot start: the system made no thread: "
                                   "Resource temporarily unavailable (a process limit, ulimit "
                                   "-u, or a memory limit, ulimit -v, too low)"))
            << error.constData();
    }
}

struct LimitCase
{
    const char* name;
    int resource;
    rlim_t value;
    // The start mode, or none.
    const char* mode = nullptr;
};

// Under a process limit (ulimit -u) or a memory limit (ulimit -v), with the update check on, the
// studio either ends its start with status 71 and the reason, or runs its event loop: the check,
// sent to a port where nothing listens, fails into the log. Never an abort, never a hang. A
// studio a host starts also starts the host link's threads. The limits bind a user other than
// the superuser: the program runs as one of its own, which owns the test's folder.
TEST_F(ProgramTest, UnderAnyLimitWithTheUpdateCheckOnTheStudioRunsOrEndsWithAReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run the program as a user of its own";
    // The test's folder is the superuser's alone: the user gets a folder of its own in /tmp.
    QTemporaryDir own("/tmp/lumerin-limits-XXXXXX");
    ASSERT_TRUE(own.isValid());
    const QString folder = own.path();
    {
        QSettings settings(folder + "/config/Tessmoor/LumerinV5.conf", QSettings::IniFormat);
        settings.setValue("UpdateServer", QString("https://127.0.0.1:%1").arg(ClosedPort()));
    }
    for (const char* variable : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        m_environment.insert(variable, folder);
    m_environment.insert("XDG_CONFIG_HOME", folder + "/config");
    m_environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
    m_environment.insert("ZARIM_LOG_FILE", folder + "/program.log");
    const QByteArray program = LUMERIN5_PROGRAM;
    const std::vector<QByteArray> variables = ProgramEnvironment();
    std::vector<char*> environment;
    for (const QByteArray& variable : variables)
        environment.push_back(const_cast<char*>(variable.constData()));
    environment.push_back(nullptr);
    const auto log = [&folder] {
        QFile file(folder + "/program.log");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray failedCheck = "Failed to get update information from server";
    // A sanitizer's shadow memory takes more address space than the memory limit allows.
    const LimitCase cases[] = {
        {"ulimit -u 8", RLIMIT_NPROC, 8},
        {"ulimit -u 12", RLIMIT_NPROC, 12},
        {"ulimit -u 16", RLIMIT_NPROC, 16},
        {"ulimit -u 20", RLIMIT_NPROC, 20},
        {"ulimit -u 8, slave", RLIMIT_NPROC, 8, "slave"},
        {"ulimit -u 9, slave", RLIMIT_NPROC, 9, "slave"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        {"ulimit -v 1400000", RLIMIT_AS, rlim_t(1400000) * 1024},
#endif
    };
    for (const LimitCase& limited : cases)
    {
        SCOPED_TRACE(limited.name);
        const auto user = static_cast<uid_t>(1500000000u + static_cast<unsigned>(getpid()));
        for (const QString& name : QDir(folder).entryList({"program.log*"}))
            QFile::remove(folder + "/" + name);
        QDir(folder).mkpath("runtime");
        QFile::setPermissions(folder + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), user, user), 0);
        QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            ASSERT_EQ(lchown(files.next().toLocal8Bit().constData(), user, user), 0);
        int told[2] = {-1, -1};
        ASSERT_EQ(pipe2(told, O_CLOEXEC | O_NONBLOCK), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const rlimit limit = {limited.value, limited.value};
            char* arguments[] = {const_cast<char*>(program.constData()),
                                 const_cast<char*>(limited.mode), nullptr};
            if (dup2(told[1], STDERR_FILENO) == STDERR_FILENO &&
                setrlimit(limited.resource, &limit) == 0 && setgroups(0, nullptr) == 0 &&
                setgid(user) == 0 && setuid(user) == 0)
                execve(arguments[0], arguments, environment.data());
            _exit(3);
        }
        close(told[1]);
        QByteArray error;
        bool running = false;
        int status = 0;
        pid_t ended = 0;
        QElapsedTimer clock;
        clock.start();
        while (ended == 0 && !running && clock.elapsed() < 60000)
        {
            char chunk[4096];
            for (ssize_t got; (got = read(told[0], chunk, sizeof chunk)) > 0;)
                error.append(chunk, static_cast<int>(got));
            running = log().contains(failedCheck);
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0 && !running)
                QThread::msleep(100);
        }
        if (ended == 0)
        {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        close(told[0]);
        if (running)
            continue;
        ASSERT_NE(ended, 0) << "neither ended nor ran its event loop: " << error.constData()
                            << log().constData();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": "
                                       << error.constData();
        EXPECT_EQ(WEXITSTATUS(status), 71) << error.constData();
        EXPECT_TRUE(error.contains("Lumerin5 cannot start: ")) << error.constData();
    }
}

// A project named on the command line in a UTF-8 locale opens under its UTF-8 name.
TEST_F(ProgramTest, ProjectPathOnTheCommandLineIsTakenAsUtf8)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    m_environment.insert("LC_ALL", "C.UTF-8");
    const QString project =
        m_folder.path() + QString::fromUtf8("/Lumi\xc3\xa8re \xe6\x9d\xb1\xe4\xba\xac.Qmb");
    ASSERT_TRUE(QFile::copy(PROJECT_SAMPLE, project));
    QProcess process;
    Start(process, {project});
    QElapsedTimer clock;
    clock.start();
    while (!Log().contains("Project Dump") && !Log().contains("ErrorDlg") &&
           clock.elapsed() < 60000)
        QThread::msleep(50);
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(Log().contains("Project Dump")) << Log().constData();
    EXPECT_FALSE(Log().contains("Failed to load project")) << Log().constData();
}

// In slave mode the program runs before any host connects: what it would tell a host is
// dropped with a line in the log, not reported as a link failure.
TEST_F(ProgramTest, SlaveModeNotificationsBeforeAnyHostAreNoError)
{
    QProcess process;
    Start(process, {"slave"});
    const QByteArray dropped = "No host connected - not sent";
    QElapsedTimer clock;
    clock.start();
    while (!Log().contains(dropped) && clock.elapsed() < 30000)
        QThread::msleep(50);
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(Log().contains(dropped)) << Log().constData();
    EXPECT_FALSE(Log().contains("ErrorDlg: Connection Error")) << Log().constData();
}

#ifdef HOSTSIM
// One host session through the connection library; its output.
QByteArray HostSession(const QProcessEnvironment& environment, const QByteArray& script)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    // Its error output, and the program's that inherits it, go with the test's.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(HOSTSIM, {CONNECTION_LIBRARY});
    EXPECT_TRUE(host.waitForStarted(10000));
    host.write(script);
    host.closeWriteChannel();
    EXPECT_TRUE(host.waitForFinished(120000));
    const QByteArray output = host.readAllStandardOutput();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(host.exitCode(), 0) << output.constData();
    return output;
}

// A previous program still closing may hold the request end's running lock past the first try
// (5 s): the program takes it once it is let go, and a host then reaches that program.
TEST_F(ProgramTest, RequestEndRunsOnceAHolderLetsGoOfItsLockAfterTheFirstTry)
{
    const int holder = open(Path("runtime/ZARIMSharedMemoryRunningMutexR2").toLocal8Bit().constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    QElapsedTimer held;
    held.start();
    QProcess program;
    Start(program, {"slave"});
    EXPECT_TRUE(WaitForLog("MarkRunning - Failed to lock running mutex")) << Log().constData();
    while (held.elapsed() < 5500)
        QThread::msleep(50);
    close(holder);

    EXPECT_TRUE(RequestEndRuns()) << Log().constData();
    const QByteArray output = HostSession(m_environment, "init 15 TestHost 1.0\nexit\nquit\n");
    EXPECT_TRUE(output.contains("init -> ZARIM_OK\nexit -> ZARIM_OK")) << output.constData();
    EXPECT_TRUE(program.waitForFinished(30000));
}

// A second user of the machine: the unprivileged "nobody", whom a test running as root becomes.
bool OtherUser(uid_t& uid, gid_t& gid)
{
    if (geteuid() != 0)
        return false;
    const passwd* user = getpwnam("nobody");
    if (!user || user->pw_uid == 0)
        return false;
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

// Creates a shared-memory object of that name as the other user, readable by everyone.
bool CreateAs(uid_t uid, gid_t gid, const QString& object)
{
    const QByteArray name = "/" + object.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0)
    {
        const bool as = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
        const int fd = as ? shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0644) : -1;
        _exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct SquatCase
{
    const char* name;
    // The program starts (waiting for a host) before a host comes.
    bool programFirst;
};

class SquattedNamesTest : public ProgramTest, public ::testing::WithParamInterface<SquatCase>
{
protected:
    void TearDown() override
    {
        for (const QString& object : m_squatted)
            shm_unlink(("/" + object).toLocal8Bit().constData());
        ProgramTest::TearDown();
    }

    QStringList m_squatted;
};

// Another user who read the channel's names while a session ran creates both after it ended:
// the end that meets them takes a new key and the link works.
TEST_P(SquattedNamesTest, AnEndThatMeetsThemTakesANewKey)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!OtherUser(uid, gid))
        GTEST_SKIP() << "needs a second user: run as root on a machine with the user nobody";
    const QByteArray first = HostSession(m_environment, "init 15 TestHost 1.0\nexit\nquit\n");
    ASSERT_TRUE(first.contains("init -> ZARIM_OK")) << first.constData();
    QElapsedTimer clock;
    clock.start();
    while (!Blocks().isEmpty() && clock.elapsed() < 30000)
        QThread::msleep(50);
    const QString key = ChannelKey();
    ASSERT_FALSE(key.isEmpty());
    for (const char* block : {"ZARIMSharedMemory1", "ZARIMSharedMemory2"})
    {
        const QString object = QString("%1.%2%3.%4").arg(block).arg(geteuid()).arg(
            FolderIdentity(), key);
        ASSERT_TRUE(CreateAs(uid, gid, object)) << object.toStdString();
        m_squatted << object;
    }

    QProcess program;
    if (GetParam().programFirst)
    {
        Start(program, {"slave"});
        EXPECT_TRUE(RequestEndRuns()) << Log().constData();
    }
    const QByteArray output = HostSession(m_environment, "init 15 TestHost 1.0\nexit\nquit\n");
    EXPECT_TRUE(output.contains("init -> ZARIM_OK\nexit -> ZARIM_OK")) << output.constData();
    EXPECT_NE(ChannelKey(), key);
    for (const QString& object : m_squatted)
        EXPECT_TRUE(QFile::exists("/dev/shm/" + object)) << object.toStdString();
    if (program.state() != QProcess::NotRunning)
    {
        EXPECT_TRUE(program.waitForFinished(30000));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SquattedNamesTest,
    ::testing::Values(SquatCase{"HostFirst", false}, SquatCase{"ProgramFirst", true}),
    [](const ::testing::TestParamInfo<SquatCase>& info) { return info.param.name; });
#endif

TEST_F(ProgramTest, MainWindowUnderXvfbIsStyledWithItsMenus)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    m_environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start("xvfb-run", {"-a", "-s", "-screen 0 1280x800x24", MAINWINDOW_GRAB,
                               Path("grab.png")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();

    QImage grab(Path("grab.png"));
    ASSERT_FALSE(grab.isNull());
    EXPECT_GE(grab.width(), 600);
    // The menu bar across the top is #141414 with white titles; the window below is #1E1E1E.
    int bar = 0;
    int white = 0;
    for (int x = 0; x < grab.width(); ++x)
    {
        for (int y = 0; y < 20; ++y)
        {
            const QRgb pixel = grab.pixel(x, y) & 0xffffff;
            bar += pixel == 0x141414;
            white += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
        }
    }
    EXPECT_GT(bar, grab.width() * 10);
    EXPECT_GT(white, 30);
    int window = 0;
    for (int x = 0; x < grab.width(); ++x)
        window += (grab.pixel(x, grab.height() - 3) & 0xffffff) == 0x1e1e1e;
    EXPECT_GT(window, grab.width() / 4);
}
#ifdef HOSTSIM
TEST_F(ProgramTest, HostStartsTheProgramLiveAndShowsIt)
{
    QProcess host;
    host.setProcessEnvironment(m_environment);
    host.start(HOSTSIM, {CONNECTION_LIBRARY});
    ASSERT_TRUE(host.waitForStarted(10000));
    host.write("init 15 TestHost 1.0\nvisible\nshow\nvisible\nhide\nvisible\nexit\nquit\n");
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(60000));
    const QByteArray output = host.readAllStandardOutput();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_TRUE(output.contains("init -> ZARIM_OK\nvisible -> ZARIM_OK false\nshow -> ZARIM_OK\n"
                                "visible -> ZARIM_OK true\nhide -> ZARIM_OK\n"
                                "visible -> ZARIM_OK false\n"))
        << output.constData();
    EXPECT_TRUE(output.contains("exit -> ZARIM_OK")) << output.constData();
}
#endif
} // namespace
