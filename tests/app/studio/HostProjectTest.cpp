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
#include <functional>
#include <ostream>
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

    // A 16 x 8 picture of one colour, in the test's folder; its path.
    QByteArray WriteFlatImage(const char* name, float red, float green, float blue) const
    {
        const std::string path = Path(name).toStdString();
        auto out = OIIO::ImageOutput::create(path);
        EXPECT_TRUE(out);
        if (!out)
            return QByteArray();
        std::vector<float> pixels;
        for (int i = 0; i < 16 * 8; ++i)
            pixels.insert(pixels.end(), {red, green, blue});
        EXPECT_TRUE(out->open(path, OIIO::ImageSpec(16, 8, 3, OIIO::TypeDesc::FLOAT)));
        EXPECT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        EXPECT_TRUE(out->close());
        return QByteArray::fromStdString(path);
    }

    // The sum hostsim prints for a 646 x 323 live map of one opaque colour: every pixel's
    // channels, less the first pixel's red and green.
    static double FlatMapSum(float red, float green, float blue)
    {
        return 646.0 * 323.0 * (double(red) + green + blue + 1.0) - (double(red) + green);
    }

    // The sums of the 646 x 323 live maps in the host's output, in the order they came.
    static std::vector<double> MapSums(const QByteArray& output)
    {
        const QByteArray mark = "cb LiveUpdateRaw 646 323 sum ";
        std::vector<double> sums;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(mark))
                sums.push_back(line.mid(mark.size()).toDouble());
        return sums;
    }

    static bool Near(double sum, double expected) { return std::fabs(sum - expected) < 0.01 * expected; }

    // Waits until the studio's renders are done and every live map they made has reached the
    // host: an area light moved then is told to the host after them. The host's output.
    QByteArray Settled()
    {
        return Ask("canvas light\nwaitfor 10000 cb LightCreated\ncanvas settle\n"
                   "waitfor 90000 cb LightTransformed");
    }

    // Waits up to 30 s for a live map of the given sum after the output so far; the output.
    QByteArray WaitForMap(QByteArray output, double expected)
    {
        const auto carried = [&] {
            const std::vector<double> sums = MapSums(output);
            return std::any_of(sums.begin(), sums.end(),
                               [&](double sum) { return Near(sum, expected); });
        };
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && !carried())
            output += Ask("waitfor 1000 cb LiveUpdateRaw 646 323 sum ");
        EXPECT_TRUE(carried()) << output.constData();
        return output;
    }

    // The share of the canvas's grab, once its renders are done, whose 8-bit colour passes the
    // test; -1 when there is no grab.
    double CanvasShare(const std::function<bool(int, int, int)>& colour)
    {
        const QString grab = Path("canvas.png");
        Canvas("grab canvas " + grab.toUtf8());
        if (!Logged("CanvasStudio: grabbed " + grab.toUtf8()))
            return -1.0;
        auto in = OIIO::ImageInput::open(grab.toStdString());
        if (!in || in->spec().nchannels < 3)
            return -1.0;
        const OIIO::ImageSpec spec = in->spec();
        std::vector<unsigned char> canvas(spec.image_pixels() * spec.nchannels);
        if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, canvas.data()))
            return -1.0;
        int count = 0;
        for (size_t at = 0; at < canvas.size(); at += spec.nchannels)
            count += colour(canvas[at], canvas[at + 1], canvas[at + 2]);
        return double(count) / double(spec.image_pixels());
    }

    struct CCanvasMap
    {
        int m_nWidth = 0;
        int m_nHeight = 0;
        double m_dSum = -1.0;
    };

    // The canvas's composited map once the renders are done: its size and the sum of all its
    // channels; a sum of -1 when none was logged within a minute.
    CCanvasMap CanvasMap()
    {
        const QByteArray mark = "CanvasStudio: canvas map ";
        const int before = Log().count(mark);
        Canvas("canvasmap");
        QElapsedTimer clock;
        clock.start();
        QByteArray log;
        while ((log = Log()).count(mark) == before && clock.elapsed() < 60000)
            QThread::msleep(50);
        CCanvasMap map;
        const int at = log.lastIndexOf(mark);
        if (log.count(mark) == before || at < 0)
            return map;
        const QList<QByteArray> words = log.mid(at + mark.size()).split('\n').front().split(' ');
        if (words.size() == 4 && words[2] == "sum")
            map = {words[0].toInt(), words[1].toInt(), words[3].toDouble()};
        return map;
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
    Canvas("models");
    ASSERT_TRUE(Logged("CanvasStudio: models followed"));
    ASSERT_TRUE(Ask("show").contains("show -> ZARIM_OK"));
    // The view takes the project's camera once the renderer's read of the project's model has
    // ended; a save before that gives the camera as the file has it.
    ASSERT_TRUE(Logged("CanvasStudio: renderer "));
    const QByteArray after = SavedProject(Ask("save"));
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
    const QByteArray red = WriteFlatImage("red.exr", 0.8f, 0.05f, 0.05f);
    // A project without the default gradient: no deletion redraws anything.
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));
    QByteArray output = Ask("background " + red);
    ASSERT_TRUE(output.contains("background -> ZARIM_OK")) << output.constData();
    output = output.mid(output.indexOf("background -> ZARIM_OK"));

    // The live maps after the request, until one carries the picture.
    WaitForMap(output, FlatMapSum(0.8f, 0.05f, 0.05f));

    // The canvas: red wherever the map shows.
    EXPECT_GT(CanvasShare([](int r, int g, int b) { return r > 150 && g < r / 2 && b < r / 2; }),
              1.0 / 3.0);
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

