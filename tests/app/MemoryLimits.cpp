// The studio program under a memory limit (ulimit -v), as a user of its own, with the update
// check on and off: it ends its start with status 71 and the reason, or runs its event loop
// (the canvas takes its first picture, the update check fails into the log, a host is
// answered) and quits when the host asks. Never an abort, never a fault.
#include "ClosedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Backstop for a studio that neither ends nor shows that it runs, and for the host: far beyond
// what a start takes on a busy machine; the outcome never depends on it.
constexpr qint64 kBackstopMs = 180000;

// Gives up the superuser's rights for user; as any other user, stays itself.
bool BecomeUser(uid_t user)
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0;
}

class MemoryLimitStudio : public ::testing::Test
{
protected:
    // The studio's folders and settings, with the update check on or off.
    void Prepare(bool updateCheck)
    {
        // The superuser's test folder is its own: the user gets a folder of its own in /tmp.
        ASSERT_TRUE(m_folder.isValid());
        m_user = geteuid() == 0 ? static_cast<uid_t>(1700000000u + static_cast<unsigned>(getpid()))
                                : geteuid();
        const QString folder = m_folder.path();
        {
            QSettings settings(folder + "/config/Tessmoor/LumerinV5.conf", QSettings::IniFormat);
            settings.setValue("UpdateServer", QString("https://127.0.0.1:%1").arg(ClosedPort()));
            settings.setValue("GlCheckForUpdates", updateCheck ? 1 : 0);
        }
        QDir(folder).mkpath("runtime");
        QFile::setPermissions(folder + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_LEVEL",
                                     "ZARIM_TEMPRENDER_DIR", "OCIO"})
            environment.remove(variable);
        for (const char* variable : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(variable, folder);
        environment.insert("XDG_CONFIG_HOME", folder + "/config");
        environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
        environment.insert("ZARIM_LOG_FILE", folder + "/program.log");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const QString& variable : environment.toStringList())
            m_vecVariables.push_back(variable.toLocal8Bit());
        if (geteuid() == 0)
        {
            QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                               QDirIterator::Subdirectories);
            ASSERT_EQ(chown(folder.toLocal8Bit().constData(), m_user, m_user), 0);
            while (files.hasNext())
                ASSERT_EQ(lchown(files.next().toLocal8Bit().constData(), m_user, m_user), 0);
        }
    }

    QString Path(const char* name) const { return m_folder.path() + "/" + name; }

    QByteArray Read(const char* name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts program with arguments as the user, under limit (bytes, 0: none), its standard
    // error into the pipe's end told (-1: the test's) and its output into the file output.
    pid_t Spawn(const std::vector<QByteArray>& arguments, rlim_t limit, int told,
                const char* output)
    {
        std::vector<char*> argv;
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        std::vector<char*> environment;
        for (const QByteArray& variable : m_vecVariables)
            environment.push_back(const_cast<char*>(variable.constData()));
        environment.push_back(nullptr);
        const QByteArray outputPath = Path(output).toLocal8Bit();
        const pid_t child = fork();
        if (child != 0)
            return child;
        const rlimit bytes = {limit, limit};
        const int out = open(outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0 && dup2(out, STDOUT_FILENO) == STDOUT_FILENO &&
            (told < 0 || dup2(told, STDERR_FILENO) == STDERR_FILENO) &&
            (limit == 0 || setrlimit(RLIMIT_AS, &bytes) == 0) && BecomeUser(m_user))
            execve(argv[0], argv.data(), environment.data());
        _exit(3);
    }

    // Starts the studio under the limit: it either runs (its event loop takes a host, which has
    // it quit, and it ends with 0) or ends its start with 71 and the reason, which names more
    // than the limit as what the start takes.
    void ExpectRunsOrEndsItsStartWithAReason(int megabytes, bool updateCheck);

    QTemporaryDir m_folder{"/tmp/lumerin-memory-XXXXXX"};
    uid_t m_user = 0;
    std::vector<QByteArray> m_vecVariables;
};

