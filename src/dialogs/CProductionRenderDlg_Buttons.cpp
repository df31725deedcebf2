// The production render dialog's buttons: browsing and the master file's name, the checks
// Render and Apply make, and the writing of the choices into the project.
#include "dialogs/CProductionRenderDlg.h"

#include "interfaces/IMainWindow.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsRender.h"
#include "kit/CEditBox.h"
#include "kit/CErrorDialog.h"
#include "kit/CFileHelper.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/IGlobalData.h"
#include "kit/ZarimText.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace
{
// RenderMan ".tex" textures.
const uint32_t kRenderManTextures = 2;

bool IsPowerOfTwo(int value)
{
    // Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is zero only when
    // a single bit was set: 4096 & 4095 is 0, while 3000 & 2999 is 2992. Zero would pass the bit
    // test too, hence the check for a positive value.
    return value > 0 && (value & (value - 1)) == 0;
}

// The power of two nearest to value by its logarithm, kept within lowest and highest (the
// smallest and the largest power of two between them).
int NearPowerOfTwo(double value, double lowest, double highest)
{
    // Raising lowest to at least 1 keeps the logarithm from being negative or infinite, which
    // could not be used as a shift count. Rounding up here and down for highest keeps both ends
    // inside the range: 2 to 20000 gives exponents 1 to 14.
    const int fewest = static_cast<int>(std::ceil(std::log2(std::max(lowest, 1.0))));
    const int most = static_cast<int>(std::floor(std::log2(highest)));
    int exponent = fewest;
    if (value > 0.0)
    {
        const double x = std::log2(value);
        // Rounding the exponent is not the same as taking the smallest difference. For 3000 the
        // logarithm is about 11.55, which rounds to 12 and gives 4096, although 2048 is closer by
        // subtraction.
        exponent = static_cast<int>(x > 0.0 ? std::floor(x + 0.5) : std::ceil(x + 0.5));
    }
    // clamp requires fewest <= most, so the caller's range must contain at least one power of two.
    // A value of zero or less arrives here with the lowest exponent.
    return 1 << std::clamp(exponent, fewest, most);
}

// The export settings that the dialog writes, to tell whether writing changed any.
auto ExportSettings(const RUZOrAvaruziVazoridu& p)
{
    // make_tuple copies the values, so a tuple taken before the writes is not altered by them. The
    // file name is wrapped in a string because the bare array would decay to a pointer and the
    // comparison would see only its address. Each field that WriteChoicesToProject sets must be
    // listed here, or a change to it alone goes unnoticed.
    return std::make_tuple(
        std::string(p.m_szFile), p.m_nSizeID, p.m_bQuickRender, p.m_bRenderGuides, p.m_nTypeID,
        p.m_nCustomWidth, p.m_bFastPreview, p.m_nTargetHostId, p.m_bFlipLongitude,
        p.m_nTargetRendererId, p.m_nExportFileFormatOptions, p.m_bExportTiledFile,
        p.m_bExportMipmappedFile, p.m_strExportColourSpace, p.m_nCardExportResolution,
        p.m_bPrGenerateThumbnails, p.m_nPrThumbnailSize, p.m_bPrGenerateRenderViewSnapshot,
        p.m_bPrGenerateProjectFile, p.m_strPrSubfolderRenderView, p.m_strPrSubfolderThumbnail,
        p.m_strPrSubfolderProjectFile, p.m_fCustomRotation);
}
} // namespace

void CProductionRenderDlg::SetCorrectRenderButtonState()
{
    // A live render needs no file, so its button shows at once; for other formats it is hidden
    // until there is a master file name.
    m_pRender->setVisible(GetExportFileType() == eEFT_Live ||
                          !m_pMasterFile->text().isEmpty());
}

void CProductionRenderDlg::SetFilenameToCorrectExtension(int format)
{
    if (format != eEFT_OpenEXR && format != eEFT_RadianceHDR)
        return;
    QString name = m_pMasterFile->text();
    if (name.isEmpty())
        return;
    // suffix() gives what follows the last dot, without the dot, so only that part is replaced:
    // "sky.v2.exr" becomes "sky.v2.hdr".
    const QString suffix = QFileInfo(name).suffix();
    name.chop(suffix.size());
    // A name without a suffix gets one, with its dot.
    if (!name.endsWith('.'))
        name += '.';
    name += format == eEFT_OpenEXR ? "exr" : "hdr";
    m_pMasterFile->SetDisplayString(name);
}