// A second background on top of the first is drawn as the first was: the host's last live map
// holds both pictures, the canvas shows them, and Light Properties shows the second picture's
// light. The background's light blends by adding: the map is the sum of the two pictures, its
// alpha 1.
TEST_F(HostProjectTest, ASecondBackgroundIsDrawnOnTopOfTheFirst)
{
    const QByteArray red = WriteFlatImage("red.exr", 0.8f, 0.05f, 0.05f);
    const QByteArray blue = WriteFlatImage("blue.exr", 0.02f, 0.02f, 0.6f);
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));
    QByteArray output = Ask("background " + red);
    ASSERT_TRUE(output.contains("background -> ZARIM_OK")) << output.constData();
    WaitForMap(output.mid(output.indexOf("background -> ZARIM_OK")), FlatMapSum(0.8f, 0.05f, 0.05f));

    output = Ask("background " + blue);
    ASSERT_TRUE(output.contains("background -> ZARIM_OK")) << output.constData();
    output = output.mid(output.indexOf("background -> ZARIM_OK"));
    const double both = FlatMapSum(0.82f, 0.07f, 0.65f);
    output = WaitForMap(output, both);
    // Red and blue wherever the map shows, the blue of the first picture alone far lower.
    EXPECT_GT(CanvasShare([](int r, int g, int b) { return r > 150 && b > 120 && g < b / 2; }),
              1.0 / 3.0);
    Canvas("properties");
    ASSERT_TRUE(Logged("CanvasStudio: properties ")) << Log().constData();
    EXPECT_TRUE(Log().contains("CanvasStudio: properties light Picture Background image " + blue))
        << Log().constData();
    // No later map takes the second picture away.
    output += Settled();
    ASSERT_TRUE(output.contains("cb LightTransformed")) << output.constData();
    const std::vector<double> sums = MapSums(output);
    ASSERT_FALSE(sums.empty()) << output.constData();
    EXPECT_TRUE(Near(sums.back(), both)) << output.constData();
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

// Every way the open project gives way to another: the host's Show, loads before it and after
// it, the host's New Project and background, the person's Project > New and Open, with files
// that load whole, in part or not at all. The host sees the old project's map or the new
// project's, nothing between: no map of the project half made (none black) and, once the change
// has begun, none of the old project again.
struct CProjectChange
{
    const char* m_pName;
    // Host lines before the Show; without a request the Show is the change.
    const char* m_pBeforeShow;
    // The change: host lines, or "canvas ..." for the person's command. RED stands for a red
    // picture, FILE for a project of two lights, PART for the same file cut in its second
    // light (one light loads) and CUT for it cut in its first (refused whole).
    const char* m_pRequest;
    // The open project stays: the host keeps the map it had.
    bool m_bKeepsOld;
};

void PrintTo(const CProjectChange& change, std::ostream* out)
{
    *out << change.m_pName;
}

