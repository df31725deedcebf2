// The soak's host: a request's command reaches the host at once, and its answer counts even when
// this process was busy for longer than the request may take and read it only afterwards.
#include "CSoakHost.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

TEST(SoakHost, AnAnswerWrittenWhileThisProcessWasBusyCounts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString started = folder.filePath("started");
    // A host that answers every command 0.2 s after it has said so in a file.
    QFile script(folder.filePath("host.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("while read command rest; do touch '%1'; sleep 0.2; "
                         "echo \"$command -> ZARIM_OK true\"; done\n")
                     .arg(started)
                     .toUtf8());
    script.close();
    CSoakHost host("/bin/sh", script.fileName());
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    // Once the host has taken the command, this process is busy until past the request's time.
    const int timeoutMs = 3000;
    QElapsedTimer clock;
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        if (!QFile::exists(started))
            return;
        busy.stop();
        while (clock.elapsed() <= timeoutMs + 500)
            QThread::msleep(10);
    });
    busy.start(1);
    clock.start();
    std::string result;
    EXPECT_TRUE(host.Request("running", result, error, timeoutMs)) << error;
    EXPECT_EQ(result, "ZARIM_OK true");
    EXPECT_GT(clock.elapsed(), timeoutMs);
}

TEST(SoakHost, ACommandReachesTheHostBeforeThisProcessGetsBusy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A host that answers every command 0.2 s after it has read it.
    QFile script(folder.filePath("host.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("while read command rest; do sleep 0.2; echo \"$command -> ZARIM_OK true\"; done\n");
    script.close();
    CSoakHost host("/bin/sh", script.fileName());
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    // An event already waiting keeps this process busy past the request's time as soon as the
    // request waits; the host has the command by then and answers meanwhile.
    const int timeoutMs = 3000;
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        while (clock.elapsed() <= timeoutMs + 500)
            QThread::msleep(10);
    });
    clock.start();
    std::string result;
    EXPECT_TRUE(host.Request("running", result, error, timeoutMs)) << error;
    EXPECT_EQ(result, "ZARIM_OK true");
    EXPECT_GT(clock.elapsed(), timeoutMs);
}
