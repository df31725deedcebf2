// A production render of a 10-light project to an OpenEXR lat-long texture, 4096 and 8192 wide,
// through the controller's whole flow, next to its two parts measured alone in the same run:
// rendering the map into memory and writing that map as the same texture.
//
// Usage: bench_production_render [widths...]   (default 4096 8192)
#include "PrivateStudioFolders.h"
#include "app/CMainUI.h"
#include "core/CCacheColour.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Takes the map of a production job rendered into memory.
class CMapKeeper final : public IRenderRequester
{
public:
    void RenderComplete(CRenderJob* job) override
    {
        // The keeper owns the pixels from here on and frees them as an array. Clearing the job's
        // output slot afterwards leaves nothing reachable through it that points at memory the
        // keeper now owns.
        m_pImage.reset(job->GetOutputImage());
        *job->m_ppOutputImage = nullptr;
        Finish(true);
    }
    void RenderFailed(CRenderJob*) override { Finish(false); }
    void RenderSkipped(CRenderJob*) override { Finish(false); }

    std::unique_ptr<CCacheColour[]> m_pImage;
    // Set by every outcome, so the caller can tell an answer that came before it entered the loop
    // from one still to come.
    bool m_bDone = false;
    bool m_bOk = false;
    QEventLoop m_Loop;

private:
    void Finish(bool ok)
    {
        m_bDone = true;
        m_bOk = ok;
        m_Loop.quit();
    }
};

// Forgets the peak resident memory so far, so the next reading is the peak of what follows.
void ResetPeakMemory()
{
    // The temporary stream is closed at the end of the statement, which flushes the write before
    // anything is measured. The peak restarts at the current resident size, not at zero, so memory
    // already held still counts in the next reading.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Reads the process's resident high-water mark, which the kernel gives in kB: 2097152 kB comes
// back as 2048. Without such a line the result is 0.
double PeakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

struct CMeasure
{
    double m_fSeconds = 0.0;
    double m_fPeakMB = 0.0;
    bool m_bOk = false;
};

// Runs the work once and takes its bool result as success. The peak is reset before the clock
// starts and read after the clock is, so the /proc accesses stay out of the time.
template <class F> CMeasure Measure(F&& work)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    CMeasure measure;
    measure.m_bOk = work();
    measure.m_fSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    measure.m_fPeakMB = PeakMemoryMB();
    return measure;
}

