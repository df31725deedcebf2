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

#include <algorithm>
#include <cmath>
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

    // Waits up to a minute for a log line that contains the text.
    bool Logged(const QByteArray& text) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!Log().contains(text))
        {
            if (clock.elapsed() > 60000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The lines of a project text's camera block.
    static QByteArray CameraBlock(const QByteArray& text)
    {
        const int from = text.indexOf("<cameramatrix>");
        const int to = text.indexOf("</cameramatrix>");
        return from < 0 || to < from ? QByteArray() : text.mid(from, to - from);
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
    // The camera the project names, 0, is not in the default model: the show turns the view to
    // the free camera, which takes the project's camera, seen at the 400 x 300 picture's aspect.
    // Otherwise, the camera with its lens too, the texts are the same line for line.
    EXPECT_TRUE(after.contains("<aspect>1.33333337</aspect>"));
    const auto lines = [](const QByteArray& text) {
        QList<QByteArray> kept = text.split('\n');
        kept.removeAll("<glowvexcameraid>-1</glowvexcameraid>");
        kept.removeAll("<glowvexcameraid>0</glowvexcameraid>");
        kept.removeAll("<aspect>1.00000000</aspect>");
        kept.removeAll("<aspect>1.33333337</aspect>");
        return kept;
    };
    const QList<QByteArray> saved = lines(before);
    const QList<QByteArray> shown = lines(after);
    ASSERT_EQ(saved.size(), shown.size());
    for (int i = 0; i < saved.size(); ++i)
        ASSERT_EQ(saved[i], shown[i]) << "line " << i;
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}
// A project's camera with a film-back pan, loaded, shown and saved with no camera move, comes
// back as the file has it: matrix, aperture, film back, focal length and aspect.
TEST_F(HostProjectTest, AProjectsCameraComesBackFromLoadShowAndSave)
{
    QFile corpus(PROJECT_CORPUS "/v26-two-lights.qmb");
    ASSERT_TRUE(corpus.open(QIODevice::ReadOnly));
    QByteArray text = corpus.readAll();
    text.replace("<filmbackx>0.00000000</filmbackx>", "<filmbackx>-0.20750000</filmbackx>");
    text.replace("<filmbacky>0.00000000</filmbacky>", "<filmbacky>0.21030000</filmbacky>");
    text.replace("<glowvexcameraid>0</glowvexcameraid>", "<glowvexcameraid>-1</glowvexcameraid>");
    // The 400 x 300 picture's own aspect, which a save stores.
    text.replace("<aspect>1.00000000</aspect>", "<aspect>1.33333337</aspect>");
    const QByteArray camera = CameraBlock(text);
    ASSERT_TRUE(camera.contains("<filmbackx>-0.20750000</filmbackx>"));
    {
        QFile file(Path("panned.qmb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\nload-file " + Path("panned.qmb").toUtf8())
                    .contains("load-file -> ZARIM_OK"));
    Canvas("models");
    ASSERT_TRUE(Logged("CanvasStudio: models followed"));
    ASSERT_TRUE(Ask("show").contains("show -> ZARIM_OK"));
    // The view takes the project's camera once the renderer's model load has ended (this
    // studio has no default model beside it: the load fails, and the view keeps no model).
    ASSERT_TRUE(Logged("CanvasStudio: renderer "));
    EXPECT_EQ(CameraBlock(SavedProject(Ask("save"))), camera);
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

// A host's background is shown at once, with no edit by the person: the canvas shows the
// picture and the host's next live map carries it.
TEST_F(HostProjectTest, AHostsBackgroundIsShownAtOnce)
{
    const std::string red = Path("red.exr").toStdString();
    {
        auto out = OIIO::ImageOutput::create(red);
        ASSERT_TRUE(out);
        std::vector<float> pixels;
        for (int i = 0; i < 16 * 8; ++i)
            pixels.insert(pixels.end(), {0.8f, 0.05f, 0.05f});
        ASSERT_TRUE(out->open(red, OIIO::ImageSpec(16, 8, 3, OIIO::TypeDesc::FLOAT)));
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        ASSERT_TRUE(out->close());
    }
    // A project without the default gradient: no deletion redraws anything.
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));
    QByteArray output = Ask("background " + Path("red.exr").toUtf8());
    ASSERT_TRUE(output.contains("background -> ZARIM_OK")) << output.constData();
    output = output.mid(output.indexOf("background -> ZARIM_OK"));

    // The sums of the live maps after the request, until one carries the picture: the map's
    // 646 x 323 pixels of (0.8, 0.05, 0.05, 1), less the first pixel's red and green.
    const double pixels = 646.0 * 323.0;
    const double expected = pixels * (0.8 + 0.05 + 0.05 + 1.0) - 0.85;
    const QByteArray mark = "cb LiveUpdateRaw 646 323 sum ";
    std::vector<double> sums;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 &&
           std::none_of(sums.begin(), sums.end(), [&](double sum) {
               return std::fabs(sum - expected) < 0.01 * expected;
           }))
    {
        output += Ask("waitfor 1000 " + mark);
        sums.clear();
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(mark))
                sums.push_back(line.mid(mark.size()).toDouble());
    }
    EXPECT_TRUE(std::any_of(sums.begin(), sums.end(), [&](double sum) {
        return std::fabs(sum - expected) < 0.01 * expected;
    })) << output.constData();

    // The canvas: red wherever the map shows.
    const QString grab = Path("canvas.png");
    Canvas("grab canvas " + grab.toUtf8());
    ASSERT_TRUE(Logged("CanvasStudio: grabbed " + grab.toUtf8())) << Log().constData();
    auto in = OIIO::ImageInput::open(grab.toStdString());
    ASSERT_TRUE(in);
    const OIIO::ImageSpec spec = in->spec();
    ASSERT_GE(spec.nchannels, 3);
    std::vector<unsigned char> canvas(spec.image_pixels() * spec.nchannels);
    ASSERT_TRUE(in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, canvas.data()));
    int reds = 0;
    for (size_t at = 0; at < canvas.size(); at += spec.nchannels)
        reds += canvas[at] > 150 && canvas[at + 1] < canvas[at] / 2 &&
                canvas[at + 2] < canvas[at] / 2;
    EXPECT_GT(reds, spec.width * spec.height / 3);
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}
} // namespace
