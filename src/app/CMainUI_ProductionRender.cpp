// The production render: settles its settings (from the dialog or, for a repeat render, from the
// project), renders the map and then the area-light cards while a progress dialog runs, and
// writes the render-view snapshot and the project copy.
#include "app/CMainUI.h"

#include "core/CCacheColour.h"
#include "core/CLiveSettings.h"
#include "dialogs/CInitialSettings.h"
#include "dialogs/CProductionProgressDialog.h"
#include "kit/CErrorDialog.h"
#include "kit/CPersonsWait.h"
#include "kit/ZarimText.h"
#include "render/CRenderJob.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderView.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace
{
// Drives a production render from the settings to the written files. Render settles the width, the
// output name and the parameters, any of which can stop it, then waits in a nested event loop for
// the environment map, requests the area-light cards and writes the extras. The wait rests on
// m_nAwaitedProductionJob and m_bProductionRenderSuccess: the id is set before the job is queued,
// and it must be back at 0 for the job to count as done. Progress goes another way: steps add up
// under a mutex, and a timer carries them to the dialog.
const unsigned kCustomSizeId = 5;
// How often the GUI thread takes in the bands' progress steps.
const int kProgressPollMs = 50;

// An error of the render itself: queued, so that it opens once the render has let go of the
// project and the host requests it held are answered, not while they wait for its click.
void ShowRenderError(QWidget* parent, const std::string& text,
                     CErrorDialog::eErrorDialogFlags flags)
{
    // A named object, so that it lives until the function ends and ShowError runs inside its
    // scope; an unnamed one would be gone before the call.
    const CErrorDialog::CDeferScope afterTheRender;
    CErrorDialog::ShowError(parent, text, flags);
}

// Copies text into a 260-character field; false, leaving the field, when it does not fit.
template <size_t N> bool CopyToField(const std::string& text, char (&field)[N])
{
    // The field also needs room for the closing zero: with 260 characters, a text of 259 fits and
    // one of 260 does not.
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// The file's folder, with the subfolder below it when one is named.
QString OutputFolder(const QFileInfo& output, const std::string& subfolder)
{
    // The result has no separator at its end; callers that need one add it.
    QString folder = output.absolutePath();
    if (!subfolder.empty())
        folder += QDir::separator() + QString::fromStdString(subfolder);
    return folder;
}

// Creates the folder with its parents; a folder that cannot be made is logged.
bool MakeOutputFolder(const QString& folder)
{
    // mkpath also returns true for a folder that is already there.
    if (QDir().mkpath(folder))
        return true;
    qCritical("CMainUI::Render Cannot create folder \"%s\"", qUtf8Printable(folder));
    return false;
}

// Two paths name the same file: compared through the links of existing files, else as
// absolute clean paths.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    // canonicalFilePath is empty for a missing file, so without this test two different missing
    // files would compare as equal. An output not yet written is compared by its text, where
    // maps/../sky.exr and sky.exr come out the same.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// The dialog's starting values: the project's export settings; the host's "request_thumbnails"
// turns thumbnails on.
void FillInitialRenderSettings(const RUZOrAvaruziVazoridu& project,
                               CProductionRenderDlg::CInitialSettings& settings)
{
    // The length is bounded by the field, so a field filled to its last character, with no closing
    // zero, is not read past its end.
    settings.m_strOutputFilename.assign(project.m_szFile,
                                        strnlen(project.m_szFile, sizeof project.m_szFile));
    settings.m_nPresetSizeIndex = static_cast<int>(project.m_nSizeID);
    // Here and in FillProductionRenderParameters, m_bQuickRender carries the choice of
    // super-sampling, not of a render without the dialog; that one is m_bCanQuickRender.
    settings.m_bSuperSample = project.m_bQuickRender;
    settings.m_bRenderGuides = project.m_bRenderGuides;
    settings.m_eExportFileType = static_cast<int>(project.m_nTypeID);
    settings.m_nCustomWidth = static_cast<int>(project.m_nCustomWidth);
    settings.m_bFlipLongitude = project.m_bFlipLongitude;
    settings.m_fCustomRotation = project.m_fCustomRotation;
    settings.m_nTargetHostId = project.m_nTargetHostId;
    settings.m_nTargetRendererId = project.m_nTargetRendererId;
    settings.m_eFileFormatOption = static_cast<int>(project.m_nExportFileFormatOptions);
    settings.m_bMipmap = project.m_bExportMipmappedFile;
    settings.m_bTiled = project.m_bExportTiledFile;
    settings.m_strColourSpace = project.m_strExportColourSpace;
    settings.m_nAreaLightResolution = static_cast<int>(project.m_nCardExportResolution);
    settings.m_bGenerateThumbnails =
        project.m_bPrGenerateThumbnails ||
        CLiveSettings::sm_cSettings.SettingExists("request_thumbnails");
    settings.m_nThumbnailResolution = static_cast<int>(project.m_nPrThumbnailSize);
    settings.m_bGenerateRenderViewSnapshot = project.m_bPrGenerateRenderViewSnapshot;
    settings.m_bGenerateProjectFile = project.m_bPrGenerateProjectFile;
    settings.m_strRenderViewSubFolder = project.m_strPrSubfolderRenderView;
    settings.m_strThumbnailSubFolder = project.m_strPrSubfolderThumbnail;
    settings.m_strProjectFileSubFolder = project.m_strPrSubfolderProjectFile;
}

// Clears the running flag however the render ends.
class CRunningFlag
{
public:
    // The caller must have seen the flag as false before making one of these. An object made while
    // another is alive would clear the flag too early.
    explicit CRunningFlag(bool& flag) : m_rFlag(flag) { m_rFlag = true; }
    ~CRunningFlag() { m_rFlag = false; }
    // A copy would clear the flag when it went, while the render was still running.
    CRunningFlag(const CRunningFlag&) = delete;
    CRunningFlag& operator=(const CRunningFlag&) = delete;

private:
    bool& m_rFlag;
};
} // namespace

void CMainUI::InitialiseProductionRender()
{
    // Emitted on the GUI thread by the poll: the bands never wait for it.
    connect(this, &CMainUI::itemUpdateProductionRenderProgressBar, this,
            &CMainUI::slotUpdateProductionRenderProgressBar, Qt::DirectConnection);
    // A child of the controller, so Qt deletes it along with it. It ticks only while a progress
    // dialog is open.
    m_pProgressPoll = new QTimer(this);
    m_pProgressPoll->setInterval(kProgressPollMs);
    connect(m_pProgressPoll, &QTimer::timeout, this, &CMainUI::slotPollProductionRenderProgress);
    // Queued, so the label changes when the event loop next runs, not inside the call that sets
    // the text.
    connect(this, &CMainUI::itemUpdateProductionRenderProgressBarText, this,
            &CMainUI::slotUpdateProductionRenderProgressBarText, Qt::QueuedConnection);
}

bool CMainUI::StoredProductionRenderWidth(unsigned& width)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::vector<int> sizes;
    CProductionRenderDlg::GetDefaultExportSizes(sizes);
    // The custom id is tested first, so 5 means the custom width even if the list of sizes has an
    // entry at that index. Any other id must be a valid index, and on failure the width is left
    // alone.
    if (project.m_nSizeID == kCustomSizeId)
        width = project.m_nCustomWidth;
    else if (project.m_nSizeID < sizes.size())
        width = static_cast<unsigned>(sizes[project.m_nSizeID]);
    else
    {
        qDebug("CMainUI::Render: the stored size %u is not one of the %zu export sizes",
               project.m_nSizeID, sizes.size());
        return false;
    }
    return true;
}

