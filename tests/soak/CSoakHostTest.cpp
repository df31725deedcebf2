// The soak's host: a request's command reaches the host at once, and its answer counts even when
// this process was busy for longer than the request may take and read it only afterwards.
#include "CSoakHost.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

// A host run by /bin/sh from a script that answers every command 0.2 s after `before` has run
// for it; requests wait 3 s at most and this process stays busy until past that time.
class SoakHost : public ::testing::Test
{
protected:
    void StartHost(const QString& before)
    {
        ASSERT_TRUE(m_Folder.isValid());
        QFile script(m_Folder.filePath("host.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("while read command rest; do %1sleep 0.2; "
                             "echo \"$command -> ZARIM_OK true\"; done\n")
                         .arg(before)
                         .toUtf8());
        script.close();
        m_pHost = std::make_unique<CSoakHost>("/bin/sh", script.fileName());
        std::string error;
        ASSERT_TRUE(m_pHost->Start(error)) << error;
    }

    void StayBusy() const
    {
        while (m_Clock.elapsed() <= sm_nTimeoutMs + 500)
            QThread::msleep(10);
    }

    // The answer counts though this process read it only after the request's time.
    void ExpectTheAnswer()
    {
        std::string result, error;
        EXPECT_TRUE(m_pHost->Request("running", result, error, sm_nTimeoutMs)) << error;
        EXPECT_EQ(result, "ZARIM_OK true");
        EXPECT_GT(m_Clock.elapsed(), sm_nTimeoutMs);
    }

    static constexpr int sm_nTimeoutMs = 3000;
    QTemporaryDir m_Folder;
    std::unique_ptr<CSoakHost> m_pHost;
    QElapsedTimer m_Clock;
};

TEST_F(SoakHost, AnAnswerWrittenWhileThisProcessWasBusyCounts)
{
    // The host says in a file when it has taken the command; from then this process is busy.
    const QString started = m_Folder.filePath("started");
    ASSERT_NO_FATAL_FAILURE(StartHost(QString("touch '%1'; ").arg(started)));
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        if (!QFile::exists(started))
            return;
        busy.stop();
        StayBusy();
    });
    busy.start(1);
    m_Clock.start();
    ExpectTheAnswer();
}

TEST_F(SoakHost, ACommandReachesTheHostBeforeThisProcessGetsBusy)
{
    // An event already waiting keeps this process busy as soon as the request waits; the host
    // has the command by then and answers meanwhile.
    ASSERT_NO_FATAL_FAILURE(StartHost(QString()));
    QTimer::singleShot(0, [this] { StayBusy(); });
    m_Clock.start();
    ExpectTheAnswer();
}