class HalfMadeProjectTest : public HostProjectTest, public ::testing::WithParamInterface<CProjectChange>
{
protected:
    // The project file, and the same cut in its second light (PART) and in its first (CUT).
    QByteArray Substituted(QByteArray text)
    {
        QFile source(PROJECT_CORPUS "/v26-two-lights.qmb");
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        const auto write = [this](const char* name, const QByteArray& bytes) {
            QFile file(Path(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            return Path(name).toUtf8();
        };
        if (text.contains("PART"))
            text.replace("PART", write("part.qmb", whole.left(whole.size() - 200)));
        if (text.contains("CUT"))
            text.replace("CUT",
                         write("cut.qmb", whole.left(whole.indexOf("<nodename>Sky Background"))));
        if (text.contains("RED"))
            text.replace("RED", WriteFlatImage("red.exr", 0.8f, 0.05f, 0.05f));
        return text.replace("FILE", PROJECT_CORPUS "/v26-two-lights.qmb");
    }

    // Closes the boxes the studio shows (a file that did not load whole says why).
    void CloseBoxes()
    {
        for (int box = 0; box < 5; ++box)
        {
            const int asked = Log().count("CanvasStudio: modal ");
            Canvas("modal");
            QElapsedTimer clock;
            clock.start();
            while (Log().count("CanvasStudio: modal ") == asked && clock.elapsed() < 60000)
                QThread::msleep(20);
            const QByteArray log = Log();
            if (log.mid(log.lastIndexOf("CanvasStudio: modal ")).startsWith("CanvasStudio: modal none"))
                return;
            Canvas("cancel");
        }
    }
};

TEST_P(HalfMadeProjectTest, HostSeesTheOldMapOrTheNewOne)
{
    const CProjectChange& change = GetParam();
    const QByteArray request = Substituted(change.m_pRequest);
    QByteArray output = Ask("init 15 TestHost 1.0\ncallbacks\n" +
                            Substituted(change.m_pBeforeShow) +
                            "show\ncanvas live 646\nwaitfor 30000 cb LiveUpdateRaw 646 323");
    ASSERT_TRUE(output.contains("show -> ZARIM_OK")) << output.constData();
    output += Settled();
    ASSERT_TRUE(output.contains("cb LightTransformed")) << output.constData();
    const std::vector<double> old = MapSums(output);
    if (!request.isEmpty())
    {
        ASSERT_FALSE(old.empty()) << output.constData();
        output = Ask(request);
        if (request.startsWith("canvas open "))
        {
            ASSERT_TRUE(Logged("CanvasStudio: open done")) << Log().constData();
        }
        else if (request.startsWith("canvas "))
        {
            // The start-up project has no unsaved changes: nothing asks first.
            ASSERT_EQ(Opened(request.mid(7)), "opened nothing");
        }
        else
        {
            ASSERT_TRUE(output.contains(" -> ZARIM_")) << output.constData();
        }
        output += Settled();
        ASSERT_TRUE(output.contains("cb LightTransformed")) << output.constData();
    }
    CloseBoxes();
    const std::vector<double> sums = MapSums(output);
    std::printf("%s: the host's maps", change.m_pName);
    for (const double sum : sums)
        std::printf(" %.0f", sum);
    std::printf("\n");
    if (change.m_bKeepsOld)
    {
        for (const double sum : sums)
            EXPECT_TRUE(Near(sum, old.back())) << sum << " against " << old.back();
    }
    else
    {
        ASSERT_FALSE(sums.empty()) << output.constData();
        EXPECT_GT(sums.back(), 0.01 * 646.0 * 323.0) << output.constData();
        for (const double sum : sums)
            EXPECT_TRUE(Near(sum, sums.back())) << sum << " against " << sums.back();
    }
    if (request.contains("red.exr"))
    {
        ASSERT_FALSE(sums.empty()) << output.constData();
        EXPECT_TRUE(Near(sums.back(), FlatMapSum(0.8f, 0.05f, 0.05f))) << output.constData();
    }
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HalfMadeProjectTest,
    ::testing::Values(CProjectChange{"Show", "", "", false},
                      CProjectChange{"HostLoadBeforeShow", "load-file FILE\n", "", false},
                      CProjectChange{"HostPartLoadBeforeShow", "load-file PART\n", "", false},
                      CProjectChange{"HostNewGradient", "", "new 1", false},
                      CProjectChange{"HostNewImage", "", "new 2 RED", false},
                      CProjectChange{"HostBackground", "", "background RED", false},
                      CProjectChange{"PersonsNew", "", "canvas action New Project", false},
                      CProjectChange{"HostLoad", "", "load-file FILE", false},
                      CProjectChange{"HostPartLoad", "", "load-file PART", false},
                      CProjectChange{"HostRefusedLoad", "", "load-file CUT", true},
                      CProjectChange{"PersonsOpen", "", "canvas open FILE", false},
                      CProjectChange{"PersonsPartOpen", "", "canvas open PART", false},
                      CProjectChange{"PersonsRefusedOpen", "", "canvas open CUT", true}),
    [](const ::testing::TestParamInfo<CProjectChange>& info) { return info.param.m_pName; });

// The project a new studio starts with, live through a host, has no undo step, as a new
// project's has none: the first Undo leaves its lights in the list and the host's map as it
// was, at the start and after the host's or the person's New Project.
class FirstUndoTest : public HostProjectTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // The light names of a project text, in order.
    static QList<QByteArray> LightNames(const QByteArray& text)
    {
        QList<QByteArray> names;
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("<nodename>"))
                names << line;
        return names;
    }
};

