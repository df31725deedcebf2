// The production render: settles its settings (from the dialog or, for a repeat render, from the
// project), renders the map and then the area-light cards while a progress dialog runs, and
// writes the render-view snapshot and the project copy.
#include "app/CMainUI.h"

#include "app/IProductionRenderDialog.h"
#include "core/CCacheColour.h"
#include "core/CLiveSettings.h"
#include "kit/CErrorDialog.h"
#include "kit/ZarimText.h"
#include "render/CRenderJob.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderView.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
const unsigned kCustomSizeId = 5;
const size_t kMostExportSizes = 5;

// Copies text into a 260-character field; false, leaving the field, when it does not fit.
template <size_t N> bool CopyToField(const std::string& text, char (&field)[N])
{
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// The file's folder, with the subfolder below it when one is named.
QString OutputFolder(const QFileInfo& output, const std::string& subfolder)
{
    QString folder = output.absolutePath();
    if (!subfolder.empty())
        folder += QDir::separator() + QString::fromStdString(subfolder);
    return folder;
}

// Two paths name the same file: compared through the links of existing files, else as
// absolute clean paths.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// Clears the running flag however the render ends.
class CRunningFlag
{
public:
    explicit CRunningFlag(bool& flag) : m_rFlag(flag) { m_rFlag = true; }
    ~CRunningFlag() { m_rFlag = false; }
    CRunningFlag(const CRunningFlag&) = delete;
    CRunningFlag& operator=(const CRunningFlag&) = delete;

private:
    bool& m_rFlag;
};
} // namespace

void CMainUI::InitialiseProductionRender()
{
    connect(this, &CMainUI::itemUpdateProductionRenderProgressBar, this,
            &CMainUI::slotUpdateProductionRenderProgressBar, Qt::BlockingQueuedConnection);
    connect(this, &CMainUI::itemUpdateProductionRenderProgressBarText, this,
            &CMainUI::slotUpdateProductionRenderProgressBarText, Qt::QueuedConnection);
}

void CMainUI::GetDefaultExportSizes(std::vector<int>& sizes)
{
    sizes.clear();
    std::string presets;
    if (CLiveSettings::sm_cSettings.GetSettingValue("custom_export_presets", presets))
    {
        for (const QString& entry : QString::fromStdString(presets).split(','))
        {
            bool ok = false;
            const int width = entry.trimmed().toInt(&ok);
            if (ok && width > 0 && sizes.size() < kMostExportSizes)
                sizes.push_back(width);
        }
    }
    if (sizes.empty())
        sizes = {1500, 3000, 5000, 10000, 15000};
}

bool CMainUI::StoredProductionRenderWidth(unsigned& width)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    std::vector<int> sizes;
    GetDefaultExportSizes(sizes);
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
    return width > 0;
}

bool CMainUI::SettleProductionRenderWidth(bool repeat, unsigned& width)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    const bool target = project.m_szFile[0] != '\0' || project.m_nTypeID == 2;
    if (repeat && project.m_bCanQuickRender && target && StoredProductionRenderWidth(width))
        return true;
    if (m_pProductionRenderDlg)
        return RunProductionRenderDialog(width);
    // Without the dialog the project's stored settings are all there is.
    if (target && StoredProductionRenderWidth(width))
        return true;
    qDebug("Failed to create export dialog");
    return false;
}