void CProductionRenderDlg::ForceCorrectExportFilename(std::string& name)
{
    if (LiveSetting(sm_strAppendLlToExportFilename) != "true" || name.size() < 4)
        return;
    // The last four characters are taken to be a dot and a three-letter extension, without looking
    // at them. "sky.exr" is cut to "sky" and becomes "sky_ll.exr"; "sky_ll.exr" comes out
    // unchanged, so choosing the same file again does not add a second "_ll".
    name.erase(name.size() - 4);
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "_ll") != 0)
        name += "_ll";
    name += GetExportFileType() == eEFT_OpenEXR ? ".exr" : ".hdr";
}

void CProductionRenderDlg::slotBrowseButtonPressed()
{
    const char* filter = nullptr;
    const char* suffix = nullptr;
    switch (GetExportFileType())
    {
    case eEFT_OpenEXR:
        filter = "EXR Files (*.exr)";
        suffix = "exr";
        break;
    case eEFT_RadianceHDR:
        filter = "HDR Files (*.hdr)";
        suffix = "hdr";
        break;
    default:
        // Formats other than EXR and HDR have no file to choose.
        return;
    }
    const QString current = m_pMasterFile->text();
    std::string start;
    // Browsing starts in the folder of the current master file; with no name yet, the start folder
    // is passed as an empty string.
    if (!current.isEmpty())
        start = ZarimPathString(QDir::toNativeSeparators(QFileInfo(current).absolutePath()));
    std::string chosen;
    if (!CFileHelper::GetFilenameForSaving(this, m_rSettings, "Save Production Render", filter,
                                           suffix, start.c_str(), chosen))
        return;
    // The name is adjusted before it is shown, and the button state comes last because it reads
    // the master file box.
    ForceCorrectExportFilename(chosen);
    m_pMasterFile->SetDisplayString(ZarimPath(chosen));
    SetCorrectRenderButtonState();
}

void CProductionRenderDlg::slotCloseButtonPressed()
{
    done(0);
}

void CProductionRenderDlg::slotApplyButtonPressed()
{
    // Evaluation stops at the first check that fails, so the user sees one complaint at a time.
    // The texture check comes last because it may change the width and the area-light resolution;
    // nothing is written unless all three pass.
    if (!ValidateMasterFile() || !ValidateMapWidth() || !ValidateTextureSizes())
        return;
    WriteChoicesToProject();
    m_rMainWindow.UpdateTitleText();
}

void CProductionRenderDlg::slotRenderButtonPressed()
{
    // The same checks as for Apply, but the project is not written here: the dialog only closes
    // with 1.
    if (ValidateMasterFile() && ValidateMapWidth() && ValidateTextureSizes())
        done(1);
}

void CProductionRenderDlg::slotPresetSizeChanged(int)
{
    const bool custom = IsCurrentPresetSelectionCustom();
    // Acts only when the row's visibility and the choice disagree, so moving from one preset to
    // another does nothing. isHidden is used because isVisible is also false for a control whose
    // window is not yet on screen. On showing the row, the box is refilled from the stored width
    // so that the two agree.
    if (m_pCustomWidthBox->isHidden() && custom)
    {
        m_pWidthRow->show();
        m_pCustomWidthBox->SetValue(static_cast<float>(m_nCustomRenderWidth));
    }
    else if (!m_pCustomWidthBox->isHidden() && !custom)
        m_pWidthRow->hide();
}

void CProductionRenderDlg::slotRenderFormatChanged(int index)
{
    const int format = GetExportFileType(index);
    // An unreadable format (-1) leaves the file row and the browse button as they were.
    if (format == eEFT_OpenEXR || format == eEFT_RadianceHDR || format == eEFT_Live)
    {
        const bool file = format != eEFT_Live;
        file ? m_pMasterFileRow->show() : m_pMasterFileRow->hide();
        m_pBrowse->setVisible(file);
    }
    SetFilenameToCorrectExtension(format);
    SetCorrectRenderButtonState();
}

void CProductionRenderDlg::slotCustomSizeEditBoxModified()
{
    // Keeps the member in step with the box, since GetRenderWidth, GetExportWidth and
    // GetSortedExportSizes read the member.
    m_nCustomRenderWidth = Truncated(*m_pCustomWidthBox);
}