bool CMainUI::SettleProductionRenderWidth(bool repeat, unsigned& width)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // A live render needs no stored file name, because SettleProductionRenderOutput makes one.
    const bool target = project.m_szFile[0] != '\0' || project.m_nTypeID == eEFT_Live;
    // A repeat render skips the dialog only when an earlier render succeeded, there is a target,
    // and the stored size is usable. The size is looked up last, so its log line appears only when
    // nothing else already calls for the dialog.
    if (!repeat || !project.m_bCanQuickRender || !target || !StoredProductionRenderWidth(width))
        return RunProductionRenderDialog(width);
    // A stored width that cannot be rendered fails the render with the reason.
    const std::string reason = CProductionRenderDlg::UnrenderableWidthReason(
        static_cast<int>(std::min<unsigned>(width, INT_MAX)));
    if (reason.empty())
        return true;
    qCritical("CMainUI::Render: %s", reason.c_str());
    ShowRenderError(m_pMainWindow, reason, CErrorDialog::EDF_CENTRE);
    return false;
}

bool CMainUI::RunProductionRenderDialog(unsigned& width)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    CProductionRenderDlg::CInitialSettings settings;
    FillInitialRenderSettings(project, settings);
    // The dialog keeps the preview without reading it; the canvas offers none yet.
    const QImage preview;
    // The application stops being topmost while the dialog is open; the value returned here is
    // passed back at the end to restore the state.
    const bool topmost = SetApplicationTopmost(false);
    // Guarded: the dialog's parent may go while it runs.
    QPointer<CProductionRenderDlg> dialog =
        new CProductionRenderDlg("MW", m_pMainWindow, preview, *this, project.m_vecHostPresets,
                                 settings, project, *this, *this);
    bool render = false;
    // exec runs an event loop in which the dialog can be deleted with its parent, so the pointer
    // is tested again before the choices are read.
    if (!dialog->Startup())
        qCritical("Failed to create export dialog");
    else if (dialog->exec() == 1 && dialog)
    {
        // The choices go into the project first, because the output name and the render parameters
        // are read from there. If this step fails, no width is taken and the render does not
        // start.
        render = RunWhole([&] {
            dialog->WriteChoicesToProject();
            UpdateTitleText();
        });
        // A negative width is raised to 0 before the cast, which would otherwise turn -1 into
        // 4294967295.
        if (render)
            width = static_cast<unsigned>(std::max(0, dialog->GetRenderWidth()));
        else
            TellNoMemory("start the render");
    }
    // If the dialog has already gone with its parent the guarded pointer is null, and deleting
    // null does nothing.
    delete dialog;
    SetApplicationTopmost(topmost);
    return render;
}

