// The studio program with its real canvas, started by the connection library as ../bin/Lumerin5,
// driven by lines from the pipe named by LUMERIN_CANVAS_CONTROL:
//   live WIDTH [TURN]  the renderer map at WIDTH x WIDTH/2 pixels re-rendered, the host map
//                      turned by TURN degrees: one live update
//   lights COUNT       COUNT new lights made through the Create menu; the last is current
//   undo               the last step undone, as Edit > Undo does
//   edit               the current light moved a little, as a panel edit does: one live update
//   canvasdrag         a mouse drag of the current light on the canvas, from the middle to
//                      three quarters across and a quarter down (logged where it lands)
//   canvaspress        the same drag's press and first moves, the button left held (logged as
//                      "CanvasStudio: canvas pressed")
//   canvasrelease      its last move and release (logged where the light lands)
//   pick               the light selection of the render view at the current light, as a click
//                      there does: a dialog when two lights meet (logged as "action" is)
//   modal              the open modal widget logged ("CanvasStudio: modal CLASS \"TITLE\"", or
//                      "CanvasStudio: modal none")
//   cancel             the open modal widget closed as cancelled
//   brightness press   a press on the handle of the Brightness row in the light properties
//                      panel and a drag 10 pixels right (left every other time)
//   brightness release the release 20 pixels from the press: one panel edit
//   settle             waits until the renders are done (canvas, renderer map, previews and
//                      thumbnails), then moves the area light
//                      (its transform reaches the host after every earlier live update)
//   light        a new area light          drag STEPS   a mouse drag of the area light
//   release      the end of the drag       move         a single move of the area light
//   change       new falloff and name      card         a card render of the area light
//   delete       the area light is deleted
//   light planar a new card-rendering light with the planar projection (no card geometry)
//   arealight    the current light switched to an area light in the light properties panel
//   stall        the shut-down hangs for ever where the main window goes, as behind a render
//                job that never ends
//   busy MS            the GUI thread does nothing else for MS milliseconds (logged as it
//                      begins and ends)
//   renderdialog       a click on Render in the production render dialog once it is open
//   renderdialogup     logged once the production render dialog is open
//   renderdialogbrowse a click on Browse in the production render dialog once it is open: the
//                      file dialog it opens is logged from inside that dialog's loop
//   open PATH          the project opened as Project > Open does once its file is chosen
//   image PATH         the picture chosen for the current light's image, as the light
//                      properties panel's path field does
//   asset PATH         the current light's first asset given the path PATH as the Project Assets
//                      dialog gives it (logged as "CanvasStudio: asset done", or "... asset
//                      none" for a light without an asset)
//   properties         the light the light properties panel shows and the image paths it
//                      shows, once the renders are done (logged as "CanvasStudio: properties
//                      light NAME image PATH|...")
//   action TEXT        the main window's action of that text triggered from the event loop, as
//                      a click on it does: logged as "CanvasStudio: action TEXT opened CLASS"
//                      once a dialog or menu it opened is up, else "... opened nothing"
//   choose PATH        the open file dialog given the file and accepted
//   canvasmap          once the renders are done, the sum of every channel of the canvas's
//                      composited map (logged as "CanvasStudio: canvas map WIDTH HEIGHT sum S")
//   models             from now on every model load the renderer ends is logged, as
//                      "CanvasStudio: renderer loaded FILE" (or "... failed FILE")
//   grab WHAT PATH     once the renders are done, the canvas (WHAT "canvas"), Light Preview
//                      ("preview") or the whole main window ("window") saved as a PNG picture
//                      (logged as "CanvasStudio: grabbed PATH", or "... not grabbed PATH")
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "dialogs/CProductionRenderDlg.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsRender.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimTexturePath.h"
#include "panels/CLightNodePreview.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/CSuperLightProperties.h"
#include "render/CRenderManager.h"
#include "render/CRenditionController.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasGeometry.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The open popup menu or modal widget; null when none is open.
QWidget* OpenPersonsWidget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

