// The studio program: start mode from the command line, the controller's two start-up stages,
// then the event loop.
#include "LibraryThreads.h"
#include "StartupEnd.h"

#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "core/CZarimStudioLock.h"
#include "glowvex/GlowvexObject.h"
#include "hostlink/CZarimApiInterface.h"
#include "kit/CErrorDialog.h"
#include "kit/CHostRequestHold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{
// How long a studio that serves hosts waits at its start for the studio lock, which a host's
// library holds only for a moment as it decides whether to start a studio.
constexpr auto kStudioLockWait = std::chrono::seconds(2);

// Puts the program's own plug-in folder (one level up, "plugins") in front of Qt's library
// paths when it exists; the system's paths stay reachable. The program's folder is read from
// the process itself: a temporary application object would take Qt's global thread pool with
// it, which the controller's render managers still wait on when they are destroyed.
void PrependProgramPlugins()
{
    QDir plugins(QFileInfo("/proc/self/exe").canonicalPath());
    if (plugins.cdUp() && plugins.cd("plugins"))
        QCoreApplication::addLibraryPath(plugins.absolutePath());
}

// The host link's threads were refused; the threads' own error is not known.
const CCannotStart kNoHostLinkThread = {{"Lumerin5 cannot start: ",
                                         "the system made no thread for the host link",
                                         " (a process limit, ulimit -u, or a memory limit, "
                                         "ulimit -v, too low)"}};

// The start-up met a refusal of the system's: the reason on stderr and, once the application
// is made and where there is memory for it, in the log and, where a window can be seen, in a box.
void TellCannotStart(const CCannotStart& reason)
{
    WriteCannotStart(STDERR_FILENO, reason);
    try
    {
        if (qobject_cast<CMainApplication*>(QCoreApplication::instance()))
        {
            QString told;
            for (const char* part : reason.m_aParts)
                told += QString::fromLocal8Bit(part);
            qCritical("%s", told.toLocal8Bit().constData());
            const QString platform = QGuiApplication::platformName();
            if (platform != "offscreen" && platform != "minimal")
                QMessageBox::critical(nullptr, "Lumerin5", told);
        }
    }
    catch (const std::exception&)
    {
    }
}

// Tells the reason, then ends the program at once (what was half made is not taken down).
[[noreturn]] void CannotStart(const CCannotStart& reason)
{
    TellCannotStart(reason);
    try
    {
        if (qobject_cast<CMainApplication*>(QCoreApplication::instance()))
            CMainApplication::ShutdownLogging();
    }
    catch (const std::exception&)
    {
    }
    std::_Exit(kCannotStartStatus);
}
} // namespace

int main(int argc, char** argv)
{
    // A studio that serves hosts holds the studio lock from its first step until it begins to
    // close (one the library starts holds it from its start): one studio serves them. Without a
    // usable lock folder there is no host link either, which the start-up reports.
    CZarimStudioLock studioLock;
    if (argc > 1 && (std::strcmp(argv[1], "live") == 0 || std::strcmp(argv[1], "slave") == 0))
    {
        std::string error;
        if (studioLock.TakeAtStart(kStudioLockWait, error) ==
            CZarimStudioLock::eStart::AnotherStudio)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return -1;
        }
    }
    CMainUI* mainUI = nullptr;
    try
    {
        KeepImageLibraryToTheCallingThread();
        PrependProgramPlugins();

        mainUI = new CMainUI();
        if (argc > 1 && std::strcmp(argv[1], "removesettings") == 0)
        {
            mainUI->RemoveAllSettings(true);
            delete mainUI;
            std::printf("Lumerin settings removed!");
            return 0;
        }

        if (!QCoreApplication::instance())
        {
            QGuiApplication::setDesktopSettingsAware(false);
            new CMainApplication(argc, argv, mainUI);
        }

        const QStringList arguments = QCoreApplication::arguments();
        std::printf("QT argument count: %d\n", int(arguments.size()));
        for (int index = 0; index < arguments.size(); ++index)
            std::printf("Arg %d: %s\n", index, arguments[index].toLatin1().constData());
        std::puts("-------------\n");
        std::fflush(stdout);

        // Paths are in the file system's encoding, as everywhere else.
        const std::string first =
            arguments.size() > 1 ? QFile::encodeName(arguments[1]).toStdString() : "";
        const std::string second =
            arguments.size() > 2 ? QFile::encodeName(arguments[2]).toStdString() : "";
        eStartUpMode mode = eSUM_Standalone;
        if (first == "live")
            mode = eSUM_Live;
        else if (first == "slave")
        {
            mode = eSUM_Slave;
            if (!second.empty())
                mainUI->SetStartupProject(second);
        }
        else if (!first.empty())
            mainUI->SetStartupProject(first);

        {
            // Until the event loop runs, host requests wait (an exit too, whose quit needs the
            // loop), up to a minute, and message boxes are only collected: nothing enters the
            // start-up.
            const CHostRequestHold startingUp(std::chrono::minutes(1));
            const CErrorDialog::CDeferScope boxesAfterStartup;
            if (!mainUI->Startup(mode))
            {
                qDebug("MainUI Startup Failed, shutting down");
                // Told while the controller is there for the log; the host link's shared
                // memory goes with the controller.
                const CZarimApiInterface* api = mainUI->GetApiInterface();
                const bool refused = api && api->WasRefusedAThread();
                if (refused)
                    TellCannotStart(kNoHostLinkThread);
                CMainApplication::ShutdownLogging();
                delete mainUI;
                return refused ? kCannotStartStatus : -1;
            }
            if (mode != eSUM_Live)
                mainUI->StartupGui();
        }
    }
    catch (const std::exception&)
    {
        const CCannotStart reason = CannotStartReason();
        if (!reason)
            throw;
        CannotStart(reason);
    }
    StartupOver();
    if (auto* application = qobject_cast<CMainApplication*>(QCoreApplication::instance()))
        application->StartupDone();

    const int result = QApplication::exec();
    studioLock.Release();
    CMainApplication::ShutdownLogging();
    delete mainUI;
    if (GlowvexObject::AbandonedReadsRunning())
    {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