bool CMainUI::RunProductionRenderDialog(unsigned& width)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    CProductionRenderChoices choices;
    choices.m_strFile.assign(project.m_szFile, strnlen(project.m_szFile, sizeof project.m_szFile));
    choices.m_nSizeId = project.m_nSizeID;
    choices.m_bFastRender = project.m_bFastPreview;
    choices.m_bFlipOutput = project.m_bFlipLongitude;
    choices.m_nFileType = project.m_nTypeID;
    choices.m_nCustomWidth = project.m_nCustomWidth;
    choices.m_nTargetHostId = project.m_nTargetHostId;
    choices.m_nTargetRendererId = project.m_nTargetRendererId;
    choices.m_fRotation = project.m_fCustomRotation;
    choices.m_nFileFormatOption = project.m_nExportFileFormatOptions;
    choices.m_bTileOutput = project.m_bExportTiledFile;
    choices.m_bMipmapOutput = project.m_bExportMipmappedFile;
    choices.m_strColourSpace = project.m_strExportColourSpace;
    choices.m_nCardExportResolution = project.m_nCardExportResolution;
    choices.m_bThumbnails = project.m_bPrGenerateThumbnails ||
                            CLiveSettings::sm_cSettings.SettingExists("request_thumbnails");
    choices.m_nThumbnailSize = project.m_nPrThumbnailSize;
    choices.m_bRenderViewSnapshot = project.m_bPrGenerateRenderViewSnapshot;
    choices.m_bProjectFile = project.m_bPrGenerateProjectFile;
    choices.m_strRenderViewSubFolder = project.m_strPrSubfolderRenderView;
    choices.m_strThumbnailSubFolder = project.m_strPrSubfolderThumbnail;
    choices.m_strProjectFileSubFolder = project.m_strPrSubfolderProjectFile;

    const bool topmost = SetApplicationTopmost(false);
    const IProductionRenderDialog::eOutcome outcome =
        m_pProductionRenderDlg->Run(m_pMainWindow, choices);
    SetApplicationTopmost(topmost);
    switch (outcome)
    {
    case IProductionRenderDialog::ePRD_Failed:
        qDebug("Failed to create export dialog");
        return false;
    case IProductionRenderDialog::ePRD_Rejected:
        return false;
    case IProductionRenderDialog::ePRD_Accepted:
        m_core.SetProjectModified(true);
        return false;
    case IProductionRenderDialog::ePRD_RenderRequested:
        break;
    }
    if (!CopyToField(choices.m_strFile, project.m_szFile))
    {
        CErrorDialog::ShowError(m_pMainWindow,
                                "<p>The output file name is too long:\n" +
                                    ZarimEscaped(choices.m_strFile) + "\n\nIt may have at most " +
                                    std::to_string(sizeof project.m_szFile - 1) +
                                    " characters.</p>",
                                CErrorDialog::EDF_LEFT);
        return false;
    }
    project.m_nSizeID = choices.m_nSizeId;
    project.m_bQuickRender = !choices.m_bFastRender;
    project.m_bRenderGuides = false;
    project.m_bFlipLongitude = choices.m_bFlipOutput;
    project.m_nTypeID = choices.m_nFileType;
    project.m_nCustomWidth = choices.m_nCustomWidth;
    project.m_bFastPreview = choices.m_bFastRender;
    project.m_nTargetHostId = choices.m_nTargetHostId;
    project.m_nTargetRendererId = choices.m_nTargetRendererId;
    project.m_fCustomRotation = choices.m_fRotation;
    project.m_nExportFileFormatOptions = choices.m_nFileFormatOption;
    project.m_bExportTiledFile = choices.m_bTileOutput;
    project.m_bExportMipmappedFile = choices.m_bMipmapOutput;
    project.m_strExportColourSpace = choices.m_strColourSpace;
    project.m_nCardExportResolution = choices.m_nCardExportResolution;
    project.m_bPrGenerateThumbnails = choices.m_bThumbnails;
    project.m_nPrThumbnailSize = choices.m_nThumbnailSize;
    project.m_bPrGenerateRenderViewSnapshot = choices.m_bRenderViewSnapshot;
    project.m_bPrGenerateProjectFile = choices.m_bProjectFile;
    project.m_strPrSubfolderRenderView = choices.m_strRenderViewSubFolder;
    project.m_strPrSubfolderThumbnail = choices.m_strThumbnailSubFolder;
    project.m_strPrSubfolderProjectFile = choices.m_strProjectFileSubFolder;
    UpdateTitleText();
    width = choices.m_nRenderWidth;
    return true;
}

