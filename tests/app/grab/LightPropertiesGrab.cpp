// Starts the studio with one light whose master content is the given kind (bulb, image or sky),
// or the light's Brightness in percent, shows the main window and saves a grab of it once the
// panels have settled: "lightproperties_grab OUTPUT.png KIND [WIDTH HEIGHT [BRIGHTNESS]]".
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSLImageProps.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    const eShaderTypes shader = std::strcmp(argv[2], "image") == 0 ? eST_Image
                                : std::strcmp(argv[2], "sky") == 0 ? eST_Sky
                                                                    : eST_Bulb;
    const int width = argc > 4 ? QString(argv[3]).toInt() : 1600;
    const int height = argc > 4 ? QString(argv[4]).toInt() : 1000;
    bool brightnessGiven = false;
    const float brightness = argc > 5 ? QString(argv[5]).toFloat(&brightnessGiven) : 0.0f;
    auto* controller = new CMainUI();
    auto* application = new CMainApplication(argc, argv, controller);
    int result = 1;
    if (controller->Startup(eSUM_Standalone))
    {
        controller->ShowWindow(true);
        QWidget* window = controller->GetMainWindow();
        window->resize(width, height);
        controller->slotMenuCreateNewRoundLight();
        auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(controller->GetNodeGuiHandler());
        QWidget* pending = nullptr;
        if (auto* light = dynamic_cast<CLNSuperLight*>(controller->GetCurrentNode()))
        {
            light->m_eMasterShader = shader;
            if (brightnessGiven)
                light->m_RenderableNodeData.m_fValueMultiplier = brightness / 100.0f;
            if (handler && handler->GetPanel())
            {
                handler->UpdateProperties();
                handler->GetDockWindow()->raise();
                CSuperLightProperties& panel = *handler->GetPanel();
                if (shader == eST_Image)
                    pending = panel.GetImagePanel(0);
                else if (shader == eST_Sky)
                    pending = panel.GetSkyPanel(0);
                else
                    pending = panel.GetBulbPanel(0);
                // With a brightness the dock stays at its top, where the Brightness row is.
                if (brightnessGiven)
                    pending = nullptr;
            }
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000)
        {
            QCoreApplication::processEvents();
            QThread::msleep(20);
            // The dock scrolls to the content panel once it is laid out.
            if (pending && clock.elapsed() > 1000 && handler)
            {
                if (auto* area = handler->GetDockWindow()->findChild<QScrollArea*>())
                    area->ensureWidgetVisible(pending, 0, 0);
                pending = nullptr;
            }
        }
        const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(window->winId());
        result = grab.save(output, "PNG") ? 0 : 1;
    }
    CMainApplication::ShutdownLogging();
    delete controller;
    delete application;
    return result;
}
