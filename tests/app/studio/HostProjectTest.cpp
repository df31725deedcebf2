// The host's project requests against the person's work, end to end: hostsim drives the real
// connection library, which starts the studio program (driven through its canvas pipe) under
// offscreen.
#include "HostedStudioTest.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{
class HostProjectTest : public HostedStudioTest
{
protected:
    // The host leaves; a studio that is still there goes with the test, its log printed after
    // a failure.
    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "The program's log:\n%s\n", Log().constData());
        m_host.write("quit\n");
        m_host.closeWriteChannel();
        if (!m_host.waitForFinished(30000))
            m_host.kill();
        QElapsedTimer clock;
        clock.start();
        while (ProgramId() != 0 && clock.elapsed() < 20000)
            QThread::msleep(50);
        if (const qint64 program = ProgramId())
        {
            ADD_FAILURE() << "the studio did not end";
            kill(static_cast<pid_t>(program), SIGKILL);
        }
    }

    // Sends the lines to the host, then an echo, and waits up to a minute for the echo: the
    // host's output in between, empty when the wait ran out.
    QByteArray Ask(const QByteArray& lines)
    {
        const QByteArray marker = "answered-" + QByteArray::number(++m_nAsked) + ".";
        m_host.write(lines + "\necho " + marker + "\n");
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        while (!output.contains(marker + "\n") && clock.elapsed() < 60000 &&
               m_host.state() == QProcess::Running)
        {
            m_host.waitForReadyRead(20);
            output += m_host.readAllStandardOutput();
        }
        return output.contains(marker + "\n") ? output : QByteArray();
    }

    // Waits up to a minute for the canvas command's report ("CanvasStudio: NAME opened ...");
    // the report from "opened" on, empty when none came.
    QByteArray Opened(const QByteArray& name) const
    {
        const QByteArray start = "CanvasStudio: " + name + " ";
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000)
        {
            for (const QByteArray& line : Log().split('\n'))
                if (line.contains(start + "opened "))
                    return line.mid(line.indexOf(start) + start.size());
            QThread::msleep(50);
        }
        return QByteArray();
    }

    // The project text of the last "save" of the host's output.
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

    // The number of light nodes a project text says it holds; -1 when it says none.
    static int NodeCount(const QByteArray& text)
    {
        const QByteArray tag = "<nodecount>";
        const int at = text.indexOf(tag);
        return at < 0 ? -1 : text.mid(at + tag.size()).split('<').front().toInt();
    }

    int m_nAsked = 0;
};

// The person's new light, then the host's background: the person's New Project still asks
// whether to save the changes.
TEST_F(HostProjectTest, HostsBackgroundKeepsThePersonsUnsavedChanges)
{
    const std::string sky = Path("sky.exr").toStdString();
    {
        auto out = OIIO::ImageOutput::create(sky);
        ASSERT_TRUE(out);
        const std::vector<float> pixels(8 * 4 * 3, 0.5f);
        ASSERT_TRUE(out->open(sky, OIIO::ImageSpec(8, 4, 3, OIIO::TypeDesc::FLOAT)));
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        ASSERT_TRUE(out->close());
    }
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\nshow\nnew 1").contains("new -> ZARIM_OK"));
    Canvas("lights 1");
    // The canvas command runs on its own time: the light is there once a save holds it.
    QElapsedTimer clock;
    clock.start();
    while (NodeCount(SavedProject(Ask("save"))) < 2 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(NodeCount(SavedProject(Ask("save"))), 2);
    ASSERT_TRUE(
        Ask("background " + Path("sky.exr").toUtf8()).contains("background -> ZARIM_OK"));

    Canvas("action New Project");
    const QByteArray opened = Opened("action New Project");
    EXPECT_TRUE(opened.startsWith("opened CErrorDialog")) << opened.constData();
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

// A project the host loads into the hidden studio before its first show is what the host's save
// gives back, before the show as after it.
TEST_F(HostProjectTest, SaveBeforeTheFirstShowGivesTheParkedProjectAsLoaded)
{
    const QByteArray project = PROJECT_CORPUS "/v26-two-lights.qmb";
    const QByteArray before = SavedProject(Ask("init 15 TestHost 1.0\nload-file " + project +
                                               "\nsave"));
    const QByteArray after = SavedProject(Ask("show\nsave"));
    EXPECT_EQ(NodeCount(after), 2) << after.constData();
    // The render view's camera, which the view sets once it exists at the show, aside: the
    // texts are the same line for line.
    const auto lines = [](const QByteArray& text) {
        const int from = text.indexOf("<cameramatrix>");
        const int to = text.indexOf("</cameramatrix>");
        QList<QByteArray> kept = (from < 0 || to < from ? text : text.left(from) + text.mid(to))
                                     .split('\n');
        kept.removeAll("<glowvexcameraid>-1</glowvexcameraid>");
        kept.removeAll("<glowvexcameraid>0</glowvexcameraid>");
        return kept;
    };
    const QList<QByteArray> saved = lines(before);
    const QList<QByteArray> shown = lines(after);
    ASSERT_EQ(saved.size(), shown.size());
    for (int i = 0; i < saved.size(); ++i)
        ASSERT_EQ(saved[i], shown[i]) << "line " << i;
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}
} // namespace