bool CMainUI::SettleProductionRenderOutput(std::string& output)
{
    const RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    switch (project.m_nTypeID)
    {
    case eEFT_OpenEXR:
    case eEFT_RadianceHDR:
        output.assign(project.m_szFile, strnlen(project.m_szFile, sizeof project.m_szFile));
        return !output.empty();
    case 2:
    {
        eExportFileTypes format = eEFT_OpenEXR;
        QueryProxyImageFormat(format);
        output.clear();
        GetNewRawFilename(output, format, true);
        if (output.empty())
            qDebug("CMainUI::Render: no file for the live render");
        return !output.empty();
    }
    default:
        qDebug("CMainUI::Render: unknown export file type %u", project.m_nTypeID);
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
    if (project.GetProxyFormat() == 3)
        output += ".tx";
    else if (project.GetProxyFormat() == 2)
    {
        output += ".tex";
        parameters.m_nTextureOptions = 3;
    }
    std::string reason;
    if (project.m_nTypeID != 2 && !CheckRenderOutputDoesNotOverrideAssets(output, reason))
    {
        CErrorDialog::ShowError(m_pMainWindow,
                                "<p>The render would overwrite a file of the project:\n" +
                                    ZarimEscaped(output) + "\n\n" + ZarimEscaped(reason) +
                                    "\n\nChoose another output file.</p>",
                                CErrorDialog::EDF_LEFT);
        return false;
    }
    if (!CopyToField(output, parameters.m_szOutputPath))
    {
        CErrorDialog::ShowError(m_pMainWindow,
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
        const std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
        for (const CLightNodeBase* node : project.GetLightNodes())
            for (const CProjectAsset& asset : node->GetAssetList())
                assets.emplace_back(asset.m_strPath, asset.m_strLabel);
    }
    assets.emplace_back(project.m_strGlowvexBackplate, "the render view's backplate");
    for (const auto& [path, label] : assets)
    {
        if (path.empty() || !SameFile(output, QString::fromStdString(path)))
            continue;
        reason = "The file is used by " + label + ".";
        qDebug("CMainUI::Render: the output %s is used by %s", file.c_str(), label.c_str());
        return false;
    }
    return true;
}

void CMainUI::OpenProductionProgressDialog()
{
    m_pProgressDialog = new QProgressDialog("Rendering...", QString(), 0, 100, m_pMainWindow,
                                            Qt::FramelessWindowHint);
    m_fProductionProgress = 0.0f;
    m_pProgressDialog->setMinimumDuration(500);
    m_pProgressDialog->setWindowModality(Qt::WindowModal);
    m_pProgressDialog->show();
}

void CMainUI::CloseProductionProgressDialog()
{
    m_pProgressDialog->setValue(100);
    m_pProgressDialog->hide();
    delete m_pProgressDialog;
    m_pProgressDialog = nullptr;
}

bool CMainUI::WaitForProductionOutcome()
{
    QEventLoop loop;
    if (!connect(this, &CMainUI::itemProductionRenderComplete, &loop, &QEventLoop::quit))
    {
        qDebug("Failed to connect production render complete signal!!!");
        m_bProductionOutcomePending = false;
        return false;
    }
    // A job the manager refused or dropped has already reported: nothing to wait for.
    if (m_bProductionOutcomePending)
        loop.exec();
    const bool success = m_bProductionRenderSuccess && !m_bProductionOutcomePending;
    m_bProductionOutcomePending = false;
    return success;
}

bool CMainUI::PerformProductionRenderEnvironmentMap(CProductionRenderParameters& parameters)
{
    m_bProductionRenderSuccess = false;
    if (parameters.m_pProgressCallback)
        parameters.m_pProgressCallback->SetProgressBarText("Rendering Environment Map ....");
    m_bProductionOutcomePending = true;
    if (!RequestProductionRender(*this, JT_PRODUCTION_RENDER, parameters))
        m_bProductionOutcomePending = false;
    return WaitForProductionOutcome();
}

bool CMainUI::Render(bool repeat)
{
    std::string renderedFile;
    return Render(repeat, renderedFile);
}

bool CMainUI::Render(bool repeat, std::string& renderedFile)
{
    if (m_bProductionRenderRunning)
    {
        qDebug("CMainUI::Render: a production render is already running");
        return false;
    }
    const CRunningFlag running(m_bProductionRenderRunning);
    unsigned width = 0;
    std::string output;
    CProductionRenderParameters parameters;
    if (!SettleProductionRenderWidth(repeat, width) || !SettleProductionRenderOutput(output) ||
        !FillProductionRenderParameters(parameters, width, output))
        return false;
    output = parameters.m_szOutputPath;

    OpenProductionProgressDialog();
    bool success = PerformProductionRenderEnvironmentMap(parameters);
    if (success)
    {
        m_bProductionRenderSuccess = false;
        SetProgressBarText("Rendering Cards ....");
        RequestProductionAreaLightRenders(*this, parameters);
        success = m_bProductionRenderSuccess;
    }
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (success)
    {
        if (project.m_nTypeID != 2)
        {
            emit signalZARIM_NOTIF_ENVMAP_UPDATE(output);
            renderedFile = output;
        }
        WriteProductionExtras(output);
    }
    else
        ShowProductionRenderFailure(output);

    SendStatsFinalRenderUsage();
    SendStatsLightNodeUsage();
    CloseProductionProgressDialog();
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
    const QString base = info.fileName().section('.', 0, 0);
    const QString separator = QDir::separator();
    if (project.m_bPrGenerateRenderViewSnapshot)
    {
        SetProgressBarText("Rendering Thumbnails ....");
        const QString folder = OutputFolder(info, project.m_strPrSubfolderRenderView);
        const QString file = QString("%1%2%3-RenderView.png").arg(folder, separator, base);
        CCacheColour* data = nullptr;
        int width = 0;
        int height = 0;
        if (!m_pRenderView || !m_pRenderView->GetTransformedRenderViewData(&data, width, height))
            qDebug("CMainUI::Render Failed to retrieve Render View image data to save.");
        else
        {
            const std::unique_ptr<CCacheColour[]> pixels(data);
            QDir().mkpath(folder);
            CRenderManager::SaveCacheColourToPng(file.toStdString(), width, height, pixels.get(),
                                                 1.0f);
        }
    }
    if (project.m_bPrGenerateProjectFile)
    {
        SetProgressBarText("Saving Project File ....");
        const QString folder = OutputFolder(info, project.m_strPrSubfolderProjectFile);
        const std::string file = QString("%1%2%3.Qmb").arg(folder, separator, base).toStdString();
        QDir().mkpath(folder);
        if (!SaveProject(file))
            qDebug("CMainUI::Render Failed to generate project file \"%s\"", file.c_str());
    }
}

void CMainUI::ShowProductionRenderFailure(const std::string& output)
{
    std::string text = "<p>Failed to write file: \n" + ZarimEscaped(output) +
                       "\n\nPossible reasons for this are:<blockquote>";
    if (m_core.GetProjectSettings().m_eStartUpMode == eSUM_Live)
        text += "File is in use by connected host\n";
    text += "Invalid file permissions\nThe file is open in another external "
            "application</blockquote></p>";
    qDebug("CMainUI::Render Failed: Failed to write file %s", output.c_str());
    CErrorDialog::ShowError(m_pMainWindow, text, CErrorDialog::EDF_LEFT);
}

void CMainUI::slotMenuProjectRender()
{
    Render(false);
}

void CMainUI::slotMenuProjectReRender()
{
    Render(true);
}

void CMainUI::SetProgressBarTitle(const char* text)
{
    if (m_pProgressDialog)
        m_pProgressDialog->setWindowTitle(QString::fromUtf8(text));
}

void CMainUI::SetProgressBarText(const char* text)
{
    emit itemUpdateProductionRenderProgressBarText(QString::fromUtf8(text));
}

void CMainUI::UpdateProgressBar(float delta)
{
    emit itemUpdateProductionRenderProgressBar(delta);
}

void CMainUI::HideProgressBar() {}

void CMainUI::CloseProgressBar() {}

void CMainUI::slotUpdateProductionRenderProgressBar(float delta)
{
    if (!m_pProgressDialog)
        return;
    m_fProductionProgress = std::min(m_fProductionProgress + delta, 99.0f);
    m_pProgressDialog->setValue(static_cast<int>(m_fProductionProgress));
}

void CMainUI::slotUpdateProductionRenderProgressBarText(QString text)
{
    if (m_pProgressDialog)
        m_pProgressDialog->setLabelText(text);
}