void CProductionRenderDlg::slotCustomRotationEditBoxModified()
{
    m_fCustomRotation = static_cast<float>(m_pRotationBox->value());
}

void CProductionRenderDlg::slotTargetHostChanged(int)
{
    // The renderers belong to a host, so their list is refilled whenever the host changes.
    InitialiseTargetRendererCombo();
    ShowTargetRows(GetTargetHostId());
}

void CProductionRenderDlg::slotClickedGenerateThumbnails(bool state)
{
    // Only the display changes here: WriteChoicesToProject stores the folder and the size whether
    // or not the box is ticked.
    for (CZarimNamedGuiItem* row : {m_pThumbnailFolderRow, m_pThumbnailSizeRow})
        state ? row->show() : row->hide();
}

void CProductionRenderDlg::slotClickedGenerateRenderViewImage(bool state)
{
    state ? m_pRenderViewFolderRow->show() : m_pRenderViewFolderRow->hide();
}

void CProductionRenderDlg::slotClickedGenerateQmbProjectFile(bool state)
{
    state ? m_pProjectFolderRow->show() : m_pProjectFolderRow->hide();
}

bool CProductionRenderDlg::ValidateMasterFile()
{
    const std::string file = GetExportFilename();
    // Strictly less, because the field also holds the terminating zero: its size minus one is the
    // longest name that fits, as the message says.
    if (file.size() < sizeof m_rProject.m_szFile)
        return true;
    CErrorDialog::ShowError(this,
                            "<p>The master file name is too long:\n" + ZarimEscaped(file) +
                                "\n\nIt may have at most " +
                                std::to_string(sizeof m_rProject.m_szFile - 1) +
                                " characters.</p>",
                            CErrorDialog::EDF_LEFT);
    return false;
}

bool CProductionRenderDlg::ValidateMapWidth()
{
    const std::string reason = UnrenderableWidthReason(ChosenMapWidth());
    if (reason.empty())
        return true;
    CErrorDialog::ShowError(this, reason, CErrorDialog::EDF_CENTRE);
    return false;
}

int CProductionRenderDlg::ChosenMapWidth()
{
    // For a custom width this reads the box itself rather than m_nCustomRenderWidth, so the checks
    // judge the value the box holds now.
    return IsCurrentPresetSelectionCustom() ? Truncated(*m_pCustomWidthBox) : GetRenderWidth();
}

bool CProductionRenderDlg::IsWidthPowerOfTwo()
{
    return IsPowerOfTwo(ChosenMapWidth());
}

bool CProductionRenderDlg::IsAreaLightResolutionPowerOfTwo() const
{
    return IsPowerOfTwo(Truncated(*m_pAreaLightBox));
}

void CProductionRenderDlg::SelectCustomWidth()
{
    m_pResolutionCombo->setCurrentIndex(static_cast<int>(m_vPresetSizes.size()));
    m_pResolutionCombo->update();
    // The slot is called directly to bring up the width row. Running it more than once does no
    // harm, as it does nothing when the row already matches the choice.
    slotPresetSizeChanged(m_pResolutionCombo->m_nCurrentIndex);
}

