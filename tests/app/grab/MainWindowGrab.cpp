// Starts the controller with the program's application object, shows the main window and
// saves a grab of the screen: "mainwindow_grab OUTPUT.png [SECONDS WIDTH HEIGHT [LIGHTS]]". With
// SECONDS the whole GUI starts (render view included), LIGHTS new super lights are made (the last
// one current) and it runs that long in a WIDTH x HEIGHT window first. Exit 0 when the picture is
// saved.
#include "app/CMainApplication.h"
#include "app/CMainUI.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    const int seconds = argc > 4 ? std::atoi(argv[2]) : 0;
    if (controller->Startup(eSUM_Standalone))
    {
        QWidget* window = controller->GetMainWindow();
        if (seconds > 0)
        {
            window->resize(std::atoi(argv[3]), std::atoi(argv[4]));
            controller->StartupGui();
            const int lights = argc > 5 ? std::atoi(argv[5]) : 0;
            for (int light = 0; light < lights; ++light)
                controller->slotMenuCreateNewSuperLight();
            QElapsedTimer running;
            running.start();
            while (running.elapsed() < seconds * 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        else
        {
            controller->ShowWindow(true);
            window->resize(900, 600);
        }
        for (int step = 0; step < 20; ++step)
        {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
        const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(window->winId());
        result = grab.save(output, "PNG") ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