TEST_P(FirstUndoTest, LeavesTheProjectAsItStarted)
{
    QByteArray request = GetParam();
    request.replace("RED", WriteFlatImage("red.exr", 0.8f, 0.05f, 0.05f));
    QByteArray output = Ask("init 15 TestHost 1.0\ncallbacks\nshow\ncanvas live 646\n"
                            "waitfor 30000 cb LiveUpdateRaw 646 323" +
                            (request.isEmpty() ? QByteArray() : "\n" + request));
    ASSERT_TRUE(output.contains("show -> ZARIM_OK")) << output.constData();
    if (request.startsWith("canvas "))
    {
        ASSERT_EQ(Opened(request.mid(7)), "opened nothing");
    }
    output += Settled();
    const std::vector<double> before = MapSums(output);
    ASSERT_FALSE(before.empty()) << output.constData();
    const QList<QByteArray> lights = LightNames(SavedProject(Ask("save")));
    ASSERT_FALSE(lights.isEmpty());

    Canvas("action Undo");
    ASSERT_EQ(Opened("action Undo"), "opened nothing");
    output = Settled();
    // Each settling adds an area light of its own; the lights the project started with stay.
    const QList<QByteArray> after = LightNames(SavedProject(Ask("save")));
    for (const QByteArray& light : lights)
        EXPECT_TRUE(after.contains(light)) << light.constData();
    for (const double sum : MapSums(output))
        EXPECT_TRUE(Near(sum, before.back())) << sum << " against " << before.back();
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(Starts, FirstUndoTest,
                         ::testing::Values("", "new 1", "new 2 RED", "canvas action New Project"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.empty()                ? std::string("Start")
                                    : name == "new 1"           ? std::string("HostNewGradient")
                                    : name == "new 2 RED"       ? std::string("HostNewImage")
                                                                : std::string("PersonsNew");
                         });

// A project file cut off in its first light, loaded by the host or opened by the person, is
// refused whole: the open project keeps its lights and its modified mark (the person's New
// Project still asks whether to save), the host hears ZARIM_FAILED with the reason in the log,
// the person is told why in a box.
class FailedLoadTest : public HostProjectTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Closes the modal box the studio shows; false when none came within a minute.
    bool CloseBox()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000)
        {
            const int asked = Log().count("CanvasStudio: modal ");
            Canvas("modal");
            while (Log().count("CanvasStudio: modal ") == asked && clock.elapsed() < 60000)
                QThread::msleep(20);
            const QByteArray log = Log();
            const QByteArray last = log.mid(log.lastIndexOf("CanvasStudio: modal "));
            if (!last.startsWith("CanvasStudio: modal none"))
            {
                Canvas("cancel");
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
};

TEST_P(FailedLoadTest, KeepsTheLightsAndTheModifiedMark)
{
    const bool byHost = GetParam();
    QFile source(PROJECT_CORPUS "/v26-two-lights.qmb");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    QFile cut(Path("cut.qmb"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.indexOf("<nodename>Sky Background")));
    cut.close();

    // The default gradient and a new light: two lights, not saved.
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\nshow").contains("show -> ZARIM_OK"));
    Canvas("lights 1");
    QByteArray before;
    QElapsedTimer clock;
    clock.start();
    while (NodeCount(before = SavedProject(Ask("save"))) < 2 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(NodeCount(before), 2) << before.constData();

    if (byHost)
    {
        const QByteArray output = Ask("load-file " + Path("cut.qmb").toUtf8());
        EXPECT_TRUE(output.contains("load-file -> ZARIM_FAILED")) << output.constData();
        EXPECT_TRUE(Logged("ZARIM_MSG_LOAD_PROJECT: project refused, the open project kept: "
                           "Malformed project file. Light node data missing."))
            << Log().constData();
    }
    else
    {
        Canvas("open " + Path("cut.qmb").toUtf8());
        ASSERT_TRUE(Logged("CanvasStudio: open done")) << Log().constData();
        ASSERT_TRUE(CloseBox()) << Log().constData();
        const QByteArray log = Log();
        const QByteArray box = log.mid(log.indexOf("ErrorDlg: "));
        EXPECT_TRUE(box.startsWith("ErrorDlg: Failed to load project.")) << log.constData();
        EXPECT_TRUE(box.left(200).contains("Malformed project file. Light node data missing."))
            << log.constData();
    }
    EXPECT_EQ(SavedProject(Ask("save")), before);
    Canvas("action New Project");
    const QByteArray opened = Opened("action New Project");
    EXPECT_TRUE(opened.startsWith("opened CErrorDialog")) << opened.constData();
    Canvas("cancel");
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(Loaders, FailedLoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Host" : "Person");
                         });

// A project opened by the person (Project > Open), loaded by the host into the shown studio or
// loaded before the first show (opened as the start-up project is): Light Preview shows the
// current light's pixels without a click, not the black of no light.
class PreviewAfterLoadTest : public HostProjectTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PreviewAfterLoadTest, ShowsTheCurrentLight)
{
    const QByteArray how = GetParam();
    const QByteArray project = PROJECT_CORPUS "/v26-two-lights.qmb";
    const QByteArray before = how == "HostBeforeShow" ? "load-file " + project + "\n" : "";
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\n" + before + "show").contains("show -> ZARIM_OK"));
    if (how == "Host")
    {
        ASSERT_TRUE(Ask("load-file " + project).contains("load-file -> ZARIM_OK"));
    }
    if (how == "Person")
    {
        Canvas("open " + project);
        ASSERT_TRUE(Logged("CanvasStudio: open done")) << Log().constData();
    }
    const QString grab = Path("preview.png");
    Canvas("grab preview " + grab.toUtf8());
    ASSERT_TRUE(Logged("CanvasStudio: grabbed " + grab.toUtf8())) << Log().constData();
    auto in = OIIO::ImageInput::open(grab.toStdString());
    ASSERT_TRUE(in && in->spec().nchannels >= 3);
    const OIIO::ImageSpec spec = in->spec();
    std::vector<unsigned char> pixels(spec.image_pixels() * spec.nchannels);
    ASSERT_TRUE(in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, pixels.data()));
    // The preview is a square as high as the panel, on the panel's own grey (31, 31, 31): most
    // of the square is lit (the light over the checks of its transparent parts), none black.
    size_t lit = 0;
    for (size_t at = 0; at < pixels.size(); at += spec.nchannels)
        lit += std::max({pixels[at], pixels[at + 1], pixels[at + 2]}) > 40 ? 1 : 0;
    const size_t side = size_t(std::min(spec.width, spec.height));
    EXPECT_GT(lit, side * side / 2) << "of " << side << " x " << side;
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(Loaders, PreviewAfterLoadTest,
                         ::testing::Values("Person", "Host", "HostBeforeShow"));

// Host requests sent back to back, as a host script sends them, whatever they supersede on the
// way: the host's last live map and the canvas's map hold every light the project keeps. The
// backgrounds' pictures are flat and add up: each map is the hand sum of the pictures left (the
// same requests spaced out give that sum too).
struct CRequestBurst
{
    const char* m_pName;
    // One request a line; {A}, {B} and {C} stand for the three pictures.
    const char* m_pRequests;
    // The pictures the project keeps at the end.
    const char* m_pLeft;
};

void PrintTo(const CRequestBurst& burst, std::ostream* out)
{
    *out << burst.m_pName;
}

class RequestBurstTest : public HostProjectTest, public ::testing::WithParamInterface<CRequestBurst>
{
};

TEST_P(RequestBurstTest, EveryLightIsDrawn)
{
    const struct
    {
        char m_cName;
        float m_afColour[3];
    } pictures[] = {{'A', {0.5f, 0.02f, 0.02f}}, {'B', {0.02f, 0.4f, 0.02f}},
                    {'C', {0.02f, 0.02f, 0.3f}}};
    QByteArray requests = GetParam().m_pRequests;
    float left[3] = {0.0f, 0.0f, 0.0f};
    for (const auto& picture : pictures)
    {
        const char name[] = {picture.m_cName, '.', 'e', 'x', 'r', '\0'};
        const float* colour = picture.m_afColour;
        requests.replace(QByteArray("{") + picture.m_cName + "}",
                         WriteFlatImage(name, colour[0], colour[1], colour[2]));
        const int copies = QByteArray(GetParam().m_pLeft).count(picture.m_cName);
        for (int channel = 0; channel < 3; ++channel)
            left[channel] += float(copies) * colour[channel];
    }
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));

    // No pause between the requests.
    QByteArray output = Ask(requests);
    ASSERT_EQ(output.count(" -> ZARIM_OK"), requests.count('\n') + 1) << output.constData();
    const CCanvasMap canvas = CanvasMap();
    output += Settled();
    ASSERT_TRUE(output.contains("cb LightTransformed")) << output.constData();
    const std::vector<double> sums = MapSums(output);
    ASSERT_FALSE(sums.empty()) << output.constData();
    const double expected = FlatMapSum(left[0], left[1], left[2]);
    std::printf("%s: the host's last map %.0f, by hand %.0f\n", GetParam().m_pName, sums.back(),
                expected);
    EXPECT_TRUE(Near(sums.back(), expected)) << output.constData();
    const double pixels = double(canvas.m_nWidth) * canvas.m_nHeight;
    ASSERT_GT(pixels, 0.0) << Log().constData();
    EXPECT_TRUE(Near(canvas.m_dSum, pixels * (double(left[0]) + left[1] + left[2] + 1.0)))
        << "canvas map sum " << canvas.m_dSum << " over " << pixels << " pixels";
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RequestBurstTest,
    ::testing::Values(
        CRequestBurst{"ThreeBackgrounds", "background {A}\nbackground {B}\nbackground {C}", "ABC"},
        CRequestBurst{"FiveBackgrounds",
                      "background {A}\nbackground {B}\nbackground {C}\nbackground {A}\n"
                      "background {B}",
                      "ABCAB"},
        CRequestBurst{"NewGradientProjectBetween",
                      "background {A}\nbackground {B}\nnew 1\nbackground {C}\nbackground {A}\n"
                      "background {B}",
                      "CAB"},
        CRequestBurst{"NewImageProjectBetween",
                      "background {A}\nbackground {B}\nnew 2 {C}\nbackground {A}\n"
                      "background {B}",
                      "CAB"}),
    [](const ::testing::TestParamInfo<CRequestBurst>& info) { return info.param.m_pName; });