// Applies only when the project's proxy format is RenderMan textures; otherwise it passes at once.
// A format other than EXR is refused, while sizes that are no powers of two can be corrected if
// the user agrees. Declining changes nothing and gives false.
bool CProductionRenderDlg::ValidateTextureSizes()
{
    if (static_cast<uint32_t>(m_rProject.GetProxyFormat()) != kRenderManTextures)
        return true;
    const bool widthValid = IsWidthPowerOfTwo();
    const bool cardValid = IsAreaLightResolutionPowerOfTwo();
    if (GetExportFileType() != eEFT_OpenEXR)
    {
        CErrorDialog::ShowWarning(this, "RenderMan only supports EXR textures.",
                                  CErrorDialog::EDF_CENTRE);
        return false;
    }
    if (widthValid && cardValid)
        return true;
    if (CErrorDialog::ShowYesNo(this,
                                "Textures in RenderMan need to be power of 2, would you like "
                                "this to be automatically corrected?",
                                CErrorDialog::EDF_CENTRE) != QMessageBox::Yes)
        return false;
    if (!widthValid)
    {
        double width = m_pCustomWidthBox->value();
        if (!IsCurrentPresetSelectionCustom())
        {
            // The preset's width must be read before the custom entry is selected; afterwards
            // GetRenderWidth would give the old custom width instead.
            width = GetRenderWidth();
            SelectCustomWidth();
        }
        // A preset of 5000 has a logarithm of about 12.29 and becomes 4096, if the box's maximum
        // allows it. Near the maximum the result is the largest power of two that still fits.
        m_pCustomWidthBox->SetValue(static_cast<float>(
            NearPowerOfTwo(width, sm_nFewestMapPixels, m_pCustomWidthBox->maximum())));
        // Updated here as well, because the render width is answered from the member and not from
        // the box.
        m_nCustomRenderWidth = Truncated(*m_pCustomWidthBox);
    }
    if (!cardValid)
        m_pAreaLightBox->SetValue(static_cast<float>(NearPowerOfTwo(
            m_pAreaLightBox->value(), m_pAreaLightBox->minimum(), m_pAreaLightBox->maximum())));
    // Both values are tested again from the controls, so a box that did not take the corrected
    // value exactly still stops Render or Apply.
    return IsWidthPowerOfTwo() && IsAreaLightResolutionPowerOfTwo();
}

bool CProductionRenderDlg::WriteChoicesToProject()
{
    RUZOrAvaruziVazoridu& project = m_rProject;
    // Must be taken before the first assignment below, as it is what the result is compared with.
    const auto before = ExportSettings(project);
    const std::string file = GetExportFilename();
    // A name that does not fit leaves the project's old one in place; the extra byte copied is the
    // terminating zero.
    if (file.size() < sizeof project.m_szFile)
        std::memcpy(project.m_szFile, file.c_str(), file.size() + 1);
    project.m_nSizeID = static_cast<uint32_t>(GetExportSizeComboIndex());
    project.m_bQuickRender = !DoFastRender();
    project.m_bRenderGuides = false;
    const int type = GetExportFileType();
    // An unreadable format keeps the stored type, since -1 would turn into a huge value in the
    // unsigned field.
    if (type >= 0)
        project.m_nTypeID = static_cast<uint32_t>(type);
    // Stored even when a preset is chosen; m_nSizeID records which entry was selected.
    project.m_nCustomWidth = static_cast<uint32_t>(Truncated(*m_pCustomWidthBox));
    project.m_bFastPreview = DoFastRender();
    project.m_nTargetHostId = GetTargetHostId();
    // This is the flip in effect, so for a preset host it holds the renderer preset's value and
    // not the state of the check box.
    project.m_bFlipLongitude = FlipOutput();
    project.m_nTargetRendererId = GetTargetRendererId();
    project.m_nExportFileFormatOptions = static_cast<uint32_t>(GetFileFormatOption());
    project.m_bExportTiledFile = TileOutputImage();
    project.m_bExportMipmappedFile = MipmapOutputImage();
    project.m_strExportColourSpace = GetColourSpace();
    project.m_nCardExportResolution = static_cast<uint32_t>(GetCardExportResolution());
    project.m_bPrGenerateThumbnails = GenerateThumbnails();
    project.m_nPrThumbnailSize = static_cast<uint32_t>(GetThumbnailSize());
    project.m_bPrGenerateRenderViewSnapshot = GenerateRenderViewSnapshot();
    project.m_bPrGenerateProjectFile = GenerateProjectFile();
    project.m_strPrSubfolderRenderView = GetRenderViewSubFolder();
    project.m_strPrSubfolderThumbnail = GetThumbnailSubFolder();
    project.m_strPrSubfolderProjectFile = GetProjectFileSubFolder();
    const int host = GetTargetHostId();
    // Host -1 takes the angle straight from the rotation box; for the others it is the preset's
    // angle, or 0 for -2 or when there is no preset.
    project.m_fCustomRotation = host == -1 ? static_cast<float>(m_pRotationBox->value())
                                           : GetOutputRotation();
    const bool changed = ExportSettings(project) != before;
    // Writing identical values does not mark the project as modified. The result reports a change
    // even when there is no global data object to tell.
    if (changed && gpGlobalData)
        gpGlobalData->SetCurrentProjectAsDirty();
    return changed;
}