class CCanvasDriver final : public QObject
{
public:
    CCanvasDriver(CMainUI& controller, int fd)
        : m_rController(controller), m_nFd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &CCanvasDriver::ReadCommands);
    }

private:
    void ReadCommands()
    {
        char buffer[4096];
        const ssize_t read = ::read(m_nFd, buffer, sizeof buffer);
        if (read <= 0)
            return;
        m_strPending.append(buffer, size_t(read));
        size_t end = 0;
        while ((end = m_strPending.find('\n')) != std::string::npos)
        {
            const std::string line = m_strPending.substr(0, end);
            m_strPending.erase(0, end + 1);
            Run(line);
        }
    }

    // The canvas and renderer maps, previews and thumbnails have no render queued or running.
    bool RendersDone()
    {
        for (CRenderManager* manager :
             {&m_rController.GetCanvasRenderManager(), &m_rController.GetLiveRenderManager(),
              &m_rController.GetMainRenderManager()})
            if (manager->GetQueueLength() != 0 || manager->IsBusy())
                return false;
        return true;
    }

    void Settle()
    {
        QElapsedTimer clock;
        clock.start();
        int quiet = 0;
        while (quiet < 3 && clock.elapsed() < 60000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            quiet = RendersDone() ? quiet + 1 : 0;
        }
    }

    void SendMouse(QWidget& widget, QEvent::Type type, const QPointF& position)
    {
        QMouseEvent event(type, position, widget.mapToGlobal(position.toPoint()), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    // The Brightness row's press and drag, or its release; false without a panel to edit.
    bool BrightnessDrag(bool release)
    {
        auto* handler =
            dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
        CSuperLightProperties* panel = handler ? handler->GetPanel() : nullptr;
        CSLMasterVisibilitySliders* master = panel ? panel->GetMasterVisibilitySliders() : nullptr;
        const CLNSuperLight* light = panel ? panel->GetCurrentSuperLightNode() : nullptr;
        if (!master || !master->GetSliderSet() || !light)
            return false;
        CSliderSet& set = *master->GetSliderSet();
        if (release)
        {
            SendMouse(set, QEvent::MouseButtonRelease,
                      m_BrightnessPress + QPointF(m_fBrightnessStep, 0));
            qDebug("CanvasStudio: brightness %.4f",
                   static_cast<double>(light->m_RenderableNodeData.m_fValueMultiplier));
            return true;
        }
        m_BrightnessPress = QPointF(set.m_nTrackLeft + set.m_pSliders[0].m_nScreenX + 1, 12);
        m_fBrightnessStep = -m_fBrightnessStep;
        SendMouse(set, QEvent::MouseButtonPress, m_BrightnessPress);
        SendMouse(set, QEvent::MouseMove, m_BrightnessPress + QPointF(m_fBrightnessStep / 2, 0));
        return true;
    }

    // Waits up to 30 seconds for the production render dialog; null when none opened.
    static CProductionRenderDlg* AwaitRenderDialog()
    {
        QElapsedTimer clock;
        clock.start();
        CProductionRenderDlg* dialog = nullptr;
        while (!(dialog = qobject_cast<CProductionRenderDlg*>(QApplication::activeModalWidget())) &&
               clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return dialog;
    }

    // Presses the Render button of the production render dialog once it is open.
    void PressRenderInDialog()
    {
        CProductionRenderDlg* dialog = AwaitRenderDialog();
        CButtonsRender* button = dialog ? dialog->findChild<CButtonsRender*>() : nullptr;
        if (!button || !button->isVisible())
        {
            qDebug("CanvasStudio: no Render button to press");
            return;
        }
        const QPointF middle(button->width() / 2.0, button->height() / 2.0);
        SendMouse(*button, QEvent::MouseButtonPress, middle);
        SendMouse(*button, QEvent::MouseButtonRelease, middle);
        qDebug("CanvasStudio: Render pressed");
    }

    // Presses the Browse button of the production render dialog once it is open; returns when
    // the file dialog it opened has closed.
    void PressBrowseInDialog()
    {
        CProductionRenderDlg* dialog = AwaitRenderDialog();
        CButtonsBrowse* button = dialog ? dialog->findChild<CButtonsBrowse*>() : nullptr;
        if (!button || !button->isVisible())
        {
            qDebug("CanvasStudio: no Browse button to press");
            return;
        }
        QTimer::singleShot(0, [] {
            qDebug(qobject_cast<QFileDialog*>(QApplication::activeModalWidget())
                       ? "CanvasStudio: file dialog up"
                       : "CanvasStudio: no file dialog");
        });
        const QPointF middle(button->width() / 2.0, button->height() / 2.0);
        SendMouse(*button, QEvent::MouseButtonPress, middle);
        SendMouse(*button, QEvent::MouseButtonRelease, middle);
        qDebug("CanvasStudio: Browse returned");
    }

    // Runs open from the event loop and logs, as "CanvasStudio: NAME opened ...", the menu or
    // modal widget that is up while it runs or within 300 ms after it returned.
    void ReportOpened(const std::string& name, std::function<void()> open)
    {
        QTimer::singleShot(0, this, [this, name, open] {
            struct CReport
            {
                bool m_bDone = false;
                QElapsedTimer m_after;
            };
            const auto report = std::make_shared<CReport>();
            auto* watch = new QTimer(this);
            const auto look = [name, report, watch] {
                if (report->m_bDone)
                    return;
                if (QWidget* widget = OpenPersonsWidget())
                    qDebug("CanvasStudio: %s opened %s \"%s\"", name.c_str(),
                           widget->metaObject()->className(),
                           qUtf8Printable(widget->windowTitle()));
                else if (report->m_after.isValid() && report->m_after.elapsed() > 300)
                    qDebug("CanvasStudio: %s opened nothing", name.c_str());
                else
                    return;
                report->m_bDone = true;
                watch->stop();
                watch->deleteLater();
            };
            connect(watch, &QTimer::timeout, look);
            watch->start(20);
            open();
            report->m_after.start();
            look();
        });
    }

    // A display point of the canvas at (u, v) of its map, plus the pointer's hot spot (one
    // right, three down).
    static QPointF CanvasPoint(const CHdrCanvas& canvas, float u, float v)
    {
        const CCanvasGeometry geometry = canvas.Geometry();
        const float h = geometry.DisplayHeight();
        return QPointF(geometry.DisplayOffsetX() + 2.0f * h * u + 1.0f,
                       geometry.DisplayOffsetY() + h * v + 3.0f);
    }

    // The canvas to drag the current light on; null without a canvas or a current light.
    CHdrCanvas* DragCanvas()
    {
        CCanvasView* view = m_rController.GetCanvasView();
        if (!view || !view->GetCanvas() || !m_rController.GetCurrentNode())
            return nullptr;
        return view->GetCanvas();
    }

    void CanvasPress()
    {
        CHdrCanvas* canvas = DragCanvas();
        if (!canvas)
            return;
        canvas->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
        SendMouse(*canvas, QEvent::MouseButtonPress, CanvasPoint(*canvas, 0.5f, 0.5f));
        SendMouse(*canvas, QEvent::MouseMove, CanvasPoint(*canvas, 0.6f, 0.4f));
        SendMouse(*canvas, QEvent::MouseMove, CanvasPoint(*canvas, 0.7f, 0.3f));
    }

    void CanvasRelease()
    {
        CHdrCanvas* canvas = DragCanvas();
        if (!canvas)
        {
            qDebug("CanvasStudio: no light to drag");
            return;
        }
        const CLightNodeBase* light = m_rController.GetCurrentNode();
        SendMouse(*canvas, QEvent::MouseButtonRelease, CanvasPoint(*canvas, 0.75f, 0.25f));
        qDebug("CanvasStudio: dragged light at longitude %.4f latitude %.4f",
               static_cast<double>(light->GetLongitude()),
               static_cast<double>(light->GetLatitude()));
    }

    void Run(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        RUZOrAvaruziVazoridu& project = *g_pProjectSettings;
        CCanvasView* view = m_rController.GetCanvasView();
        if (command == "live" && view)
        {
            int width = 0;
            float turn = 0.0f;
            in >> width >> turn;
            const int height = std::max(50, width / 2);
            project.m_fCustomRotation = turn;
            if (view->GetGlowvexRenderData().GetHeight() != height)
                view->UpdateLiveResolution(unsigned(height));
            else
                view->UpdateOverlay(false, true, true);
        }
        else if (command == "lights")
        {
            int count = 0;
            in >> count;
            for (int i = 0; i < count; ++i)
                m_rController.slotMenuCreateNewSuperLight();
        }
        else if (command == "undo")
            m_rController.slotMenuEditUndo();
        else if (command == "edit")
        {
            if (CLightNodeBase* light = m_rController.GetCurrentNode())
            {
                light->UpdatePosition(light->GetLongitude() + 0.02f, light->GetLatitude());
                m_rController.UpdateCanvas(false, false);
            }
        }
        else if (command == "canvasdrag")
        {
            CanvasPress();
            CanvasRelease();
        }
        else if (command == "canvaspress")
        {
            CanvasPress();
            qDebug(DragCanvas() ? "CanvasStudio: canvas pressed" : "CanvasStudio: no light to drag");
        }
        else if (command == "canvasrelease")
            CanvasRelease();
        else if (command == "pick")
        {
            if (const CLightNodeBase* light = m_rController.GetCurrentNode())
            {
                const float longitude = light->GetLongitude(), latitude = light->GetLatitude();
                ReportOpened("pick", [this, longitude, latitude] {
                    m_rController.SelectNodeUsingLightPaint(longitude, latitude);
                });
            }
            else
                qDebug("CanvasStudio: pick opened nothing: no current light");
        }
        else if (command == "modal")
        {
            if (const QWidget* modal = QApplication::activeModalWidget())
                qDebug("CanvasStudio: modal %s \"%s\"", modal->metaObject()->className(),
                       qUtf8Printable(modal->windowTitle()));
            else
                qDebug("CanvasStudio: modal none");
        }
        else if (command == "cancel")
        {
            if (QWidget* modal = QApplication::activeModalWidget())
            {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        }
        else if (command == "busy")
        {
            unsigned long ms = 0;
            in >> ms;
            qDebug("CanvasStudio: busy for %lu ms", ms);
            QThread::msleep(ms);
            qDebug("CanvasStudio: no longer busy");
        }
        else if (command == "renderdialog")
            PressRenderInDialog();
        else if (command == "renderdialogbrowse")
            PressBrowseInDialog();
        else if (command == "renderdialogup")
            qDebug(AwaitRenderDialog() ? "CanvasStudio: render dialog up"
                                       : "CanvasStudio: no render dialog");
        else if (command == "open")
        {
            std::string path;
            std::getline(in >> std::ws, path);
            qDebug("CanvasStudio: open begins");
            m_rController.LoadProject(path);
            qDebug("CanvasStudio: open done");
        }
        else if (command == "image")
        {
            std::string path;
            std::getline(in >> std::ws, path);
            auto* handler =
                dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
            auto* field = handler && handler->GetPanel()
                              ? handler->GetPanel()->findChild<CZarimTexturePath*>()
                              : nullptr;
            qDebug("CanvasStudio: image begins");
            if (field)
                emit field->itemTexturePathChanged(QString::fromStdString(path));
            qDebug("CanvasStudio: image %s", field ? "done" : "not chosen: no path field");
        }
        else if (command == "asset")
        {
            std::string path;
            std::getline(in >> std::ws, path);
            const CLightNodeBase* light = m_rController.GetCurrentNode();
            const std::vector<CProjectAsset> assets =
                light ? light->GetAssetList() : std::vector<CProjectAsset>();
            if (!assets.empty())
                m_rController.UpdateReferencedImages(int(light->m_nNodeId),
                                                     assets.front().m_nSlot, path.c_str());
            qDebug("CanvasStudio: asset %s", assets.empty() ? "none" : "done");
        }
        else if (command == "properties")
        {
            Settle();
            auto* handler =
                dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
            CSuperLightProperties* panel = handler ? handler->GetPanel() : nullptr;
            const CLNSuperLight* light = panel ? panel->GetCurrentSuperLightNode() : nullptr;
            QStringList paths;
            if (panel)
                for (const CZarimTexturePath* field : panel->findChildren<CZarimTexturePath*>())
                    if (!field->text().isEmpty())
                        paths << field->text();
            qDebug("CanvasStudio: properties light %s image %s",
                   light ? qUtf8Printable(QString::fromWCharArray(light->GetName())) : "(none)",
                   qUtf8Printable(paths.join('|')));
        }
        else if (command == "action")
        {
            std::string text;
            std::getline(in >> std::ws, text);
            QAction* found = nullptr;
            for (QAction* action : m_rController.GetMainWindow()->findChildren<QAction*>())
                if (action->text().toStdString() == text && !action->menu())
                    found = action;
            if (!found)
                qDebug("CanvasStudio: action %s opened nothing: no such action", text.c_str());
            else
                ReportOpened("action " + text, [found] { found->trigger(); });
        }
        else if (command == "choose")
        {
            std::string path;
            std::getline(in >> std::ws, path);
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (name)
            {
                name->setText(QString::fromStdString(path));
                static_cast<QDialog*>(dialog)->accept();
            }
            qDebug("CanvasStudio: %s %s", name ? "chose" : "no file dialog to choose",
                   path.c_str());
        }
        else if (command == "brightness")
        {
            std::string phase;
            in >> phase;
            if (!BrightnessDrag(phase == "release"))
                qDebug("CanvasStudio: no light properties panel to edit");
        }
        else if (command == "settle")
        {
            Settle();
            if (m_pLight)
            {
                m_fLongitude += 0.01f;
                m_pLight->SetPosition(m_fLongitude, 1.0f);
                m_rController.CheckForAreaLightNotifyLightTransformed(*m_pLight);
            }
        }
        else if (command == "light")
        {
            m_pLight = new CLNSuperLight(eLNT_SuperLight, m_rController, m_rController);
            std::string name;
            m_pLight->m_nNodeId = RUZOrAvaruziVazoridu::GetNewNodeName(name);
            m_pLight->UpdateName(std::wstring(name.begin(), name.end()));
            std::string projection;
            in >> projection;
            m_pLight->SetMasterProjection(projection == "planar" ? ePT_Planar : ePT_3D);
            m_pLight->m_RenderableNodeData.m_bRenderToCard = true;
            project.AddNode(std::unique_ptr<CLightNodeBase>(m_pLight));
        }
        else if (command == "arealight")
        {
            auto* handler =
                dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
            if (handler && handler->GetPanel())
                handler->GetPanel()->GetAreaLightBox()->click();
        }
        else if (command == "grab")
        {
            std::string what;
            std::string path;
            in >> what;
            std::getline(in >> std::ws, path);
            Settle();
            QWidget* widget = nullptr;
            if (what == "canvas" && view)
                widget = view->GetCanvas();
            else if (what == "window")
                widget = m_rController.GetMainWindow();
            else if (what == "preview")
                widget = m_rController.GetMainWindow()->findChild<CLightNodePreview*>();
            const bool grabbed =
                widget && widget->grab().save(QString::fromStdString(path), "PNG");
            qDebug("CanvasStudio: %s %s", grabbed ? "grabbed" : "not grabbed", path.c_str());
        }
        else if (command == "canvasmap" && view && view->GetCanvas())
        {
            Settle();
            CLiveRenderSettings& map = view->GetCanvas()->GetCanvasRenderData();
            const std::lock_guard<std::recursive_mutex> lock(map.GetMutex());
            const CCacheColour* pixels = map.GetImage();
            const size_t count = pixels ? size_t(map.GetWidth()) * size_t(map.GetHeight()) : 0;
            double sum = 0.0;
            for (size_t i = 0; i < count; ++i)
                sum += double(pixels[i].r) + pixels[i].g + pixels[i].b + pixels[i].a;
            qDebug("CanvasStudio: canvas map %d %d sum %.1f", map.GetWidth(), map.GetHeight(), sum);
        }
        else if (command == "models")
        {
            CRenditionController* renderer = m_rController.GetRenditionController();
            if (renderer)
                QObject::connect(renderer->GetGlowvexObject(), &GlowvexObject::OpenFileStatus,
                                 this, [](const QString& file, bool success, unsigned) {
                                     qDebug("CanvasStudio: renderer %s %s",
                                            success ? "loaded" : "failed",
                                            qPrintable(file));
                                 });
            qDebug("CanvasStudio: models %s", renderer ? "followed" : "not followed: no renderer");
        }
        else if (!m_pLight)
            return;
        else if (command == "drag")
        {
            int steps = 0;
            in >> steps;
            for (int step = 0; step < steps; ++step)
            {
                m_fLongitude += 0.01f;
                m_pLight->SetPosition(m_fLongitude, 1.0f);
                m_rController.NotifyLightTransformed(*m_pLight, true);
            }
        }
        else if (command == "release" || command == "move")
        {
            if (command == "move")
            {
                m_fLongitude += 0.01f;
                m_pLight->SetPosition(m_fLongitude, 1.0f);
            }
            m_rController.CheckForAreaLightNotifyLightTransformed(*m_pLight);
        }
        else if (command == "change")
        {
            m_pLight->m_RenderableNodeData.m_eAreaLightFalloff = eZARIMLightFalloffConstant;
            m_pLight->UpdateName(L"Changed");
            m_rController.CheckForAreaLightNotifyLightPropertyChanged(*m_pLight);
        }
        else if (command == "card")
        {
            CLiveRenderSettingsAreaLight card(8, m_pLight->m_nNodeId, true, true, &project, false);
            std::fill_n(reinterpret_cast<float*>(card.GetImage()), 8 * 8 * 4, 0.25f);
            m_rController.LiveCardUpdateComplete(card);
        }
        else if (command == "delete")
        {
            project.DeleteNode(*m_pLight);
            m_pLight = nullptr;
        }
        else if (command == "stall")
            QObject::connect(m_rController.GetMainWindow(), &QObject::destroyed, [] {
                for (;;)
                    pause();
            });
    }

    CMainUI& m_rController;
    int m_nFd;
    QSocketNotifier m_notifier;
    std::string m_strPending;
    CLNSuperLight* m_pLight = nullptr;
    float m_fLongitude = 1.0f;
    QPointF m_BrightnessPress;
    float m_fBrightnessStep = -20.0f;
};
} // namespace

int main(int argc, char** argv)
{
    auto* mainUI = new CMainUI();
    QGuiApplication::setDesktopSettingsAware(false);
    new CMainApplication(argc, argv, mainUI);
    const bool live = argc > 1 && std::string(argv[1]) == "live";
    if (!mainUI->Startup(live ? eSUM_Live : eSUM_Standalone))
    {
        qDebug("MainUI Startup Failed, shutting down");
        CMainApplication::ShutdownLogging();
        delete mainUI;
        return -1;
    }
    if (!live)
        mainUI->StartupGui();
    // Read and write, so that the pipe never reports its end between two writers.
    const char* control = std::getenv("LUMERIN_CANVAS_CONTROL");
    const int fd = control ? open(control, O_RDWR | O_NONBLOCK) : -1;
    CCanvasDriver* driver = fd >= 0 ? new CCanvasDriver(*mainUI, fd) : nullptr;

    const int result = QApplication::exec();
    delete driver;
    if (fd >= 0)
        close(fd);
    CMainApplication::ShutdownLogging();
    delete mainUI;
    return result;
}
