// Starts the studio as the program does, puts three lights on the canvas (the last one current,
// with the lat-long guides on), waits until the canvas has rendered them and saves a grab of the
// screen, and one of the whole canvas page beside it (OUTPUT with "-page" before ".png"):
// "canvas_grab OUTPUT.png [WIDTH HEIGHT]". Exit 0 when the pictures are saved.
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace
{
// Runs the event loop until the canvas and renderer maps have had no render for a while.
void WaitForRenders(CMainUI& controller)
{
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    while (quiet < 10 && clock.elapsed() < 120000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        bool idle = true;
        for (CRenderManager* manager :
             {&controller.GetCanvasRenderManager(), &controller.GetLiveRenderManager()})
            idle = idle && manager->GetQueueLength() == 0 && !manager->IsBusy();
        quiet = idle ? quiet + 1 : 0;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = argc > 3 ? std::atoi(argv[2]) : 1600;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1000;
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    if (controller->Startup(eSUM_Standalone) && controller->StartupGui())
    {
        QWidget* window = controller->GetMainWindow();
        window->resize(width, height);
        const float places[][2] = {{1.2f, 0.9f}, {3.4f, 1.6f}, {5.2f, 1.1f}};
        for (const auto& place : places)
        {
            controller->slotMenuCreateNewSuperLight();
            if (CLightNodeBase* light = controller->GetCurrentNode())
            {
                light->UpdatePosition(place[0], place[1]);
                controller->UpdateCanvas(true, true);
            }
        }
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == "Lat-Long Guide" && !action->isChecked())
                action->trigger();
        WaitForRenders(*controller);
        // The pointer over the middle of the map shows that pixel in the probe.
        if (CCanvasView* view = controller->GetCanvasView())
        {
            CHdrCanvas& canvas = *view->GetCanvas();
            const QPointF middle(canvas.width() / 2.0 + 1.0, canvas.height() / 2.0 + 3.0);
            QMouseEvent move(QEvent::MouseMove, middle, canvas.mapToGlobal(middle.toPoint()),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &move);
            QCoreApplication::processEvents();
        }
        const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(window->winId());
        QWidget* page = controller->GetCanvasView()
                            ? controller->GetCanvasView()->GetCanvas()->parentWidget()
                            : nullptr;
        QString pageOutput = output;
        pageOutput.replace(QStringLiteral(".png"), QStringLiteral("-page.png"));
        result = grab.save(output, "PNG") && page && page->grab().save(pageOutput, "PNG") ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