// Five lights made from the Create menu in one go are drawn as the same five made one at a time,
// each waited for: the canvas's map and the host's last live map are the same within 1%.
TEST_F(HostProjectTest, FiveLightsMadeInOneGoAreAllDrawn)
{
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));
    // One at a time: each light's renders are done before the next is made.
    CCanvasMap spacedCanvas;
    for (int i = 0; i < 5; ++i)
    {
        Canvas("lights 1");
        spacedCanvas = CanvasMap();
    }
    QByteArray output = Settled();
    std::vector<double> sums = MapSums(output);
    ASSERT_FALSE(sums.empty()) << output.constData();
    const double spaced = sums.back();

    ASSERT_TRUE(Ask("new 0").contains("new -> ZARIM_OK"));
    Canvas("lights 5");
    const CCanvasMap quickCanvas = CanvasMap();
    output = Settled();
    sums = MapSums(output);
    ASSERT_FALSE(sums.empty()) << output.constData();
    std::printf("five lights: the host's last map %.0f in one go, %.0f one at a time\n",
                sums.back(), spaced);
    EXPECT_TRUE(Near(sums.back(), spaced)) << output.constData();
    // The canvas's map follows the canvas's size, which a new project may change: its mean.
    const auto mean = [](const CCanvasMap& map) {
        return map.m_dSum / (double(map.m_nWidth) * map.m_nHeight);
    };
    ASSERT_GT(spacedCanvas.m_dSum, 0.0) << Log().constData();
    ASSERT_GT(quickCanvas.m_nWidth * quickCanvas.m_nHeight, 0) << Log().constData();
    EXPECT_TRUE(Near(mean(quickCanvas), mean(spacedCanvas)))
        << "canvas map mean " << mean(quickCanvas) << " against " << mean(spacedCanvas);
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

