// Starts the controller with the program's application object, shows the main window and
// saves a grab of the screen: "mainwindow_grab OUTPUT.png [LIGHTS [WIDTH HEIGHT]]", with LIGHTS
// new super lights (the last one current) in a window of WIDTH x HEIGHT (900 x 600). Exit 0 when
// the picture is saved.
#include "app/CMainApplication.h"
#include "app/CMainUI.h"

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
    if (controller->Startup(eSUM_Standalone))
    {
        controller->ShowWindow(true);
        const int lights = argc > 2 ? std::atoi(argv[2]) : 0;
        for (int light = 0; light < lights; ++light)
            controller->slotMenuCreateNewSuperLight();
        QWidget* window = controller->GetMainWindow();
        window->resize(argc > 4 ? std::atoi(argv[3]) : 900, argc > 4 ? std::atoi(argv[4]) : 600);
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