bool CMainUI::SettleProductionRenderOutput(std::string& output)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    switch (project.m_nTypeID)
    {
    case eEFT_OpenEXR:
    case eEFT_RadianceHDR:
        // Bounded by the field size, as in FillInitialRenderSettings.
        output.assign(project.m_szFile, strnlen(project.m_szFile, sizeof project.m_szFile));
        return !output.empty();
    case eEFT_Live:
    {
        eExportFileTypes format = eEFT_OpenEXR;
        QueryProxyImageFormat(format);
        // Emptied first, so that an empty string after the call shows that no name was made.
        output.clear();
        GetNewRawFilename(output, format, true);
        if (output.empty())
            qCritical("CMainUI::Render: no file for the live render");
        return !output.empty();
    }
    default:
        qCritical("CMainUI::Render: unknown export file type %u", project.m_nTypeID);
        return false;
    }
}

bool CMainUI::FillProductionRenderParameters(CProductionRenderParameters& parameters,
                                             unsigned width, std::string output)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    parameters.m_pProjectSettings = &project;
    parameters.m_pProgressCallback = this;
    parameters.m_nRenderableNodeCount = project.GetRenderableLightNodeCount();
    parameters.m_nMapWidth = width;
    parameters.m_bSuperSampling = project.m_bQuickRender;
    parameters.m_bLongitudeFlip = project.m_bFlipLongitude;
    parameters.m_fRotation = project.m_fCustomRotation;
    parameters.m_nFinalImageFormat = project.m_nExportFileFormatOptions;
    parameters.m_nOutputFileType = project.m_nTypeID;
    parameters.m_bTiled = project.m_bExportTiledFile;
    parameters.m_bMipmap = project.m_bExportMipmappedFile;
    parameters.m_strColourSpace = project.m_strExportColourSpace;
    // Stays at 2 unless proxy format 2 changes it to 3 below.
    parameters.m_nTextureOptions = 2;
    const QFileInfo info(QString::fromStdString(output));
    if (project.m_bPrGenerateThumbnails)
    {
        parameters.m_bThumbnails = true;
        parameters.m_nThumbnailSize = project.m_nPrThumbnailSize;
        parameters.m_strThumbnailFolder =
            (OutputFolder(info, project.m_strPrSubfolderThumbnail) + QDir::separator())
                .toStdString();
    }
    // The suffix is added before the checks, so both judge the final name: with proxy format 3,
    // sky.exr is checked as sky.exr.tx. Only the local copy changes, and Render reads the name
    // back from m_szOutputPath.
    if (project.GetProxyFormat() == 3)
        output += ".tx";
    else if (project.GetProxyFormat() == 2)
    {
        output += ".tex";
        parameters.m_nTextureOptions = 3;
    }
    std::string reason;
    // A live render writes to a name made by GetNewRawFilename, not one chosen by the user, so it
    // is not compared with the assets.
    if (project.m_nTypeID != eEFT_Live && !CheckRenderOutputDoesNotOverrideAssets(output, reason))
    {
        ShowRenderError(m_pMainWindow,
                        "<p>The render would overwrite a file of the project:\n" +
                            ZarimEscaped(output) + "\n\n" + ZarimEscaped(reason) +
                            "\n\nChoose another output file.</p>",
                        CErrorDialog::EDF_LEFT);
        return false;
    }
    if (!CopyToField(output, parameters.m_szOutputPath))
    {
        ShowRenderError(m_pMainWindow,
                        "<p>The output file name is too long:\n" + ZarimEscaped(output) +
                            "\n\nIt may have at most " +
                            std::to_string(sizeof parameters.m_szOutputPath - 1) +
                            " characters.</p>",
                        CErrorDialog::EDF_LEFT);
        return false;
    }
    return true;
}

