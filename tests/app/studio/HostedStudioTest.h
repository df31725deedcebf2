#pragma once
// A studio program started by hostsim through the real connection library under offscreen, in a
// folder of the test's own, with its canvas control pipe and its log there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class HostedStudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(mkfifo(QFile::encodeName(Path("canvas")).constData(), 0600), 0);
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("LUMERIN_CANVAS_CONTROL", Path("canvas"));
        m_environment.insert("ZARIM_LOG_FILE", Path("program.log"));
        m_environment.insert("ZARIM_TEMPRENDER_DIR", Path("proxy/"));
        for (const char* variable : {"ZARIM_USER_DIR", "ZARIM_PRESETS_DIR", "ZARIM_LOG_LEVEL",
                                     "OCIO", "ZARIM_FORCE_LIVE_FILES"})
            m_environment.remove(variable);
        m_host.setProcessEnvironment(m_environment);
        // Its error output, and the studio's that inherits it, go with the test's.
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(HOSTSIM, {STUDIO_LIBRARY});
        ASSERT_TRUE(m_host.waitForStarted(10000));
    }

    QString Path(const char* name) const { return m_folder.path() + "/" + name; }

    QByteArray Log() const
    {
        QFile file(Path("program.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One line to the studio's canvas control pipe.
    void Canvas(const QByteArray& line) const
    {
        QFile pipe(Path("canvas"));
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(pipe.write(line + "\n"), line.size() + 1);
    }

    // The process id of this test's studio program; 0 once it has ended (a zombie has no
    // environment left to read).
    qint64 ProgramId() const
    {
        const QByteArray mark = "LUMERIN_CANVAS_CONTROL=" + Path("canvas").toLocal8Bit();
        QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext())
        {
            const QString folder = processes.next();
            QFile name(folder + "/comm");
            QFile environment(folder + "/environ");
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Lumerin5" &&
                environment.open(QIODevice::ReadOnly) &&
                environment.readAll().split('\0').contains(mark))
                return processes.fileName().toLongLong();
        }
        return 0;
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_host;
};
