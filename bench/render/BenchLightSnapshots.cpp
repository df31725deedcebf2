// What copying a job's lights costs on the GUI thread as the job starts, beside the render it
// serves: for 10 and 100 lights (bulb, gradient, flat and sky shaders in turn, some with a value
// override), prints the milliseconds to copy every light, a canvas job of the same lights at
// 646 x 323 and a production map at 1024 x 512 (3 x 3 samples), both through a render manager
// on all threads, and the copy's share of each.
#include "ProjectFakes.h"
#include "CNoOutputConversion.h"

#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <OpenColorIO/OpenColorIO.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float g_fPi = 3.1415927f;

// Stands in for the real colour builder: it ignores the colour spaces, exposure and channel mask
// and hands back a processor with a unit matrix, made from OCIO's built-in raw config. No config
// file is needed, and colour conversion adds little to the render times.
bool BuildIdentity(OCIO_NAMESPACE::ConstProcessorRcPtr& out, const char*, const char*,
                   const char*, float, const int*)
{
    out = OCIO_NAMESPACE::Config::CreateRaw()->getProcessor(
        OCIO_NAMESPACE::MatrixTransform::Create());
    return true;
}

// Any outcome sets the flag, so a failed or skipped job also ends the wait in RunJob and its time
// is printed like that of a completed one.
class CDoneRequester : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob*) override { m_bDone = true; }
    void RenderFailed(CRenderJob*) override { m_bDone = true; }
    void RenderSkipped(CRenderJob*) override { m_bDone = true; }
    bool m_bDone = false;
};

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Fills the project with count lights whose settings depend only on the index, so each start
// measures the same scene. The project takes ownership of each light through AddNode.
void AddLights(CTestProject& test, int count)
{
    const eShaderTypes shaders[] = {eST_Bulb, eST_Gradient, eST_Flat, eST_Sky};
    for (int i = 0; i < count; ++i) {
        auto* light = new CLNSuperLight(eLNT_SuperLight, test.m_Notifier, test.m_Controller);
        light->m_nNodeId = static_cast<unsigned>(i + 1);
        light->m_eMasterShader = shaders[i % 4];
        // Indices 0, 3, 6 and 9 get the override, four lights out of ten. Shaders repeat every 4
        // lights and overrides every 3, so over 12 lights each shader occurs both with and without
        // one.
        light->m_abOverride[2] = i % 3 == 0;
        // Called once the shader and the override are set, so the connections are made from their
        // final values.
        light->UpdateLightShaderConnections();
        light->UpdateDimensions(0.3f, 0.3f);
        // The first angle spreads the lights evenly over a full turn. The second cycles through
        // seven steps from 0.25 pi to about 0.68 pi, so it stays clear of 0 and pi; light 5 of 10
        // gets pi and about 0.61 pi.
        light->UpdatePosition(2.0f * g_fPi * static_cast<float>(i) / static_cast<float>(count),
                              g_fPi * (0.25f + 0.5f * static_cast<float>(i % 7) / 7.0f));
        test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
    }
}

// Milliseconds for one copy of every light, the best of several rounds.
double CopyTime(CTestProject& test)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // The copies live until the end of the round, after the time is taken, so freeing them is
        // not counted while growing the vector is.
        std::vector<std::unique_ptr<CLightNodeBase>> copies;
        for (CLightNodeBase* light : test.m_Project.GetLightNodes())
            copies.push_back(light->CreateRenderSnapshot());
        best = std::min(best, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

// Milliseconds from queueing the job to hearing its outcome.
double RunJob(CRenderManager& manager, CDoneRequester& requester, CRenderJob* job)
{
    // Both jobs of a round share one requester, so a flag left set by the canvas job would end the
    // wait for the production job at once.
    requester.m_bDone = false;
    const auto start = std::chrono::steady_clock::now();
    manager.AddRenderJob(job);
    // Keeps this thread's events moving while it waits, so an outcome posted to this thread can be
    // delivered. There is no timeout: the loop ends only when a callback sets the flag.
    while (!requester.m_bDone)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    CSharedTextureSystem::InitialiseTextureSystem();
    std::printf("%6s %10s %12s %8s %14s %8s\n", "lights", "copy ms", "canvas ms", "share",
                "production ms", "share");
    for (const int count : {10, 100}) {
        // Project and manager are new for each count, so the 100-light round does not inherit the
        // first ten lights.
        CTestProject test;
        AddLights(test, count);
        CNoOutputConversion conversion;
        CRenderManager manager(test.m_Project, "Bench", conversion);
        manager.SetColourProcessorBuilder(&BuildIdentity);
        manager.Startup();
        CDoneRequester requester;

        // Measured before a job is queued, so no render competes with the copying.
        const double copy = CopyTime(test);

        // The job keeps a pointer to this local, which must outlive the render; RunJob returns
        // only after the outcome has been reported.
        CLiveRenderSettings target(323, false);
        auto* canvas = new CRenderJob(requester, &manager);
        canvas->m_eJobType = JT_CANVAS_UPDATE;
        canvas->m_nDuplicateKind = JT_CANVAS_UPDATE;
        canvas->m_nPurpose = CRenderJob::sm_nPurposePreview;
        canvas->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        canvas->m_pTargetRenderData = &target;
        canvas->m_vecNodeList = test.m_Project.GetLightNodes();
        const double canvasTime = RunJob(manager, requester, canvas);

        CProductionRenderParameters parameters;
        auto* production = new CRenderJob(requester, &manager);
        production->m_eJobType = JT_PRODUCTION_RENDER;
        production->m_nDuplicateKind = JT_PRODUCTION_RENDER;
        production->m_nPurpose = CRenderJob::sm_nPurposeProduction;
        production->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        production->m_pProductionParameters =
            std::make_shared<CProductionRenderParameters>(parameters);
        production->m_vecNodeList = test.m_Project.GetLightNodes();
        production->InitialiseSize(512);
        const double productionTime = RunJob(manager, requester, production);

        // Shares are percentages of the whole job time: a copy of 0.5 ms beside a canvas job of 50
        // ms prints 1.0%.
        std::printf("%6d %10.2f %12.1f %7.1f%% %14.1f %7.2f%%\n", count, copy, canvasTime,
                    100.0 * copy / canvasTime, productionTime, 100.0 * copy / productionTime);
        // Shut down while the requester, target and project still exist. Locals are destroyed in
        // reverse order, so the requester would otherwise go before the manager that reports to
        // it.
        manager.Shutdown();
    }
    return 0;
}