bool CMainUI::CheckRenderOutputDoesNotOverrideAssets(const std::string& file, std::string& reason)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const QString output = QString::fromStdString(file);
    std::vector<std::pair<std::string, std::string>> assets;
    {
        // The paths are copied under the lock and compared after it is released, so the file
        // queries below do not keep the node list locked.
        const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        for (const CLightNodeBase* node : project.GetLightNodes())
            for (const CProjectAsset& asset : node->GetAssetList())
                assets.emplace_back(asset.m_strPath, asset.m_strLabel);
    }
    // The backplate belongs to the project rather than to a node, so the loop above does not find
    // it.
    assets.emplace_back(project.m_strGlowvexBackplate, "the render view's backplate");
    for (const auto& [path, label] : assets)
    {
        // An asset with an empty path names no file and cannot clash with the output.
        if (path.empty() || !SameFile(output, QString::fromStdString(path)))
            continue;
        reason = "The file is used by " + label + ".";
        qCritical("CMainUI::Render: the output %s is used by %s", file.c_str(), label.c_str());
        return false;
    }
    return true;
}

void CMainUI::OpenProductionProgressDialog()
{
    m_pProgressDialog = new CProductionProgressDialog(m_pMainWindow);
    // Both counters start again: the total shown so far and the steps not yet taken over. The
    // second is shared with the threads that report progress, hence the lock.
    m_fProductionProgress = 0.0f;
    {
        const std::lock_guard<std::mutex> lock(m_ProgressMutex);
        m_fPendingProgress = 0.0f;
    }
    m_pProgressDialog->setMinimumDuration(500);
    m_pProgressDialog->setWindowModality(Qt::WindowModal);
    m_pProgressDialog->show();
    if (m_pProgressPoll)
        m_pProgressPoll->start();
}

void CMainUI::CloseProductionProgressDialog()
{
    // Stopped first, so that no further tick reaches the dialog while it is being closed.
    if (m_pProgressPoll)
        m_pProgressPoll->stop();
    m_pProgressDialog->setValue(100);
    m_pProgressDialog->hide();
    delete m_pProgressDialog;
    // The slots test this pointer, so a queued text that arrives after the dialog has gone is
    // dropped.
    m_pProgressDialog = nullptr;
}

bool CMainUI::WaitForProductionOutcome()
{
    QEventLoop loop;
    // This signal is what ends the loop below; without the connection the wait would not return,
    // so it is not begun.
    if (!connect(this, &CMainUI::itemProductionRenderComplete, &loop, &QEventLoop::quit))
    {
        qCritical("Failed to connect production render complete signal!!!");
        m_nAwaitedProductionJob = 0;
        return false;
    }
    // A job the manager refused or ran at once has already reported: nothing to wait for.
    if (m_nAwaitedProductionJob != 0)
        loop.exec();
    // An id of 0 says that the outcome was reported, and the flag says that it was good. A loop
    // that ends with the id still set counts as a failure.
    const bool success = m_bProductionRenderSuccess && m_nAwaitedProductionJob == 0;
    m_nAwaitedProductionJob = 0;
    return success;
}

bool CMainUI::AwaitProductionJob(CRenderManager& manager, CRenderJob* job)
{
    // Reset, so that success left over from an earlier job cannot pass for this one.
    m_bProductionRenderSuccess = false;
    if (!job)
        return false;
    if (HostRenderCancelled())
    {
        qDebug("CMainUI::Render: the render was cancelled by a host: job not queued");
        // The job was never queued, so nothing else will finish it and it has to be released here.
        manager.CleanUpMemoryFromCompletedJob(job);
        return false;
    }
    // Attached before the job is queued, since the manager may start on it at once.
    job->m_pRequesterCancel = m_pHostRenderCancel;
    // Set before the job is queued: the manager may report on it before it returns.
    m_nAwaitedProductionJob = job->m_nUniqueId;
    if (!manager.AddRenderJob(job))
    {
        // A refused job has no outcome to wait for, so its id must not stay behind.
        m_nAwaitedProductionJob = 0;
        return false;
    }
    return WaitForProductionOutcome();
}

