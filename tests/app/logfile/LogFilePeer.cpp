// Runs the real application object in a process of its own, as the log file tests need.
//
//   app_logfile_peer SCENARIO [ARG]
//
// lines: one message of each type and a logged section, then the normal end (logging shut down, object kept).
// delete: one debug line, then the application object is deleted.
// run TEXT: logs TEXT once.
// threads: eight threads log 500 lines each at the same time.
// retry FOLDER: logs "lost", creates FOLDER, logs "found".
// fatal: logs a fatal message (the process aborts).
// texts: prints the style sheet check, the quit flag, the version texts and the open-document
// answer.

#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "kit/CConnectionLogger.h"
#include "kit/ZarimStyleSheet.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The controller's settings part: the log queries are all the application object asks of it.
class CLogOnlyMainUI final : public CMainUI
{
public:
    bool CanEditBoxProcessGlobalKeyEvent(unsigned, unsigned) override { return true; }
    void GlobalKeyEvent(unsigned, unsigned) override {}
    void SetCurrentProjectAsDirty() override {}
};

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string scenario = argv[1];
    const std::string argument = argc > 2 ? argv[2] : "";
    auto* controller = new CLogOnlyMainUI;
    auto* application = new CMainApplication(argc, argv, controller);
    std::printf("started\n");
    std::fflush(stdout);

    if (scenario == "lines") {
        qDebug("debug line");
        qWarning("warning line");
        qCritical("critical line");
        qInfo("info line");
        CConnectionLogger logger;
        qDebug("inside the section");
    } else if (scenario == "delete") {
        qDebug("before the end");
        delete application;
        delete controller;
        return 0;
    } else if (scenario == "run") {
        qDebug("%s", argument.c_str());
    } else if (scenario == "threads") {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < 500; ++i)
                    qDebug("thread %d line %d", t, i);
            }));
        }
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            thread->wait();
    } else if (scenario == "retry") {
        qDebug("lost");
        QDir().mkpath(QString::fromStdString(argument));
        qDebug("found");
    } else if (scenario == "fatal") {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        qFatal("fatal line");
    } else if (scenario == "texts") {
        std::printf("sheet:%d\n", application->styleSheet() == QString::fromUtf8(gpStyleSheet));
        std::printf("quit:%d\n", CMainApplication::quitOnLastWindowClosed());
        std::printf("name:%s\n", gstrApplicationName.c_str());
        std::printf("short:%s\n", gstrVersionShort.c_str());
        std::printf("version:%s\n", Escaped(gstrVersion).c_str());
        QFileOpenEvent open(QStringLiteral("/projects/a.Qmb"));
        std::printf("open:%d\n", application->event(&open));
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    return 0;
}