void MemoryLimitStudio::ExpectRunsOrEndsItsStartWithAReason(int megabytes, bool updateCheck)
{
    QFile::remove(Path("program.log"));
    int told[2] = {-1, -1};
    ASSERT_EQ(pipe2(told, O_CLOEXEC | O_NONBLOCK), 0);
    const pid_t studio = Spawn({LUMERIN5_PROGRAM, "slave"}, rlim_t(megabytes) << 20, told[1],
                               "studio.out");
    ASSERT_GT(studio, 0);
    close(told[1]);

    // It runs once the canvas has taken its first picture, shown or told that there is no
    // memory for it, and the update check, where on, has failed into the log.
    const auto running = [this, updateCheck] {
        const QByteArray log = Read("program.log");
        return log.contains("CHdrCanvas::RenderComplete - not a live update") &&
               (!updateCheck || log.contains("Failed to get update information from server"));
    };
    QByteArray error;
    int status = 0;
    pid_t ended = 0;
    bool ran = false;
    QElapsedTimer clock;
    clock.start();
    while (ended == 0 && !(ran = running()) && clock.elapsed() < kBackstopMs)
    {
        char chunk[4096];
        for (ssize_t got; (got = read(told[0], chunk, sizeof chunk)) > 0;)
            error.append(chunk, static_cast<int>(got));
        ended = waitpid(studio, &status, WNOHANG);
        if (ended == 0)
            QThread::msleep(100);
    }
    if (ran)
    {
        // A host reaches it and asks it to quit; it ends as a studio the host quits does.
        QFile script(Path("host.txt"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("init 15 TestHost 1.0\nexit\nquit\n");
        script.close();
        ASSERT_EQ(chown(Path("host.txt").toLocal8Bit().constData(), m_user, m_user), 0);
        const pid_t host = Spawn({HOSTSIM, CONNECTION_LIBRARY, Path("host.txt").toLocal8Bit()},
                                 0, -1, "host.out");
        ASSERT_GT(host, 0);
        int hostStatus = 0;
        clock.restart();
        pid_t hostEnded = 0;
        while ((hostEnded = waitpid(host, &hostStatus, WNOHANG)) == 0 &&
               clock.elapsed() < kBackstopMs)
            QThread::msleep(100);
        if (hostEnded == 0)
        {
            kill(host, SIGKILL);
            waitpid(host, &hostStatus, 0);
        }
        const QByteArray answers = Read("host.out");
        EXPECT_TRUE(answers.contains("init -> ZARIM_OK")) << answers.constData();
        EXPECT_TRUE(answers.contains("exit -> ZARIM_OK")) << answers.constData();
        clock.restart();
        while ((ended = waitpid(studio, &status, WNOHANG)) == 0 && clock.elapsed() < kBackstopMs)
            QThread::msleep(100);
    }
    if (ended == 0)
    {
        kill(studio, SIGKILL);
        ASSERT_EQ(waitpid(studio, &status, 0), studio);
    }
    char chunk[4096];
    for (ssize_t got; (got = read(told[0], chunk, sizeof chunk)) > 0;)
        error.append(chunk, static_cast<int>(got));
    close(told[0]);
    ASSERT_NE(ended, 0) << (ran ? "did not quit when the host asked: "
                                : "neither ended nor ran its event loop: ")
                        << error.constData() << Read("program.log").constData();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": "
                                   << error.constData() << Read("program.log").constData();
    if (ran)
    {
        EXPECT_EQ(WEXITSTATUS(status), 0) << error.constData();
        return;
    }
    EXPECT_EQ(WEXITSTATUS(status), 71) << error.constData();
    EXPECT_TRUE(error.contains("Lumerin5 cannot start: ")) << error.constData();
    const QRegularExpressionMatch takes =
        QRegularExpression("the start takes (\\d+) MB").match(QString::fromLocal8Bit(error));
    if (takes.hasMatch())
    {
        EXPECT_GT(takes.captured(1).toInt(), megabytes) << error.constData();
    }
}

// The limit in MB and whether the update check is on.
using LimitCase = std::tuple<int, bool>;

class MemoryLimitTest : public MemoryLimitStudio, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(MemoryLimitTest, TheStudioRunsOrEndsItsStartWithAReason)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(std::get<1>(GetParam())));
    ExpectRunsOrEndsItsStartWithAReason(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

// Around the address space the libraries' own start-up takes, before the program's: every
// start runs or ends with its reason, none with a signal inside a library.
TEST_F(MemoryLimitStudio, NearTheLibrariesOwnStartItRunsOrEndsWithAReason)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than these limits";
#endif
    ASSERT_NO_FATAL_FAILURE(Prepare(false));
    for (int megabytes = 460; megabytes <= 540; megabytes += 10)
    {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        ExpectRunsOrEndsItsStartWithAReason(megabytes, false);
    }
}

// A sanitizer's shadow memory takes more address space than these limits allow.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimitTest,
                         ::testing::Combine(::testing::Values(1000, 1100, 1200, 1400, 2000),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::to_string(std::get<0>(info.param)) + "MB" +
                                    (std::get<1>(info.param) ? "UpdateCheckOn"
                                                             : "UpdateCheckOff");
                         });
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MemoryLimitTest);
#endif
} // namespace
