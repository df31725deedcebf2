// Starts the studio, creates a round, a rectangle and a hex light, shows the main window at the
// given size and saves a grab of the screen once the light list's thumbnails and the light
// preview have had time to render: "lightpanels_grab OUTPUT.png [WIDTH HEIGHT]".
#include "app/CMainApplication.h"
#include "app/CMainUI.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = argc > 3 ? QString(argv[2]).toInt() : 1600;
    const int height = argc > 3 ? QString(argv[3]).toInt() : 1000;
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    if (controller->Startup(eSUM_Standalone))
    {
        controller->ShowWindow(true);
        QWidget* window = controller->GetMainWindow();
        window->resize(width, height);
        controller->slotMenuCreateNewRoundLight();
        controller->slotMenuCreateNewRectLight();
        controller->slotMenuCreateNewHexLight();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000)
        {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(window->winId());
        result = grab.save(output, "PNG") ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
