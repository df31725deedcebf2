// A host's Exit ends the studio program promptly, whatever it is doing: hostsim drives the real
// connection library, which starts the studio program (the real controller, driven through the
// canvas control pipe) under offscreen.
#include "HostedStudioTest.h"
#include "../GridModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegExp>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// From the answer to the Exit until the program is gone: what the program must keep to, with
// room for a loaded two-core machine.
constexpr qint64 kEndMs = 5000;

class HostExitTest : public HostedStudioTest
{
protected:
    // The program's log after a failure; a program still running goes with the test.
    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "The program's log:\n%s\n", Log().constData());
        if (const qint64 program = ProgramId())
            kill(static_cast<pid_t>(program), SIGKILL);
        m_host.write("quit\n");
        m_host.closeWriteChannel();
        if (!m_host.waitForFinished(30000))
            m_host.kill();
    }

    // Waits up to ms milliseconds for a line of the log that holds every one of the texts.
    bool WaitForLogLine(const std::vector<QByteArray>& texts, int ms) const
    {
        QElapsedTimer clock;
        clock.start();
        do
        {
            for (const QByteArray& line : Log().split('\n'))
                if (std::all_of(texts.begin(), texts.end(),
                                [&line](const QByteArray& text) { return line.contains(text); }))
                    return true;
            QThread::msleep(50);
        } while (clock.elapsed() < ms);
        return false;
    }

    // Sends the request and waits up to a minute for its answer line ("NAME -> ..."); empty when
    // none came.
    QByteArray Ask(const QByteArray& request)
    {
        const QByteArray mark = request.split(' ').front() + " -> ";
        m_host.write(request + "\n");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000)
        {
            for (const QByteArray& line : m_output.split('\n'))
                if (line.startsWith(mark) && m_output.contains(line + "\n"))
                {
                    m_output = m_output.mid(m_output.indexOf(line + "\n") + line.size() + 1);
                    return line;
                }
            m_host.waitForReadyRead(20);
            m_output += m_host.readAllStandardOutput();
        }
        return QByteArray();
    }

    // Sends the host's Exit: the milliseconds from its answer until the program has gone, -1
    // when it was not answered or the program did not go within 20 seconds.
    qint64 ExitMs()
    {
        if (Ask("exit") != "exit -> ZARIM_OK")
            return -1;
        QElapsedTimer clock;
        clock.start();
        while (ProgramId() != 0 && clock.elapsed() < 20000)
            QThread::msleep(20);
        return ProgramId() == 0 ? clock.elapsed() : -1;
    }

    // Every file below the test's folder, as paths relative to it.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(m_folder.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_folder.path()).relativeFilePath(it.next());
        return files;
    }

    QByteArray m_output;
};

// The person's production render under way when the host exits: it ends as cancelled, with no
// error box; neither the map nor a temporary of it is left; the program ends at once, not when
// the render would have ended.
TEST_F(HostExitTest, ExitDuringAProductionRenderCancelsItAndEndsTheProgram)
{
    ASSERT_EQ(Ask("init 15 TestHost 1.0"), "init -> ZARIM_OK");
    ASSERT_EQ(Ask("show"), "show -> ZARIM_OK");
    ASSERT_EQ(Ask("settings <?xml version=\"1.0\"?><ZARIMSettings><ZARIMSetting>"
                  "render_parameter_override,pr_env_size,16000;pr_output_filename," +
                  Path("map.exr").toUtf8() + "</ZARIMSetting></ZARIMSettings>"),
              "settings -> ZARIM_OK");
    Canvas("action Render Production DIDO");
    ASSERT_TRUE(WaitForLogLine({"action Render Production DIDO opened CProductionRenderDlg"},
                               60000));
    Canvas("renderdialog");
    ASSERT_TRUE(WaitForLogLine({"running job", "Production Render, 16000 x 8000"}, 120000));
    ASSERT_TRUE(WaitForLogLine({":JobStarted"}, 120000));
    const QStringList before = Files();

    const qint64 ms = ExitMs();
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, kEndMs);
    EXPECT_FALSE(Log().contains("Failed to write file"));
    EXPECT_TRUE(Log().contains("the host's exit: production render cancelled"));
    const QStringList after = Files().filter(QRegExp("map|PD-TMP"));
    EXPECT_TRUE(after.isEmpty()) << after.join(" ").toStdString() << "\nbefore the exit: "
                                 << before.join(" ").toStdString();
}

// A host's project naming a large model, and the host's Exit right after it: the renderer's
// read of the model, which cannot be stopped, does not hold up the program's end.
TEST_F(HostExitTest, ExitDuringTheReadOfALargeModelEndsTheProgramPromptly)
{
    const QByteArray model = Path("large.obj").toUtf8();
    ASSERT_TRUE(WriteGridModel(model.toStdString(), 700));
    QFile source(PROJECT_CORPUS "/v26-two-lights.qmb");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray empty = "<glowvexmodel></glowvexmodel>";
    QByteArray project = source.readAll();
    ASSERT_TRUE(project.contains(empty));
    project.replace(empty, "<glowvexmodel>" + model + "</glowvexmodel>");
    QFile file(Path("large.qmb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project);
    file.close();

    ASSERT_EQ(Ask("init 15 TestHost 1.0"), "init -> ZARIM_OK");
    ASSERT_EQ(Ask("show"), "show -> ZARIM_OK");
    Canvas("models");
    ASSERT_TRUE(WaitForLogLine({"CanvasStudio: models followed"}, 60000));
    ASSERT_EQ(Ask("load-file " + file.fileName().toUtf8()), "load-file -> ZARIM_OK");
    const qint64 ms = ExitMs();
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, kEndMs);
    // The read was still under way when the program ended.
    EXPECT_FALSE(Log().contains("CanvasStudio: renderer "));
}
} // namespace
