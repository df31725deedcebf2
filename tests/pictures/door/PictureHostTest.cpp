// A host that goes during the decode its request started: hostsim drives a copy of the
// connection library whose ../bin/Lumerin5 is a copy of the studio with the fake decoder beside
// it, and asks for a background that never finishes decoding (the fake goes quiet, leaving only
// the wall-clock backstop of 95 s to end it).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <fstream>
#include <string>

namespace {

class PictureHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_Environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_Environment.insert("ZARIM_LOG_FILE", Path("program.log"));
    }
    void TearDown() override
    {
        if (HasFailure()) {
            QFile log(Path("program.log"));
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "The program's log:\n%s\n", log.readAll().constData());
        }
        if (m_nStudio > 0)
            ::kill(m_nStudio, SIGKILL);
    }
    QString Path(const char* name) const { return m_Folder.path() + "/" + name; }

    void Start(QProcess& host) const
    {
        host.setProcessEnvironment(m_Environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(HOSTSIM, {STUDIO_LIBRARY});
        ASSERT_TRUE(host.waitForStarted(10000));
    }
    // Waits for a line of the host's output that holds text; the output so far.
    static QByteArray Until(QProcess& host, const QByteArray& text, QByteArray& output)
    {
        while (!output.contains(text) && host.waitForReadyRead(60000))
            output += host.readAllStandardOutput();
        return output;
    }
    static bool Alive(pid_t process) { return QFile::exists(QString("/proc/%1").arg(process)); }
    static pid_t Parent(pid_t process)
    {
        std::ifstream status("/proc/" + std::to_string(process) + "/stat");
        std::string pid, name, state;
        pid_t parent = 0;
        status >> pid >> name >> state >> parent;
        return parent;
    }

    QTemporaryDir m_Folder;
    QProcessEnvironment m_Environment = QProcessEnvironment::systemEnvironment();
    pid_t m_nStudio = 0;
};

TEST_F(PictureHostTest, AHostThatGoesDuringItsBackgroundsDecodeEndsTheDecode)
{
    {
        // A valid 2 x 2 Radiance picture, so that the studio hands it to the decoder.
        std::ofstream picture(Path("quiet.hdr").toStdString(), std::ios::binary);
        picture << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n"
                << std::string(16, '\x80');
    }
    QProcess dying;
    Start(dying);
    dying.write("init 15 test 1.0\nbackground " + Path("quiet.hdr").toUtf8() + "\n");
    QByteArray output;
    ASSERT_TRUE(Until(dying, "init -> ", output).contains("init -> ZARIM_OK")) << output.data();

    // The decoding process tells its id once it has gone quiet.
    QElapsedTimer waited;
    waited.start();
    pid_t decoding = 0;
    while (decoding <= 0 && waited.elapsed() < 60000) {
        std::ifstream(Path("quiet.hdr.pid").toStdString()) >> decoding;
        if (decoding <= 0)
            QThread::msleep(50);
    }
    ASSERT_GT(decoding, 0);
    // Its keeper's parent is the prepared process, whose parent is the studio.
    m_nStudio = Parent(Parent(Parent(decoding)));
    ASSERT_GT(m_nStudio, 1);

    dying.kill();
    ASSERT_TRUE(dying.waitForFinished(10000));
    waited.restart();
    while (Alive(decoding) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(Alive(decoding));

    // The next host is answered without waiting for the backstop.
    QProcess next;
    Start(next);
    next.write("init 15 test 1.0\nexit\n");
    next.closeWriteChannel();
    ASSERT_TRUE(next.waitForFinished(60000));
    output = next.readAllStandardOutput();
    EXPECT_TRUE(output.contains("init -> ZARIM_OK")) << output.data();
    EXPECT_TRUE(output.contains("exit -> ZARIM_OK")) << output.data();
    waited.restart();
    while (Alive(m_nStudio) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(Alive(m_nStudio));
}

} // namespace