bool CMainUI::PerformProductionRenderEnvironmentMap(CProductionRenderParameters& parameters)
{
    m_bProductionRenderSuccess = false;
    if (parameters.m_pProgressCallback)
        parameters.m_pProgressCallback->SetProgressBarText("Rendering Environment Map ....");
    return AwaitProductionJob(m_mainRenderManager,
                              MakeProductionRenderJob(*this, JT_PRODUCTION_RENDER, parameters));
}

bool CMainUI::Render(bool repeat)
{
    std::string renderedFile;
    return Render(repeat, renderedFile);
}

bool CMainUI::Render(bool repeat, std::string& renderedFile)
{
    // The dialog and the waits run event loops, through which a menu command can get here again.
    // The test comes before the flag object is made, so that a refused call does not clear the
    // flag of the running render.
    if (m_bProductionRenderRunning)
    {
        qDebug("CMainUI::Render: a production render is already running");
        return false;
    }
    const CRunningFlag running(m_bProductionRenderRunning);
    // The dialog and the waits for the jobs run event loops; the render reads the project
    // throughout: the user waits for it, and host requests that would change it are refused.
    const CPersonsWait renderReadsTheProject;
    m_bProductionCancelled = false;
    // A host that went before its request was taken up gets no dialog.
    if (HostRenderCancelled())
    {
        qDebug("CMainUI::Render: the host that asked for the render has gone: not rendered");
        return false;
    }
    unsigned width = 0;
    std::string output;
    // Each job of the render takes its own copy of these.
    CProductionRenderParameters parameters;
    // The order matters: the dialog writes its choices to the project, the output name is read
    // from there, and the parameters need both the width and the name. The first failure ends the
    // render before the progress dialog opens.
    if (!SettleProductionRenderWidth(repeat, width) || !SettleProductionRenderOutput(output) ||
        !FillProductionRenderParameters(parameters, width, output))
        return false;
    // Takes over the name with any proxy suffix, which was added to a copy.
    output = parameters.m_szOutputPath;
    // The host may have gone while the dialog was open: nothing is rendered for it.
    if (HostRenderCancelled())
    {
        qDebug("CMainUI::Render: the host that asked for the render has gone: not rendered");
        return false;
    }

    OpenProductionProgressDialog();
    m_strProductionFailure.clear();
    // A cancel that comes in during the map counts as failure, so the cards are not started.
    bool success = PerformProductionRenderEnvironmentMap(parameters) && !HostRenderCancelled();
    if (success)
    {
        // Cleared after the map's success, so the card step has to set it again for the render to
        // succeed.
        m_bProductionRenderSuccess = false;
        SetProgressBarText("Rendering Cards ....");
        RequestProductionAreaLightRenders(*this, parameters);
        success = m_bProductionRenderSuccess;
    }
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (success)
    {
        // A live render's file is neither announced nor returned, and renderedFile keeps the value
        // it came with. The extras are written in both cases.
        if (project.m_nTypeID != eEFT_Live)
        {
            emit signalZARIM_NOTIF_ENVMAP_UPDATE(output);
            renderedFile = output;
        }
        WriteProductionExtras(output);
    }
    else if (!HostRenderCancelled())
        ShowProductionRenderFailure(output);

    SendStatsFinalRenderUsage();
    SendStatsLightNodeUsage();
    // Closed after the extras, because they still set the dialog's text.
    CloseProductionProgressDialog();
    // The first success allows later repeat renders to skip the dialog. The project is marked as
    // modified only when this flag changes.
    if (success && !project.m_bCanQuickRender)
    {
        project.m_bCanQuickRender = true;
        m_core.SetProjectModified(true);
    }
    return success;
}