// The parameters the flow fills from the project, to memory and without progress reports.
void FillParameters(CProductionRenderParameters& parameters, RUZOrAvaruziVazoridu& project,
                    unsigned width)
{
    // Only borrowed: the project has to outlive the parameters and every copy of them.
    parameters.m_pProjectSettings = &project;
    parameters.m_nRenderableNodeCount = project.GetRenderableLightNodeCount();
    parameters.m_nMapWidth = width;
    parameters.m_bSuperSampling = project.m_bQuickRender;
    parameters.m_bLongitudeFlip = project.m_bFlipLongitude;
    parameters.m_fRotation = project.m_fCustomRotation;
    parameters.m_nFinalImageFormat = project.m_nExportFileFormatOptions;
    parameters.m_nOutputFileType = 2;
    parameters.m_strColourSpace = project.m_strExportColourSpace;
    parameters.m_nTextureOptions = 2;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared before the application and the controller, so it is destroyed after them and the
    // folder is removed last.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const std::string folder = home.path().toStdString();
    UsePrivateStudioFolders(folder);
    // The final 0 keeps a value the caller has already set in the environment.
    setenv("OCIO", LUMERIN_OCIO_CONFIG, 0);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<unsigned> widths;
    for (int i = 1; i < argc; ++i)
        widths.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    if (widths.empty())
        widths = {4096, 8192};

    QApplication application(argc, argv);
    // The log lines of every job would dominate the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    CMainUI controller;
    if (!controller.Startup(eSUM_Standalone))
        return 1;
    RUZOrAvaruziVazoridu& project = *g_pProjectSettings;
    for (unsigned i = 0; i < 10; ++i)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, controller, controller);
        light->m_nNodeId = i;
        // The first size runs from 0.20 for light 0 to 0.47 for light 9, so no two lights are the
        // same.
        light->UpdateDimensions(0.2f + 0.03f * static_cast<float>(i), 0.25f);
        const float step = static_cast<float>(i);
        // The first coordinate grows to 5.4 at light 9, while the second cycles through five
        // values from 0.4 to 1.2. Lights 0 and 5 share the second but lie 3.0 apart in the first.
        light->UpdatePosition(0.6f * step, 0.4f + 0.2f * static_cast<float>(i % 5));
        // Ownership of the light passes to the project here.
        project.AddNode(std::unique_ptr<CLightNodeBase>(light));
    }
    const std::string output = folder + "/sky.exr";
    std::snprintf(project.m_szFile, sizeof project.m_szFile, "%s", output.c_str());
    project.m_nTypeID = 0;
    project.m_nSizeID = 5;
    project.m_nExportFileFormatOptions = 1;
    project.m_bCanQuickRender = true;

    std::printf("Production render of 10 lights to an OpenEXR lat-long texture (half float), "
                "supersampling %s, %d render threads\n",
                project.m_bQuickRender ? "on" : "off",
                QThreadPool::globalInstance()->maxThreadCount());
    std::printf("%6s | %-18s | %-18s | %-18s | %-18s | %-7s | %s\n", "width",
                "flow s / peak MB", "render map", "write file", "parts: sum / max", "adds",
                "texture from memory");
    project.m_nCustomWidth = 256;
    controller.Render(true); // warms the texture system, colour pipeline and writers
    for (const unsigned width : widths)
    {
        project.m_nCustomWidth = width;
        // The map kept for the previous width was freed at the end of that iteration, so it does
        // not count in this peak.
        const CMeasure flow = Measure([&] { return controller.Render(true); });

        CProductionRenderParameters parameters;
        FillParameters(parameters, project, width);
        CMapKeeper keeper;
        const CMeasure render = Measure([&] {
            if (!controller.RequestProductionRender(keeper, JT_PRODUCTION_RENDER, parameters))
                return false;
            // The answer may already have come during the request. Quitting a loop that is not
            // running has no effect, so entering it then would wait forever.
            if (!keeper.m_bDone)
                keeper.m_Loop.exec();
            return keeper.m_bOk && keeper.m_pImage != nullptr;
        });
        // The file as the pipeline writes it after rendering: the temporary OpenEXR file, then
        // the texture made from it.
        CProductionRenderParameters fileParameters = parameters;
        // Changed in the copy only: the texture made from memory below still takes its
        // configuration from the unchanged parameters.
        fileParameters.m_nOutputFileType = 0;
        std::snprintf(fileParameters.m_szOutputPath, sizeof fileParameters.m_szOutputPath, "%s",
                      (folder + "/parts.exr").c_str());
        // A borrowed pointer, null when the render gave no map; both measurements below check it
        // first. The keeper, declared before the job, still owns the pixels.
        CCacheColour* pixels = keeper.m_pImage.get();
        // This job is filled in by hand and handed straight to the manager's output steps, so no
        // rendering is counted in the write time.
        CRenderJob job(keeper, &controller.GetMainRenderManager());
        job.m_nPurpose = CRenderJob::sm_nPurposeProduction;
        job.m_nOutputKind = CRenderJob::sm_nOutputFile;
        job.m_eJobType = JT_PRODUCTION_RENDER;
        job.InitialiseSize(static_cast<int>(width), static_cast<int>(width / 2));
        job.m_pProductionParameters = std::make_shared<CProductionRenderParameters>(fileParameters);
        job.m_strRawTempFolder = folder + "/proxy";
        // The slot is the local variable itself, which therefore has to stay in scope while the
        // job is used.
        job.m_ppOutputImage = &pixels;
        job.m_nFileType = fileParameters.m_nOutputFileType;
        CRenderManager& manager = controller.GetMainRenderManager();
        const CMeasure write = Measure([&] {
            if (!pixels || !manager.PrepareFileBasedOutput(job))
                return false;
            // The outcome is stored in the job before the commit, which runs either way and whose
            // result decides whether the write counts as done.
            job.m_bFilesWritten = manager.PerformPostRenderOperations(&job);
            return manager.CommitJobFiles(job);
        });
        // For reference: the same texture made straight from the map in memory.
        const CMeasure texture = Measure([&] {
            OIIO::ImageSpec config;
            if (!pixels || !CRenderManager::MakeFinalTextureConfig(parameters, config))
                return false;
            // Wraps the existing pixels without copying them, read as four floats each: at 8192 x
            // 4096 that is 512 MiB this measurement need not hold twice.
            const OIIO::ImageBuf image(OIIO::ImageSpec(static_cast<int>(width),
                                                       static_cast<int>(width / 2), 4,
                                                       OIIO::TypeDesc::FLOAT),
                                       pixels);
            return OIIO::ImageBufAlgo::make_texture(OIIO::ImageBufAlgo::MakeTxEnvLatl, image,
                                                    folder + "/memory.exr", config);
        });
        const double parts = render.m_fSeconds + write.m_fSeconds;
        // One printf takes four cells, so four static buffers are used in turn. A fifth call in
        // the same statement would overwrite the first cell's text.
        const auto cell = [](const CMeasure& m) {
            static char text[4][40];
            static int next = 0;
            char* out = text[next++ % 4];
            // A failed measurement is marked with "!!"; both endings are two characters wide,
            // which keeps the columns aligned.
            std::snprintf(out, sizeof text[0], "%7.2f / %6.0f%s", m.m_fSeconds, m.m_fPeakMB,
                          m.m_bOk ? "  " : "!!");
            return out;
        };
        // The parts run one after the other, so their times add up but their peaks do not: the
        // larger one stands for both. A flow of 12 s against parts of 10 s prints +20.0%.
        std::printf("%6u | %s | %s | %s | %7.2f / %6.0f   | %+6.1f%% | %s\n", width, cell(flow),
                    cell(render), cell(write), parts, std::max(render.m_fPeakMB, write.m_fPeakMB),
                    100.0 * (flow.m_fSeconds - parts) / parts, cell(texture));
        // Shows each finished row at once even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    return 0;
}
