// The studio program with a stand-in canvas: the real controller, started by the connection
// library as ../bin/Lumerin5, whose canvas changes come as lines from the pipe named by
// LUMERIN_CANVAS_CONTROL:
//   live WIDTH [VALUE]   a finished canvas render of WIDTH x WIDTH/2 pixels (all VALUE, 0.5)
//   light        a new area light          drag STEPS   a mouse drag of the area light
//   release      the end of the drag       move         a single move of the area light
//   change       new falloff and name      card         a card render of the area light
//   delete       the area light is deleted
//   light planar a new card-rendering light with the planar projection (no card geometry)
#include "app/CMainApplication.h"
#include "app/CMainUI.h"
#include "app/ICanvasLiveView.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderData.h"
#include "scene/lightnode/CLiveRenderSettingsAreaLight.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
class CCanvasStandin final : public QObject, public ICanvasLiveView
{
public:
    CCanvasStandin(CMainUI& controller, int fd)
        : m_rController(controller), m_nFd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &CCanvasStandin::ReadCommands);
    }

    CLiveRenderData& GetRendererData() override { return m_renderer; }
    CLiveRenderData& GetHostData() override { return m_host; }
    CLiveRenderData& GetCanvasData() override { return m_canvas; }
    void UpdateLiveResolution(unsigned) override {}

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
            Run(m_strPending.substr(0, end));
            m_strPending.erase(0, end + 1);
        }
    }

    void Run(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        RUZOrAvaruziVazoridu& project = *g_pProjectSettings;
        if (command == "live")
        {
            int width = 0;
            float value = 0.5f;
            in >> width >> value;
            const int height = std::max(1, width / 2);
            m_host.Initialise(height, 0.0f, 0.0f, 1.0f, false);
            m_renderer.Initialise(height, 0.0f, 0.0f, 1.0f, false);
            std::fill_n(reinterpret_cast<float*>(m_host.GetImage()), size_t(width) * height * 4,
                        value);
            m_rController.LiveUpdateComplete();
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
            project.AddNode(m_pLight);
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
    }

    CMainUI& m_rController;
    int m_nFd;
    QSocketNotifier m_notifier;
    std::string m_strPending;
    CLiveRenderData m_renderer{1u, true, nullptr};
    CLiveRenderData m_host{1u, true, nullptr};
    CLiveRenderData m_canvas{1u, false, nullptr};
    CLNSuperLight* m_pLight = nullptr;
    float m_fLongitude = 1.0f;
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
    CCanvasStandin* canvas = fd >= 0 ? new CCanvasStandin(*mainUI, fd) : nullptr;
    if (canvas)
        mainUI->SetCanvasLiveView(canvas);
    const int result = QApplication::exec();
    mainUI->SetCanvasLiveView(nullptr);
    delete canvas;
    if (fd >= 0)
        close(fd);
    CMainApplication::ShutdownLogging();
    delete mainUI;
    return result;
}