void CMainUI::WriteProductionExtras(const std::string& output)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const QFileInfo info(QString::fromStdString(output));
    // The name is cut at its first dot: sky.v2.exr.tx gives sky, and the extras become
    // sky-RenderView.png and sky.Qmb.
    const QString base = info.fileName().section('.', 0, 0);
    const QString separator = QDir::separator();
    if (project.m_bPrGenerateRenderViewSnapshot)
    {
        SetProgressBarText("Rendering Thumbnails ....");
        const QString folder = OutputFolder(info, project.m_strPrSubfolderRenderView);
        const QString file = QString("%1%2%3-RenderView.png").arg(folder, separator, base);
        std::unique_ptr<CCacheColour[]> pixels;
        int width = 0;
        int height = 0;
        // A failed snapshot is logged and nothing more: the map is already written, and the render
        // still counts as a success.
        if (!m_pRenderView || !m_pRenderView->GetTransformedRenderViewData(pixels, width, height))
            qCritical("CMainUI::Render Failed to retrieve Render View image data to save.");
        else if (MakeOutputFolder(folder) &&
                 !CRenderManager::SaveCacheColourToPng(file.toStdString(), width, height,
                                                       pixels.get(), 1.0f))
            qCritical("CMainUI::Render Failed to save the render view image \"%s\"",
                      qUtf8Printable(file));
    }
    if (project.m_bPrGenerateProjectFile)
    {
        SetProgressBarText("Saving Project File ....");
        const QString folder = OutputFolder(info, project.m_strPrSubfolderProjectFile);
        const std::string file = QString("%1%2%3.Qmb").arg(folder, separator, base).toStdString();
        // The result is not tested: the save is tried anyway, and its failure is logged below.
        MakeOutputFolder(folder);
        if (!SaveProject(file))
            qCritical("CMainUI::Render Failed to generate project file \"%s\"", file.c_str());
    }
}

void CMainUI::ShowProductionRenderFailure(const std::string& output)
{
    std::string text = "<p>Failed to write file: \n" + ZarimEscaped(output) + "\n\n";
    // The writer's own reason (a full disk, say) is the one to give when it is known.
    if (!m_strProductionFailure.empty())
    {
        text += "Reason:<blockquote>" + ZarimEscaped(m_strProductionFailure) +
                "</blockquote></p>";
    }
    else
    {
        text += "Possible reasons for this are:<blockquote>";
        if (m_core.GetProjectSettings().m_eStartUpMode == eSUM_Live)
            text += "File is in use by connected host\n";
        text += "Invalid file permissions\nThe file is open in another external "
                "application</blockquote></p>";
    }
    qCritical("CMainUI::Render Failed: Failed to write file %s", output.c_str());
    ShowRenderError(m_pMainWindow, text, CErrorDialog::EDF_LEFT);
}

void CMainUI::slotMenuProjectRender()
{
    Render(false);
}

void CMainUI::slotMenuProjectReRender()
{
    // Uses the stored settings, but still opens the dialog when the project has no earlier
    // success, no target or no usable size.
    Render(true);
}

void CMainUI::SetProgressBarTitle(const char* text)
{
    if (m_pProgressDialog)
        m_pProgressDialog->setWindowTitle(QString::fromUtf8(text));
}

void CMainUI::SetProgressBarText(const char* text)
{
    // Sent as a signal rather than set directly, so a call is harmless when no dialog is open.
    emit itemUpdateProductionRenderProgressBarText(QString::fromUtf8(text));
}

void CMainUI::UpdateProgressBar(float delta)
{
    // Steps between two polls merge into one: 0.5 and 0.25 reach the dialog as a single 0.75.
    const std::lock_guard<std::mutex> lock(m_ProgressMutex);
    m_fPendingProgress += delta;
}

void CMainUI::slotPollProductionRenderProgress()
{
    float delta = 0.0f;
    {
        const std::lock_guard<std::mutex> lock(m_ProgressMutex);
        // Read and set to zero under one lock, so a step added at the same moment is neither lost
        // nor counted twice.
        delta = std::exchange(m_fPendingProgress, 0.0f);
    }
    // Emitted after the lock is released. The slot runs directly inside this call, and threads
    // that report progress do not have to wait for the dialog to redraw.
    if (delta != 0.0f)
        emit itemUpdateProductionRenderProgressBar(delta);
}

void CMainUI::HideProgressBar() {}

void CMainUI::CloseProgressBar() {}

void CMainUI::slotUpdateProductionRenderProgressBar(float delta)
{
    if (!m_pProgressDialog)
        return;
    // Held at 99, so 98.5 plus a step of 2 shows 99; the value 100 is left to
    // CloseProductionProgressDialog.
    m_fProductionProgress = std::min(m_fProductionProgress + delta, 99.0f);
    // The cast cuts the fraction for display, so 42.9 shows as 42. The total keeps it, and small
    // steps still add up.
    m_pProgressDialog->setValue(static_cast<int>(m_fProductionProgress));
}

void CMainUI::slotUpdateProductionRenderProgressBarText(QString text)
{
    if (m_pProgressDialog)
        m_pProgressDialog->setLabelText(text);
}