// A render of the whole map ends in the host's map whatever asked for it, also when the map is
// the one the host has already (the outbound queue skips a map equal to the last one sent): the
// host's last map after the request is the background's by hand.
struct CWholeMapRender
{
    const char* m_pName;
    // A host request, or a canvas command; {PICTURE} stands for a copy of the background's
    // picture, {MODEL} for a model file of one triangle.
    const char* m_pRequest;
    // What the request answers, or the canvas command logs, once it is done (a command that
    // logs nothing: empty).
    const char* m_pDone;
};

void PrintTo(const CWholeMapRender& render, std::ostream* out)
{
    *out << render.m_pName;
}

class WholeMapRenderTest : public HostProjectTest,
                           public ::testing::WithParamInterface<CWholeMapRender>
{
};

TEST_P(WholeMapRenderTest, SendsTheHostItsMap)
{
    const QByteArray red = WriteFlatImage("red.exr", 0.8f, 0.05f, 0.05f);
    ASSERT_TRUE(QFile::copy(red, Path("copy.exr")));
    {
        QFile model(Path("triangle.obj"));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        ASSERT_GT(model.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), 0);
    }
    ASSERT_TRUE(Ask("init 15 TestHost 1.0\ncallbacks\nshow\nnew 0\ncanvas live 646\n"
                    "waitfor 30000 cb LiveUpdateRaw 646 323")
                    .contains("waitfor cb LiveUpdateRaw 646 323 -> found"));
    QByteArray output = Ask("background " + red);
    ASSERT_TRUE(output.contains("background -> ZARIM_OK")) << output.constData();
    const double expected = FlatMapSum(0.8f, 0.05f, 0.05f);
    WaitForMap(output, expected);
    ASSERT_TRUE(Settled().contains("cb LightTransformed"));

    QByteArray request = GetParam().m_pRequest;
    request.replace("{PICTURE}", Path("copy.exr").toUtf8());
    request.replace("{MODEL}", Path("triangle.obj").toUtf8());
    output = Ask(request);
    const QByteArray done = GetParam().m_pDone;
    if (request.startsWith("canvas "))
    {
        ASSERT_TRUE(done.isEmpty() || Logged(done)) << Log().constData();
    }
    else
    {
        ASSERT_TRUE(output.contains(done)) << output.constData();
    }
    output += Settled();
    ASSERT_TRUE(output.contains("cb LightTransformed")) << output.constData();
    const std::vector<double> sums = MapSums(output);
    ASSERT_FALSE(sums.empty()) << "no map after the request:\n" << output.constData();
    EXPECT_TRUE(Near(sums.back(), expected)) << output.constData();
    EXPECT_TRUE(Ask("exit").contains("exit -> ZARIM_OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WholeMapRenderTest,
    ::testing::Values(
        // The test studio's live map at the size it has: every slice rendered again.
        CWholeMapRender{"CanvasLive", "canvas live 646", ""},
        // The host's model: the canvas is brought in line as the load begins and again once
        // the renderer has the model.
        CWholeMapRender{"ModelLoaded", "scene {MODEL} 0", "scene -> ZARIM_OK"},
        // The background's picture found elsewhere, as the Project Assets dialog relinks it.
        CWholeMapRender{"AssetPathChanged", "canvas asset {PICTURE}", "CanvasStudio: asset done"}),
    [](const ::testing::TestParamInfo<CWholeMapRender>& info) { return info.param.m_pName; });
} // namespace
